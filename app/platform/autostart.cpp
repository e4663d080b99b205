/*
 * Has the program started at login through a desktop entry in the user's autostart folder, and
 * keeps that entry in line with the stored preference. AutostartService reads, writes and removes
 * the entry and takes in the installer's one-time choice. At start, syncAutostartOnStart settles
 * choice, preference and entry; later AutostartToggle changes the entry and publishes what is
 * found on disk. The service code here is left out on Windows, while the parts after it serve
 * every platform.
 */
#include "platform/autostart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "core/config.h"
#include "core/errors.h"
#include "core/log.h"

namespace kesto {

#ifndef _WIN32   // the Windows form: autostart_win.cpp
namespace {

const QString kEntryName = QStringLiteral("kesto_v2.desktop");
const QString kChoiceName = QStringLiteral("kesto_v2.installer-choice");

// A desktop entry's string value: the backslash and the control characters as escapes.
QString escapeValue(const QString& v) {
    QString out;
    for (QChar ch : v) {
        if (ch == QLatin1Char('\\')) out += QStringLiteral("\\\\");
        else if (ch == QLatin1Char('\n')) out += QStringLiteral("\\n");
        else if (ch == QLatin1Char('\t')) out += QStringLiteral("\\t");
        else if (ch == QLatin1Char('\r')) out += QStringLiteral("\\r");
        else out += ch;
    }
    return out;
}

// Reads left to right in one pass, so an escaped backslash followed by n comes back as those two
// characters and not as a line break, which separate replacements could get wrong. A single
// backslash at the end is kept.
QString unescapeValue(const QString& v) {
    QString out;
    for (qsizetype i = 0; i < v.size(); ++i) {
        if (v[i] != QLatin1Char('\\') || i + 1 == v.size()) {
            out += v[i];
            continue;
        }
        const QChar n = v[++i];
        if (n == QLatin1Char('n')) out += QLatin1Char('\n');
        else if (n == QLatin1Char('t')) out += QLatin1Char('\t');
        else if (n == QLatin1Char('r')) out += QLatin1Char('\r');
        else if (n == QLatin1Char('s')) out += QLatin1Char(' ');
        else out += n;  // "\\" and any other
    }
    return out;
}

struct Entry {
    std::optional<QString> exec;
    bool hidden = false;
};

// Exec and Hidden of the [Desktop Entry] group; none when the file does not read.
std::optional<Entry> readEntry(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    Entry e;
    bool inGroup = false;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Any other group header turns the flag off, so an Exec line in a further group cannot
            // replace the main one. Within the group the last of several equal keys wins.
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inGroup || line.startsWith(QLatin1Char('#'))) continue;
        // Split at the first equals sign only, so a command whose path contains another one stays
        // whole.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        const QString key = line.left(eq).trimmed(), value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("Exec")) e.exec = unescapeValue(value);
        else if (key == QLatin1String("Hidden")) e.hidden = value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    }
    return e;
}

}  // namespace

AutostartService::AutostartService(QString executablePath, QString configHome)
    : executablePath_(std::move(executablePath)), configHome_(std::move(configHome)) {
    if (configHome_.isEmpty()) {
        // An unset variable gives an empty string, which is not absolute either and so also leads
        // to .config in the home folder.
        const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
        // The XDG rules ignore a relative value.
        configHome_ = QDir::isAbsolutePath(xdg) ? xdg : QDir::home().filePath(QStringLiteral(".config"));
    }
}

QString AutostartService::folder() const { return QDir(configHome_).filePath(QStringLiteral("autostart")); }
QString AutostartService::entryPath() const { return QDir(folder()).filePath(kEntryName); }
QString AutostartService::installerChoicePath() const { return QDir(folder()).filePath(kChoiceName); }

// Quotes the path by the Exec rules: /opt/50%/$x becomes "/opt/50%%/\$x" --minimized. escapeValue
// then doubles the backslash for the file, and readEntry undoes only that second step, so its
// result can be compared with this string.
QString AutostartService::commandLine() const {
    QString quoted;
    for (QChar ch : executablePath_) {
        if (ch == QLatin1Char('"') || ch == QLatin1Char('`') || ch == QLatin1Char('$') || ch == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (ch == QLatin1Char('%')) quoted += QLatin1Char('%');
        quoted += ch;
    }
    return QLatin1Char('"') + quoted + QStringLiteral("\" --minimized");
}

// True only for a readable entry that is not hidden and whose command equals today's, letter case
// aside. A program that has moved therefore counts as not registered, and the sync at start writes
// its entry anew.
QCoro::Task<bool> AutostartService::isRegistered() const {
    const std::optional<Entry> entry = readEntry(entryPath());
    co_return entry && !entry->hidden && entry->exec && entry->exec->toLower() == commandLine().toLower();
}

QCoro::Task<void> AutostartService::setEnabled(bool enabled) {
    if (!enabled) {
        QFile f(entryPath());
        // Turning off what is not there succeeds; only an entry that exists and cannot be removed
        // is an error.
        if (f.exists() && !f.remove()) {
            logDebugLine(QStringLiteral("시작 프로그램 항목을 지우지 못했습니다: "), f.errorString());
            throw StateError(kAutostartFailed.toStdString());
        }
        co_return;
    }
    // QSaveFile does not create folders. A failure here is not checked, as it shows when the file
    // is opened below.
    QDir().mkpath(folder());
    // The text goes to a temporary file that replaces the entry at commit, so a failed write
    // leaves the former entry as it was.
    QSaveFile f(entryPath());
    const QByteArray text = (QStringLiteral("[Desktop Entry]\nType=Application\nName=KESTO v2\nExec=") +
                             escapeValue(commandLine()) + QStringLiteral("\nX-GNOME-Autostart-enabled=true\n"))
                                .toUtf8();
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size() || !f.commit()) {
        logDebugLine(QStringLiteral("시작 프로그램 항목을 쓰지 못했습니다: "), f.errorString());
        throw StateError(kAutostartFailed.toStdString());
    }
}

