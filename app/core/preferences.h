#pragma once

#include <QCoroTask>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <variant>

namespace kesto {

// The key-value preference store: text, true/false and number values, kept as a JSON file
// in the application's config folder and written atomically on every change.
class Preferences {
public:
    using Value = std::variant<QString, bool, double>;

    // Process-wide, loaded once; concurrent callers share one load and a failed load is forgotten.
    static QCoro::Task<std::shared_ptr<Preferences>> instance();
    static void resetInstanceForTests();
    // The folder of preferences.json: $KESTO_CONFIG_DIR, else "KESTO v2" in the config folder.
    static QString defaultFolder();
    // A damaged file, or a path that is no regular file, reads as an empty store; a regular file
    // that cannot be opened throws.
    static std::shared_ptr<Preferences> load(const QString& filePath);

    std::optional<QString> getString(const QString& key) const;
    std::optional<bool> getBool(const QString& key) const;
    std::optional<double> getNumber(const QString& key) const;
    bool containsKey(const QString& key) const { return values_.count(key) != 0; }

    // Each answers whether the file was written; the value in memory changes either way.
    bool setString(const QString& key, const QString& value);
    bool setBool(const QString& key, bool value);
    bool setNumber(const QString& key, double value);
    bool remove(const QString& key);

    const QString& filePath() const { return path_; }

private:
    explicit Preferences(QString path) : path_(std::move(path)) {}
    bool save() const;

    QString path_;
    std::map<QString, Value> values_;
};

}  // namespace kesto
