#pragma once

// The newest release per platform on the fake server: GET "/api/app/latest?platform=", with
// or without a token (200 with the notice, 404 when none is published). Tests publish a
// release signed with a key of their own, or unsigned, tampered with, or signed for another
// key, platform, file, app or build kind; the demo publishes "2.0.1" signed with the demo key
// of data/update_demo_key.json.

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>

namespace kesto::dev {

class DevServer;

struct Ed25519KeyPair {
    QByteArray privateKey;  // the 32-byte seed
    QByteArray publicKey;   // 32 bytes
    // "id=base64", as a build's key list holds it.
    QString keyListEntry(const QString& id) const;
};
Ed25519KeyPair generateEd25519KeyPair();
Ed25519KeyPair ed25519KeyPairFromSeed(const QByteArray& seed);
QByteArray signEd25519(const QByteArray& seed, const QByteArray& message);

struct DevRelease {
    QString platform = QStringLiteral("windows");
    QString version;
    QStringList notes;
    QByteArray installer;  // its size and digest go into the notice
    std::optional<QString> minVersion;
    QString url;  // empty: "/downloads/" and the platform's installer name
    QString resolvedUrl() const;
    QString sha256() const;
};

// How a release is signed, and how a test spoils it.
struct DevSigning {
    std::optional<Ed25519KeyPair> key;  // none: unsigned
    std::optional<QString> keyId;
    QString app = QStringLiteral("kesto-v2");
    QString mode = QStringLiteral("release");
    std::optional<QString> platform;  // none: the release's
    std::optional<QString> file;      // none: the file name of the release's url
    // Changes to the signed object before it is signed (a member left out, a wrong type).
    std::function<void(QJsonObject&)> editSigned;
    // The signed text is changed after signing.
    bool tampered = false;
};

class DevUpdates : public QObject {
    Q_OBJECT
public:
    explicit DevUpdates(DevServer& server);
    // The one made with the server's routes.
    static DevUpdates& of(DevServer& server);

    void publish(const DevRelease& release, const DevSigning& signing);
    // Any body, as it is.
    void publishBody(const QString& platform, QJsonObject body);
    void withdraw(const QString& platform) { notices_.erase(platform); }
    std::optional<QJsonObject> notice(const QString& platform) const;

    // "2.0.1" for Windows with two notes, signed with the demo key.
    void publishDemoRelease();
    static DevSigning demoSigning();

    // The notice a release and its signing make.
    static QJsonObject makeNotice(const DevRelease& release, const DevSigning& signing);

private:
    std::map<QString, QJsonObject> notices_;
};

}  // namespace kesto::dev