QCoro::Task<std::optional<bool>> AutostartService::readInstallerAutostartChoice() {
    QFile f(installerChoicePath());
    if (!f.open(QIODevice::ReadOnly)) co_return std::nullopt;
    const QByteArray text = f.read(64).trimmed();
    f.close();
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok, 0);  // "1", "0" or "0x1"
    // Text that is not a number is ignored and its file stays.
    if (!ok) co_return std::nullopt;
    // The choice counts only once its file is gone; a file left behind would be applied again at
    // each start, over whatever the user chose since.
    if (!f.remove()) {
        logError(QStringLiteral("설치 때 고른 시작 프로그램 값을 지우지 못했습니다"),
                 QStringLiteral("remove ") + installerChoicePath() + QStringLiteral(": ") + f.errorString());
        co_return std::nullopt;
    }
    co_return value != 0;
}
#endif

std::shared_ptr<AutostartService> makeAutostartService() {
    const QString exe = QCoreApplication::applicationFilePath();
    // Resolves symbolic links; the result is empty when the file does not exist, and then the
    // plain path is used.
    const QString resolved = QFileInfo(exe).canonicalFilePath();
    return std::make_shared<AutostartService>(resolved.isEmpty() ? exe : resolved);
}

const Provider<std::shared_ptr<AutostartService>> autostartProvider{"autostartProvider", [](Ref&) { return makeAutostartService(); }};

// Tries three cases in order: an installer choice, a first start, which stores "off" and leaves
// the entry untouched, and a repair. In the repair a missing enabled value counts as on. Errors
// are swallowed so that they cannot stop the start. `service` is a reference used across waits, so
// the caller must keep it alive until the task ends.
QCoro::Task<void> syncAutostartOnStart(std::shared_ptr<Preferences> prefs, AutostartService& service) {
    try {
        if (const std::optional<bool> choice = co_await service.readInstallerAutostartChoice()) {
            // Stored before the entry is written: the choice file is gone, so a failed write is
            // repaired at the next start from what is stored here.
            prefs->setBool(kAutostartInitializedKey, true);
            prefs->setBool(kAutostartEnabledKey, *choice);
            co_await service.setEnabled(*choice);
            co_return;
        }
        if (prefs->getBool(kAutostartInitializedKey) != true) {
            prefs->setBool(kAutostartInitializedKey, true);
            prefs->setBool(kAutostartEnabledKey, false);
            co_return;
        }
        // An entry deleted or pointing at an older path is put right; one added by hand while the
        // user does not want it is left alone.
        if (prefs->getBool(kAutostartEnabledKey).value_or(true) && !co_await service.isRegistered())
            co_await service.setEnabled(true);
    } catch (...) {
    }
}

AutostartToggle::AutostartToggle(std::shared_ptr<AutostartService> service, std::shared_ptr<Preferences> prefs)
    : Notifier(AsyncValue<bool>::loading()), service_(std::move(service)), prefs_(std::move(prefs)) {}

QCoro::Task<void> AutostartToggle::reload() {
    auto self = shared_from_this();  // the holder may let go of it meanwhile
    std::optional<bool> previous = state().value;
    try {
        const bool registered = co_await service_->isRegistered();
        setState(AsyncValue<bool>::data(registered));
    } catch (...) {
        // The last known value travels with the error, so a failed read does not lose it.
        setState(AsyncValue<bool>::failure(std::current_exception(), previous));
    }
}

QCoro::Task<void> AutostartToggle::set(bool enabled) {
    auto self = shared_from_this();
    // Comes first because it can throw: the preference and the published state then stay
    // unchanged. The closing reload publishes what the disk says, not what was asked for.
    co_await service_->setEnabled(enabled);
    if (prefs_) prefs_->setBool(kAutostartEnabledKey, enabled);
    co_await reload();
}

const NotifierProvider<AutostartToggle> autostartToggleProvider{"autostartToggleProvider", [](Ref& ref) {
    auto toggle = std::make_shared<AutostartToggle>(ref.read(autostartProvider), ref.read(preferencesProvider));
    // The toggle is passed as a parameter, which the coroutine keeps in its own frame. A capture
    // would vanish with the temporary lambda at the first wait.
    runDetached([](std::shared_ptr<AutostartToggle> t) -> QCoro::Task<void> { co_await t->reload(); }(toggle),
                QStringLiteral("시작 프로그램 상태"));
    return toggle;
}};

}  // namespace kesto
