#pragma once

// The update notice as the client holds it, version numbers, the rule that ties a download
// address to this app's own installer, the signing keys the build trusts and the check of a
// signed notice. Pure data and computation (no network, files or timers) and no coroutine code,
// so the fuzz build compiles it as it is.

#include <QByteArray>
#include <QByteArrayView>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <array>
#include <cstdint>
#include <optional>

#include "core/json.h"

namespace kesto {

// The notice as the server sends it, or as rebuilt from the text it signed.
struct UpdateManifest {
    QString version;
    QString url;
    QStringList notes;                 // trimmed, none empty
    std::optional<std::int64_t> size;  // bytes
    std::optional<QString> sha256;     // 64 lower-case hex digits
    std::optional<QString> minVersion;
    // The notice's "signed" member (base64 of the signed JSON text); `signed` is a C++ keyword.
    std::optional<QString> signedText;
    std::optional<QString> sig;  // base64 of the 64-byte signature
    std::optional<QString> keyId;
    bool operator==(const UpdateManifest&) const = default;
};

// FormatError when "version" or "url" is no text, or "notes", "size" or "minVersion" has the
// wrong type; the other members fall back to none.
UpdateManifest parseUpdateManifest(const Json& object);

// A notice the update check accepted.
struct UpdateNotice {
    QString platform;        // "windows" or "android"
    QString currentVersion;  // the running version when it was checked
    UpdateManifest manifest;
    QUrl fileUri;  // the manifest's url resolved against the server address
    bool operator==(const UpdateNotice&) const = default;
};
// Both name the same version with the same digest.
bool isSameRelease(const UpdateNotice& a, const std::optional<UpdateNotice>& b);

using Version = std::array<std::uint64_t, 3>;
// "1.2.3", blanks around and a "+build" suffix allowed; "-pre" suffixes and components beyond
// 64 bits are not versions.
std::optional<Version> parseVersion(const QString& text);
// The sign of the first differing component; none when either does not parse.
std::optional<int> compareVersions(const QString& a, const QString& b);
// False when either side does not parse.
bool isNewerVersion(const QString& a, const QString& b);
// The running version is below the notice's minVersion.
bool isRequiredUpdate(const UpdateNotice& notice);

QString installerFileName(const QString& platform, const QString& version);
// The address's last path segment names this app's installer for the platform (the version
// in it is not compared).
bool isInstallerUrl(const QUrl& url, const QString& platform);
// The last path segment, decoded; empty for a path that ends in "/" or has no segments.
QString urlFileName(const QUrl& url);

// Standard base64 (no URL-safe letters, no blanks), padding optional but correct when given,
// unused low bits zero. None on anything else.
std::optional<QByteArray> decodeStrictBase64(QByteArrayView text);

// The Ed25519 public keys a build trusts, by id in list order.
struct TrustedUpdateKeys {
    QList<std::pair<QString, QByteArray>> keys;  // 32 bytes each
    bool malformed = false;                      // an entry could not be used
    std::optional<QByteArray> key(const QString& id) const;
    bool operator==(const TrustedUpdateKeys&) const = default;
};
// "id=base64" entries split at commas and blanks.
TrustedUpdateKeys parseTrustedUpdateKeys(const QString& text);
// Keys present, or a list that was meant to hold some.
bool hasTrustedKeys(const TrustedUpdateKeys& keys);

inline constexpr qsizetype kMaxSignedNoticeChars = 16384;

struct SignedNoticeCheck {
    std::optional<UpdateManifest> accepted;
    std::optional<QString> reason;  // why it was refused
};
// The notice's signature by a trusted key over an object that names this app, a release
// build, the platform and `fileName`; the accepted manifest takes version, digest, size,
// minVersion and notes from that object and its url from the notice. A notice is never taken
// unsigned: its installer may run unattended, checked only against the digest it names.
SignedNoticeCheck verifySignedNotice(const UpdateManifest& manifest, const QString& fileName,
                                     const TrustedUpdateKeys& keys, const QString& platform);

// Ed25519 over `message`; false for a key or signature of the wrong length.
bool verifyEd25519(QByteArrayView publicKey, QByteArrayView signature, QByteArrayView message);

}  // namespace kesto
