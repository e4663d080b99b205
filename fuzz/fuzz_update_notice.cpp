// The update notice's readers and its signature check: total on any input, refusals give a
// reason and acceptances only well-formed members, and a signed text past the bound is refused
// before anything is decoded. The stored prepared-update record (its text may be damaged) reads
// back to what it writes. The input is also signed with a fixed key, so the checks of the
// signed object behind the signature see arbitrary text too.

#include <QByteArray>
#include <QString>
#include <memory>
#include <openssl/evp.h>

#include "core/json.h"
#include "fuzz_support.h"
#include "update/prepared_update.h"
#include "update/update_notice.h"

using namespace kesto;

namespace {

// A fixed key: the same runs take the same paths.
const QByteArray kSeed = QByteArray::fromHex("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60");

QByteArray sign(const QByteArray& message) {
    static EVP_PKEY* key =
        EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(kSeed.constData()), 32);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    QByteArray signature(64, '\0');
    std::size_t length = 64;
    fuzz::require(key && ctx && EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key) == 1 &&
                      EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                                     reinterpret_cast<const unsigned char*>(message.constData()), std::size_t(message.size())) == 1,
                  "signing with the fixed key");
    return signature;
}

const TrustedUpdateKeys& fixedKeys() {
    static const TrustedUpdateKeys keys = [] {
        EVP_PKEY* key =
            EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(kSeed.constData()), 32);
        QByteArray raw(32, '\0');
        std::size_t length = 32;
        EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char*>(raw.data()), &length);
        EVP_PKEY_free(key);
        return parseTrustedUpdateKeys(QStringLiteral("fixed=") + QString::fromLatin1(raw.toBase64()));
    }();
    return keys;
}

bool isLowerDigest(const QString& text) {
    if (text.size() != 64) return false;
    for (QChar c : text)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')))) return false;
    return true;
}

void checkResult(const SignedNoticeCheck& check, const UpdateManifest& notice) {
    fuzz::require(check.accepted.has_value() != check.reason.has_value(), "accepted or refused with a reason");
    if (!check.accepted) return;
    const UpdateManifest& m = *check.accepted;
    fuzz::require(parseVersion(m.version).has_value() && !m.version.contains(QLatin1Char('+')), "a plain version");
    fuzz::require(m.sha256 && isLowerDigest(*m.sha256), "a lower-case digest");
    fuzz::require(m.size && *m.size >= 0, "a size");
    fuzz::require(!m.minVersion || parseVersion(*m.minVersion).has_value(), "a plain minimum version");
    for (const QString& note : m.notes) fuzz::require(!note.isEmpty() && note == note.trimmed(), "clean notes");
    fuzz::require(m.url == notice.url && m.signedText == notice.signedText && m.sig == notice.sig, "the notice's own members");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    const QString file = QStringLiteral("KESTO-v2-Setup-1.0.0.exe");
    const QString windows = QStringLiteral("windows");
    try {
        if (parseVersion(text)) fuzz::require(compareVersions(text, text) == 0, "a version equals itself");
        else fuzz::require(!compareVersions(text, QStringLiteral("1.0.0")), "no order without a version");

        const TrustedUpdateKeys keys = parseTrustedUpdateKeys(text);
        for (const auto& entry : keys.keys) fuzz::require(entry.second.size() == 32 && !entry.first.isEmpty(), "32-byte keys");

        if (const auto decoded = decodeStrictBase64(bytes)) {
            const QByteArray again = decoded->toBase64();
            fuzz::require(again == bytes || again.startsWith(bytes), "canonical base64 only");
        }

        // The input as a notice.
        std::optional<UpdateManifest> manifest;
        try {
            manifest = parseUpdateManifest(json::parse(bytes));
        } catch (const FormatError&) {
        }
        if (manifest) {
            fuzz::require(!manifest->sha256 || isLowerDigest(*manifest->sha256), "digest lower-cased");
            for (const QString& note : manifest->notes) fuzz::require(!note.isEmpty() && note == note.trimmed(), "notes trimmed");
            checkResult(verifySignedNotice(*manifest, urlFileName(QUrl(manifest->url)), fixedKeys(), windows), *manifest);
        }

        // The input as a stored prepared update.
        if (const auto record = PreparedUpdate::fromJson(bytes)) {
            fuzz::require(PreparedUpdate::fromJson(record->toJson()) == record, "a record reads back as written");
            fuzz::require(!isOwnUpdatePath(*record, QString()), "no path is ours without a temporary folder");
        }

        // The input as the signed text, signed with the trusted key.
        UpdateManifest notice;
        notice.version = QStringLiteral("1.0.0");
        notice.url = QStringLiteral("/downloads/") + file;
        notice.signedText = QString::fromLatin1(bytes.toBase64());
        notice.sig = QString::fromLatin1(sign(bytes).toBase64());
        checkResult(verifySignedNotice(notice, file, fixedKeys(), windows), notice);

        // Past the bound nothing is decoded, whatever the text holds.
        UpdateManifest tooLong = notice;
        QString big = text.isEmpty() ? QStringLiteral("*") : text;
        while (big.size() <= kMaxSignedNoticeChars) big += big;
        tooLong.signedText = big;
        const SignedNoticeCheck refused = verifySignedNotice(tooLong, file, fixedKeys(), windows);
        fuzz::require(refused.reason == QStringLiteral("서명한 원문이 너무 길다"), "a long signed text is refused first");
    } catch (const std::exception& e) {
        fuzz::unexpected(e.what());
    }
    return 0;
}
