#pragma once

// The newest release per platform on the fake server: GET "/api/app/latest?platform=", with
// or without a token (200 with the notice, 404 when none is published), and the installers
// at GET "/downloads/<file>" (no token). Tests publish a release signed with a key of their
// own, or unsigned, tampered with, or signed for another key, platform, file, app or build
// kind, and spoil an installer's answer (gzip, no length, bytes past the announced size, a
// changed byte, a body that stalls); the demo publishes "2.0.1" signed with the demo key of
// data/update_demo_key.json, its installer a harmless shell script.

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

// How "/downloads/<file>" answers.
enum class DownloadFault {
    none,       // Content-Length and the bytes
    gzip,       // gzip-encoded, Content-Length of the encoded bytes
    noLength,   // no Content-Length: the body ends when the connection closes
    overlong,   // `extra` bytes more than the file, with their length
    corrupted,  // the last byte changed
    stalled,    // half the body, then nothing more until the client hangs up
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
    // The bytes "/downloads/<name>" serves; publish() serves a release's installer there.
    void serveFile(const QString& name, QByteArray bytes) { files_[name] = std::move(bytes); }
    void setDownloadFault(const QString& name, DownloadFault fault, qint64 extra = 1);
    std::optional<QJsonObject> notice(const QString& platform) const;

    // "2.0.1" for Windows with two notes, signed with the demo key.
    void publishDemoRelease();
    // The same with an installer of this many bytes (benchmarks).
    void publishBigDemoRelease(qint64 bytes);
    static DevSigning demoSigning();

    // The notice a release and its signing make.
    static QJsonObject makeNotice(const DevRelease& release, const DevSigning& signing);

    // What the demo's "KESTO-v2-Setup-2.0.1.exe" is: a script that writes its arguments, one a
    // line, to the file KESTO_INSTALLER_LOG names ("$TMPDIR/kesto-v2-demo-installer.log"
    // without it) and exits.
    static QByteArray demoInstallerScript();

private:
    void addDownloadRoute(DevServer& server);
    std::map<QString, QJsonObject> notices_;
    std::map<QString, QByteArray> files_;
    std::map<QString, std::pair<DownloadFault, qint64>> faults_;
};

}  // namespace kesto::dev
