#pragma once

// Certificate public-key pinning: a build may fix the SHA-256 digests of the server's
// SubjectPublicKeyInfo. While they are in force, the API client connects only directly, only
// over https, and only to a server whose key is among them.

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>
#include <stdexcept>

#include "core/certificate_der.h"
#include "core/clock.h"

namespace kesto {

class HttpAdapter;
class HttpClient;

inline const QString kPinNotDirectMessage = QStringLiteral("https가 아니거나 프록시를 거치는 연결");
inline const QString kPinMalformedMessage = QStringLiteral("고정 값의 모양이 틀렸다");
inline const QString kPinMismatchMessage = QStringLiteral("서버 인증서의 키가 고정 값과 다르다");

// A pinned connection was refused.
class TlsPinException : public std::runtime_error {
public:
    explicit TlsPinException(const QString& message)
        : std::runtime_error(QStringLiteral("TlsPinException(%1)").arg(message).toStdString()), message_(message) {}
    const QString& message() const { return message_; }
    QString toString() const { return QStringLiteral("TlsPinException(%1)").arg(message_); }

private:
    QString message_;
};

struct CertificatePins {
    QSet<QString> pins;               // canonical standard base64 of 32-byte digests
    std::optional<QDateTime> expiry;  // the local midnight that ends the last day
    bool invalid = false;             // an entry or the last day could not be read

    bool configured() const { return !pins.isEmpty() || invalid; }
    bool activeAt(const QDateTime& moment) const { return configured() && (!expiry || moment < *expiry); }
    bool activeNow() const { return activeAt(systemClock()->now()); }
    bool operator==(const CertificatePins&) const = default;
};

// Pin list: entries split at commas and white space, each base64 of a SHA-256 digest, with an
// optional "sha256/" prefix. Last day: empty or "YYYY-MM-DD" (local calendar).
CertificatePins parseCertificatePins(const QString& pinList, const QString& lastDay);
// The pins fixed when this build was made (none in the shipped build).
CertificatePins builtInCertificatePins();

// The checks of a pinned connection, in the order a connection meets them; each refusal is a
// TlsPinException. Before connecting: https, direct, readable configuration.
void checkPinnedTarget(const CertificatePins& pins, const QUrl& url, const QString& proxyHost);
// After the TLS handshake: the server certificate's key is among the pins.
void checkPinnedCertificate(const CertificatePins& pins, const QByteArray& certificateDer);

// A direct-only client with the pin checks; none when the pins are not in force now.
std::shared_ptr<HttpClient> createPinnedHttpClient(const CertificatePins& pins);
// The API client's adapter while the pins are in force (the default client when they expired
// between the two checks); none when they are not in force now.
std::shared_ptr<HttpAdapter> createPinnedAdapter(const CertificatePins& pins);

}  // namespace kesto
