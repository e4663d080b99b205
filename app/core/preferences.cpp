#include "core/preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include "core/async.h"
#include "core/json.h"
#include "core/known_folders.h"
#include "core/log.h"

namespace kesto {

namespace {
std::shared_ptr<Preferences>& cached() {
    static std::shared_ptr<Preferences> p;
    return p;
}
SingleFlight<std::shared_ptr<Preferences>>& loading() {
    static SingleFlight<std::shared_ptr<Preferences>> f;
    return f;
}
}  // namespace

QString Preferences::defaultFolder() { return preferencesFolder(); }

QCoro::Task<std::shared_ptr<Preferences>> Preferences::instance() {
    // QCoro moves from a co_returned non-const lvalue: always hand back a copy.
    if (std::shared_ptr<Preferences> ready = cached()) co_return ready;
    // Named, not passed inline: g++ 12 destroys inline lambda arguments of coroutines twice.
    std::function<QCoro::Task<std::shared_ptr<Preferences>>()> work = []() -> QCoro::Task<std::shared_ptr<Preferences>> {
        co_return load(QDir(defaultFolder()).filePath(QStringLiteral("preferences.json")));
    };
    auto p = co_await loading().run(work);
    if (!cached()) cached() = p;
    std::shared_ptr<Preferences> shared = cached();
    co_return shared;
}

void Preferences::resetInstanceForTests() { cached().reset(); }

std::shared_ptr<Preferences> Preferences::load(const QString& filePath) {
    auto prefs = std::shared_ptr<Preferences>(new Preferences(filePath));
    QFile f(filePath);
    if (!f.exists()) return prefs;
    // A folder, a pipe or a device is no preferences file, and opening a pipe would wait for a
    // writer: start from an empty store, as with a damaged file.
    if (!QFileInfo(filePath).isFile()) {
        logError(QStringLiteral("설정 파일을 읽지 못했습니다"), QStringLiteral("not a regular file: ") + filePath);
        return prefs;
    }
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("preferences: cannot read " + filePath.toStdString());
    const QByteArray bytes = f.readAll();
    if (bytes.trimmed().isEmpty()) return prefs;
    Json doc;
    try {
        doc = json::parse(bytes);
    } catch (const FormatError&) {
        // A damaged file must not block start-up: start from an empty store and keep a copy.
        QFile::remove(filePath + QStringLiteral(".bad"));
        QFile::copy(filePath, filePath + QStringLiteral(".bad"));
        return prefs;
    }
    if (!doc.is_object()) return prefs;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const QString key = json::qstr(it.key());
        if (it->is_string()) prefs->values_[key] = json::qstr(it->get<std::string>());
        else if (it->is_boolean()) prefs->values_[key] = it->get<bool>();
        else if (it->is_number()) prefs->values_[key] = it->get<double>();
    }
    return prefs;
}

std::optional<QString> Preferences::getString(const QString& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    if (auto s = std::get_if<QString>(&it->second)) return *s;
    return std::nullopt;
}

std::optional<bool> Preferences::getBool(const QString& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    if (auto b = std::get_if<bool>(&it->second)) return *b;
    return std::nullopt;
}

std::optional<double> Preferences::getNumber(const QString& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    if (auto d = std::get_if<double>(&it->second)) return *d;
    return std::nullopt;
}

bool Preferences::setString(const QString& key, const QString& value) { values_[key] = value; return save(); }
bool Preferences::setBool(const QString& key, bool value) { values_[key] = value; return save(); }
bool Preferences::setNumber(const QString& key, double value) { values_[key] = value; return save(); }

bool Preferences::remove(const QString& key) {
    if (!values_.erase(key)) return true;
    return save();
}

bool Preferences::save() const {
    Json doc = Json::object();
    for (const auto& [k, v] : values_) {
        std::visit([&](const auto& x) {
            using X = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<X, QString>) doc[json::sstr(k)] = json::sstr(x);
            else doc[json::sstr(k)] = x;
        }, v);
    }
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QSaveFile f(path_);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(json::dump(doc));
    return f.commit();
}

}  // namespace kesto
