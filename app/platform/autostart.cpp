#include "platform/autostart.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include "core/log.h"

namespace kesto {

namespace {

class XdgAutostartService final : public AutostartService {
public:
    explicit XdgAutostartService(QString exe) : exe_(std::move(exe)) {}

    std::optional<bool> installerChoice() const override {
        // Packages may leave their choice in this file ("1" or "0"); read once, then removed by the caller.
        QFile f(QDir(folder()).filePath(QStringLiteral("kesto_v2.installer-choice")));
        if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
        const QByteArray v = f.readAll().trimmed();
        f.close();
        f.remove();
        if (v == "1") return true;
        if (v == "0") return false;
        return std::nullopt;
    }
    bool isRegistered() const override { return QFile::exists(entryPath()); }
    void setRegistered(bool on) override {
        if (!on) {
            if (QFile::exists(entryPath()) && !QFile::remove(entryPath()))
                throw std::runtime_error("cannot remove the autostart entry");
            return;
        }
        QDir().mkpath(folder());
        QSaveFile f(entryPath());
        if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the autostart entry");
        QString quoted = exe_;
        quoted.replace(QLatin1Char('"'), QStringLiteral("\\\""));
        f.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=KESTO v2\nExec=\"%1\" --minimized\n"
                               "X-GNOME-Autostart-enabled=true\n").arg(quoted).toUtf8());
        if (!f.commit()) throw std::runtime_error("cannot write the autostart entry");
    }

private:
    static QString folder() {
        return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath(QStringLiteral("autostart"));
    }
    static QString entryPath() { return QDir(folder()).filePath(QStringLiteral("kesto_v2.desktop")); }
    QString exe_;
};

}  // namespace

std::unique_ptr<AutostartService> makeAutostartService(QString executablePath) {
    return std::make_unique<XdgAutostartService>(std::move(executablePath));
}

QCoro::Task<void> syncAutostartOnStart(std::shared_ptr<Preferences> prefs, AutostartService& service) {
    try {
        if (auto choice = service.installerChoice()) {
            prefs->setBool(kAutostartInitializedKey, true);
            prefs->setBool(kAutostartEnabledKey, *choice);
            service.setRegistered(*choice);
            co_return;
        }
        if (!prefs->getBool(kAutostartInitializedKey).value_or(false)) {
            prefs->setBool(kAutostartInitializedKey, true);
            prefs->setBool(kAutostartEnabledKey, false);
            co_return;
        }
        if (prefs->getBool(kAutostartEnabledKey).value_or(true) && !service.isRegistered()) service.setRegistered(true);
    } catch (...) {
        logError(QStringLiteral("자동 시작을 맞추지 못했습니다"), std::current_exception());
    }
}

}  // namespace kesto
