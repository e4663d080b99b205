/*
 * Reads an update notice, checks its signature and answers questions about versions and installer
 * names. parseUpdateManifest turns the server's JSON into a manifest; verifySignedNotice then
 * decodes the signed text that manifest carries, checks it against the keys from
 * parseTrustedUpdateKeys and builds a second manifest out of the signed object. Bad input shows up
 * in three ways: an exception from parseUpdateManifest, a refusal with a reason from the signed
 * check, and an empty optional from the small readers. Nothing is kept between calls, so the order
 * matters only within one notice: parse first, then verify.
 */
#include "update/update_notice.h"

#include <memory>
#include <openssl/err.h>
#include <openssl/evp.h>

namespace kesto {

namespace {

// Narrower than QChar::isDigit, which accepts digits of other scripts; readNumber subtracts '0'
// from the code unit and needs this range.
bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool isAsciiSpace(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\f') || c == QLatin1Char('\v');
}
bool isHexDigit(QChar c, bool lowerOnly) {
    if (isAsciiDigit(c) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))) return true;
    return !lowerOnly && c >= QLatin1Char('A') && c <= QLatin1Char('F');
}
// 64 hex digits are the 32 bytes of a SHA-256. With lowerOnly, one digest has one spelling and
// plain string comparison is enough.
bool isDigest(const QString& text, bool lowerOnly) {
    if (text.size() != 64) return false;
    for (QChar c : text)
        if (!isHexDigit(c, lowerOnly)) return false;
    return true;
}

// Digits from `at`, at least one; none past 64 bits.
std::optional<std::uint64_t> readNumber(const QString& text, qsizetype& at) {
    const qsizetype start = at;
    std::uint64_t value = 0;
    while (at < text.size() && isAsciiDigit(text[at])) {
        const std::uint64_t digit = std::uint64_t(text[at].unicode() - u'0');
        // Tested before the multiplication, since unsigned overflow would wrap silently. With
        // value 1844674407370955161 a next digit 5 still fits and gives UINT64_MAX, while a 6
        // lowers the limit to 1844674407370955160 and is refused.
        if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
        ++at;
    }
    // No digit was read, as at the start of ".2.3" or between the dots of "1..3".
    if (at == start) return std::nullopt;
    return value;
}

// Three dot-separated numbers from `at`.
std::optional<Version> readTriple(const QString& text, qsizetype& at) {
    // `at` is left just past the third number, so the caller decides what may follow. After a
    // failure it can stand anywhere in the text and is of no use.
    Version v{};
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (at >= text.size() || text[at] != QLatin1Char('.')) return std::nullopt;
            ++at;
        }
        const auto n = readNumber(text, at);
        if (!n) return std::nullopt;
        v[std::size_t(i)] = *n;
    }
    return v;
}

// Exactly "<digits>.<digits>.<digits>", nothing around it.
bool isPlainVersion(const QString& text) {
    qsizetype at = 0;
    return readTriple(text, at) && at == text.size();
}

// Entries that are not strings, or are blank after trimming, are dropped without failing the
// notice. Both callers have already refused a value that is not a list.
QStringList cleanNotes(const Json* notes) {
    QStringList out;
    if (!notes) return out;
    for (const Json& note : *notes) {
        if (!note.is_string()) continue;
        const QString text = json::qstr(note.get<std::string>()).trimmed();
        if (!text.isEmpty()) out << text;
    }
    return out;
}

// Missing, not a string and empty all give none, so an empty "sig" counts as unsigned and an empty
// "keyId" as no key named.
std::optional<QString> nonEmptyText(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    QString text = json::qstr(it->get<std::string>());
    if (text.isEmpty()) return std::nullopt;
    return text;
}

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// RFC 3629: no overlong forms, no surrogates, nothing past U+10FFFF.
bool isStrictUtf8(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        // Only the second byte ever has a tighter range. E0 needs A0 or more and F0 needs 90 or
        // more, or a shorter form would exist; ED stops at 9F, before the surrogates; F4 stops at
        // 8F, which ends at U+10FFFF. C0 and C1 match no case, as they could only start overlong
        // forms.
        unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
        if (c >= 0xC2 && c <= 0xDF) extra = 1;
        else if (c == 0xE0) extra = 2, low = 0xA0;
        else if (c == 0xED) extra = 2, high = 0x9F;
        else if (c >= 0xE1 && c <= 0xEF) extra = 2;
        else if (c == 0xF0) extra = 3, low = 0x90;
        else if (c >= 0xF1 && c <= 0xF3) extra = 3;
        else if (c == 0xF4) extra = 3, high = 0x8F;
        else return false;
        // Guards the reads below: the last byte used is p[i + extra]. For E2 82 AC at the end of
        // the text, n - i is 3 and extra is 2, so it passes; without AC it is refused.
        if (n - i <= extra) return false;
        if (p[i + 1] < low || p[i + 1] > high) return false;
        for (int k = 2; k <= extra; ++k)
            if (p[i + k] < 0x80 || p[i + k] > 0xBF) return false;
        i += extra + 1;
    }
    return true;
}

bool textEquals(const Json& object, const char* key, const QString& expected) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() && json::qstr(it->get<std::string>()) == expected;
}

bool isTextMatching(const Json& object, const char* key, bool (*rule)(const QString&)) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() && rule(json::qstr(it->get<std::string>()));
}

// A number written as 12.0 is not an integer here and gives none.
std::optional<std::int64_t> nonNegativeInt(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer()) return std::nullopt;
    // The JSON type keeps large positive numbers unsigned, so the upper bound is tested before the
    // cast; 9223372036854775808 would otherwise turn negative.
    if (it->is_number_unsigned()) {
        const auto v = it->get<std::uint64_t>();
        if (v > std::uint64_t(INT64_MAX)) return std::nullopt;
        return std::int64_t(v);
    }
    const auto v = it->get<std::int64_t>();
    if (v < 0) return std::nullopt;
    return v;
}

const QString kReasonNoKeys = QStringLiteral("빌드에 공개 키가 없다");
const QString kReasonMalformedKeys = QStringLiteral("빌드에 넣은 공개 키의 모양이 틀렸다");
const QString kReasonUnsigned = QStringLiteral("서명이 없다");
const QString kReasonTooLong = QStringLiteral("서명한 원문이 너무 길다");
const QString kReasonBadBase64 = QStringLiteral("서명의 모양이 틀렸다");
const QString kReasonSignatureLength = QStringLiteral("서명의 길이가 틀렸다");
const QString kReasonUnknownKey = QStringLiteral("모르는 키 id");
const QString kReasonMismatch = QStringLiteral("서명이 맞지 않다");
const QString kReasonUnreadable = QStringLiteral("서명한 원문을 읽을 수 없다");
const QString kReasonNotObject = QStringLiteral("서명한 원문의 모양이 틀렸다");
// Ends in a colon and a space because the text of the caught error is appended.
const QString kReasonFailed = QStringLiteral("서명을 확인하지 못했다: ");

// A refusal has a reason and no manifest; the accepting return at the end of checkSignedNotice is
// the reverse.
SignedNoticeCheck refuse(const QString& reason) { return {std::nullopt, reason}; }

// Runs from cheap to costly and from outside to inside: key list, presence, length, encoding,
// signature, and only then the content. The JSON is not parsed until a trusted key has verified
// its bytes.
SignedNoticeCheck checkSignedNotice(const UpdateManifest& manifest, const QString& fileName,
                                    const TrustedUpdateKeys& keys, const QString& platform) {
    // One bad entry refuses every notice, even when other entries of the list were usable.
    if (keys.malformed) return refuse(kReasonMalformedKeys);
    if (!manifest.signedText || !manifest.sig) return refuse(kReasonUnsigned);
    // Bounded before any decoding: the text comes from the network.
    if (manifest.signedText->size() > kMaxSignedNoticeChars) return refuse(kReasonTooLong);
    // Both are ASCII when well formed; anything else fails the decoder.
    const auto signedBytes = decodeStrictBase64(manifest.signedText->toUtf8());
    const auto signature = decodeStrictBase64(manifest.sig->toUtf8());
    if (!signedBytes || !signature) return refuse(kReasonBadBase64);
    if (signature->size() != 64) return refuse(kReasonSignatureLength);

    // A named key is the only one tried, and an unknown name is refused without falling back to
    // the others. Without a name each trusted key is tried in list order until one verifies.
    QList<QByteArray> candidates;
    if (manifest.keyId) {
        const auto key = keys.key(*manifest.keyId);
        if (!key) return refuse(kReasonUnknownKey);
        candidates << *key;
    } else {
        for (const auto& entry : keys.keys) candidates << entry.second;
    }
    bool verified = false;
    for (const QByteArray& key : candidates) {
        if (verifyEd25519(key, *signature, *signedBytes)) {
            verified = true;
            break;
        }
    }
    if (!verified) return refuse(kReasonMismatch);

    // Comes after the signature check, which covers the raw bytes, and before the parser and
    // QString conversions see the text.
    if (!isStrictUtf8(*signedBytes)) return refuse(kReasonUnreadable);
    Json object;
    try {
        object = json::parse(*signedBytes);
    } catch (const FormatError&) {
        return refuse(kReasonUnreadable);
    }
    if (!object.is_object()) return refuse(kReasonNotObject);

    // A valid signature alone is not enough, since the same key may sign notices for something
    // else; these four members must match exactly. A missing member or one of another type fails
    // like a wrong value.
    if (!textEquals(object, "app", QStringLiteral("kesto-v2"))) return refuse(QStringLiteral("다른 앱의 안내"));
    if (!textEquals(object, "mode", QStringLiteral("release"))) return refuse(QStringLiteral("정식 빌드의 안내가 아니다"));
    if (!textEquals(object, "platform", platform)) return refuse(QStringLiteral("다른 플랫폼의 안내"));
    if (!textEquals(object, "file", fileName)) return refuse(QStringLiteral("받을 파일 이름이 서명한 것과 다르다"));
    // From here a malformed member is refused with its own name as the reason. Blanks and a
    // "+build" suffix, which parseVersion allows, are refused here.
    if (!isTextMatching(object, "version", isPlainVersion)) return refuse(QStringLiteral("version"));
    if (!isTextMatching(object, "sha256", [](const QString& t) { return isDigest(t, true); }))
        return refuse(QStringLiteral("sha256"));
    const auto size = nonNegativeInt(object, "size");
    if (!size) return refuse(QStringLiteral("size"));
    // "minVersion" and "notes" may be absent, unlike the members above, but a present one of the
    // wrong form refuses the whole notice.
    const Json* minVersion = json::field(object, "minVersion");
    if (minVersion && !(minVersion->is_string() && isPlainVersion(json::qstr(minVersion->get<std::string>()))))
        return refuse(QStringLiteral("minVersion"));
    const Json* notes = json::field(object, "notes");
    if (notes && !notes->is_array()) return refuse(QStringLiteral("notes"));

    // Starts from an empty manifest instead of a copy, so the unsigned version, notes, size,
    // digest and minVersion of the outer notice cannot slip through. The signed text, signature
    // and key id are carried along, so the result can be verified again.
    UpdateManifest accepted;
    accepted.version = json::qstr(object["version"].get<std::string>());
    accepted.url = manifest.url;
    accepted.notes = cleanNotes(notes);
    accepted.size = size;
    accepted.sha256 = json::qstr(object["sha256"].get<std::string>());
    if (minVersion) accepted.minVersion = json::qstr(minVersion->get<std::string>());
    accepted.signedText = manifest.signedText;
    accepted.sig = manifest.sig;
    accepted.keyId = manifest.keyId;
    return {std::move(accepted), std::nullopt};
}

struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

}  // namespace

// Checks types more than content: the version may be any string here, and a bad digest is dropped
// instead of raising an error. The exact forms are enforced by checkSignedNotice.
UpdateManifest parseUpdateManifest(const Json& value) {
    const Json& object = json::requireObject(value, "update notice");
    UpdateManifest m;
    m.version = json::requireString(object, "version");
    m.url = json::requireString(object, "url");
    const Json* notes = json::field(object, "notes");
    if (notes && !notes->is_array()) throw FormatError("notes: expected a list");
    m.notes = cleanNotes(notes);
    m.size = json::optTruncatedInt(object, "size");
    const auto sha = object.find("sha256");
    if (sha != object.end() && sha->is_string()) {
        const QString text = json::qstr(sha->get<std::string>());
        // Upper-case digits are accepted and lowered here, while the signed object must already
        // use lower case.
        if (isDigest(text, false)) m.sha256 = text.toLower();
    }
    m.minVersion = json::optString(object, "minVersion");
    m.signedText = nonEmptyText(object, "signed");
    m.sig = nonEmptyText(object, "sig");
    m.keyId = nonEmptyText(object, "keyId");
    return m;
}

// False when `b` is empty. Two notices without a digest count as the same release when their
// versions match.
bool isSameRelease(const UpdateNotice& a, const std::optional<UpdateNotice>& b) {
    return b && a.manifest.version == b->manifest.version && a.manifest.sha256 == b->manifest.sha256;
}

std::optional<Version> parseVersion(const QString& text) {
    qsizetype at = 0;
    while (at < text.size() && isAsciiSpace(text[at])) ++at;
    auto v = readTriple(text, at);
    if (!v) return std::nullopt;
    // The suffix is skipped and not returned, so "1.2.3+7" and "1.2.3+8" compare equal. A bare "+"
    // passes too.
    if (at < text.size() && text[at] == QLatin1Char('+')) {
        ++at;
        while (at < text.size()) {
            const QChar c = text[at];
            const bool allowed = isAsciiDigit(c) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                                 (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('.') ||
                                 c == QLatin1Char('-');
            if (!allowed) break;
            ++at;
        }
    }
    while (at < text.size() && isAsciiSpace(text[at])) ++at;
    // Whatever stopped the scan is still unread: "1.2.3-pre" stops at index 5 of 9 and gives none,
    // as does "1.2.3+a b" at its "b".
    if (at != text.size()) return std::nullopt;
    return v;
}

// Components compare as numbers, so "1.10.0" is above "1.9.0", which a text comparison would
// reverse. Zero means equal and is distinct from none.
std::optional<int> compareVersions(const QString& a, const QString& b) {
    const auto va = parseVersion(a);
    const auto vb = parseVersion(b);
    if (!va || !vb) return std::nullopt;
    for (std::size_t i = 0; i < 3; ++i)
        if ((*va)[i] != (*vb)[i]) return (*va)[i] > (*vb)[i] ? 1 : -1;
    return 0;
}

bool isNewerVersion(const QString& a, const QString& b) {
    const auto c = compareVersions(a, b);
    // Both tests are needed: an optional holding 0 or -1 is true by itself.
    return c && *c > 0;
}

// A minVersion or running version that does not parse makes the update not required.
bool isRequiredUpdate(const UpdateNotice& notice) {
    return notice.manifest.minVersion && isNewerVersion(*notice.manifest.minVersion, notice.currentVersion);
}

// Any platform other than "android" gets the Windows name; isInstallerUrl splits the same way, so
// the two must change together.
QString installerFileName(const QString& platform, const QString& version) {
    if (platform == QLatin1String("android")) return QStringLiteral("KESTO-v2-") + version + QStringLiteral(".apk");
    return QStringLiteral("KESTO-v2-Setup-") + version + QStringLiteral(".exe");
}

QString urlFileName(const QUrl& url) {
    // Split the encoded path, so that an encoded "/" stays inside its segment.
    const QString path = url.path(QUrl::FullyEncoded);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString last = slash < 0 ? path : path.mid(slash + 1);
    // For "/files/a%2Fb.exe" the segment is "a%2Fb.exe" and the result "a/b.exe". The encoded path
    // is pure ASCII, so toLatin1 loses nothing.
    return QUrl::fromPercentEncoding(last.toLatin1());
}

bool isInstallerUrl(const QUrl& url, const QString& platform) {
    const QString path = url.path(QUrl::FullyEncoded);
    if (path.isEmpty() || path == QLatin1String("/")) return false;  // no segment at all
    const QString name = urlFileName(url);
    // The Windows name also begins with the Android prefix; the ending is what tells the two
    // apart.
    if (platform == QLatin1String("android"))
        return name.startsWith(QLatin1String("KESTO-v2-")) && name.endsWith(QLatin1String(".apk"));
    return name.startsWith(QLatin1String("KESTO-v2-Setup-")) && name.endsWith(QLatin1String(".exe"));
}

std::optional<QByteArray> decodeStrictBase64(QByteArrayView text) {
    qsizetype length = text.size();
    qsizetype padding = 0;
    // At most two "=" are taken off; a third stays in the text and fails in base64Value.
    while (padding < 2 && length > 0 && text[length - 1] == '=') {
        --length;
        ++padding;
    }
    if (padding > 0 && (length + padding) % 4 != 0) return std::nullopt;
    // A single leftover letter holds 6 bits, too few for a byte.
    if (length % 4 == 1) return std::nullopt;
    QByteArray out;
    out.reserve(length * 3 / 4);
    std::uint32_t bits = 0;
    int count = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const int v = base64Value(text[i]);
        if (v < 0) return std::nullopt;
        // Old bits shift out at the top harmlessly, because only the lowest `count` bits are still
        // to be used. For "TQ==" T is 19 and Q is 16, so bits is 1232 and count 12; the byte is
        // 1232 >> 4 = 77, "M", and the four bits left are zero. "TR==" leaves a 1 there and is
        // refused.
        bits = (bits << 6) | std::uint32_t(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.append(char((bits >> count) & 0xFF));
        }
    }
    // The bits left over belong to no byte: a canonical text leaves them zero.
    if (count > 0 && (bits & ((1u << count) - 1)) != 0) return std::nullopt;
    return out;
}

std::optional<QByteArray> TrustedUpdateKeys::key(const QString& id) const {
    for (const auto& [name, bytes] : keys)
        if (name == id) return bytes;
    return std::nullopt;
}

// Keeps reading after a bad entry and only sets `malformed`, so the caller learns that the list
// was damaged. Empty pieces between separators are ignored, and an empty text gives no keys and no
// error.
TrustedUpdateKeys parseTrustedUpdateKeys(const QString& text) {
    TrustedUpdateKeys out;
    QStringList pieces;
    QString piece;
    for (QChar c : text) {
        if (c == QLatin1Char(',') || c.isSpace()) {
            if (!piece.isEmpty()) pieces << std::exchange(piece, QString());
        } else {
            piece += c;
        }
    }
    if (!piece.isEmpty()) pieces << piece;
    for (const QString& entry : pieces) {
        // Splits at the first "=", because the base64 after it may end in "=" itself. A missing or
        // leading "=" leaves the id empty, which is refused below.
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        const QString id = eq > 0 ? entry.left(eq) : QString();
        bool idOk = !id.isEmpty() && id.size() <= 32;
        for (QChar c : id) {
            const bool allowed = isAsciiDigit(c) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                                 (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('.') ||
                                 c == QLatin1Char('_') || c == QLatin1Char('-');
            if (!allowed) idOk = false;
        }
        // A repeated id marks the list malformed and the first key stays, so a key id never stands
        // for two keys.
        if (!idOk || out.key(id)) {
            out.malformed = true;
            continue;
        }
        const auto key = decodeStrictBase64(entry.mid(eq + 1).toUtf8());
        if (!key || key->size() != 32) {
            out.malformed = true;
            continue;
        }
        out.keys.append({id, *key});
    }
    return out;
}

// A malformed list counts as present, so a build with a damaged list gets that reason instead of
// the one for having no keys.
bool hasTrustedKeys(const TrustedUpdateKeys& keys) { return !keys.keys.isEmpty() || keys.malformed; }

SignedNoticeCheck verifySignedNotice(const UpdateManifest& manifest, const QString& fileName,
                                     const TrustedUpdateKeys& keys, const QString& platform) {
    // Never taken unsigned: a build without keys has no way to know the notice's source.
    if (!hasTrustedKeys(keys)) return refuse(kReasonNoKeys);
    // Exceptions from the check, such as a failed conversion or allocation, become refusals, so
    // the caller has one result to test.
    try {
        return checkSignedNotice(manifest, fileName, keys, platform);
    } catch (const std::exception& e) {
        return refuse(kReasonFailed + QString::fromUtf8(e.what()));
    } catch (...) {
        return refuse(kReasonFailed + QStringLiteral("unknown error"));
    }
}

bool verifyEd25519(QByteArrayView publicKey, QByteArrayView signature, QByteArrayView message) {
    // The lengths are checked first because OpenSSL gets bare pointers, and an Ed25519 signature
    // is read as exactly 64 bytes.
    if (publicKey.size() != 32 || signature.size() != 64) return false;
    std::unique_ptr<EVP_PKEY, PkeyFree> key(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(publicKey.data()), std::size_t(publicKey.size())));
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    bool ok = false;
    // The digest argument stays null because Ed25519 does its own hashing; it also takes the
    // message in one call, not in pieces. Either allocation may have failed, so both pointers are
    // tested first.
    if (key && ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) == 1) {
        // Only 1 means verified: a mismatch gives 0 and other errors may be negative, so a plain
        // truth test would accept some failures.
        ok = EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()), std::size_t(signature.size()),
                              reinterpret_cast<const unsigned char*>(message.data()), std::size_t(message.size())) == 1;
    }
    // A refusal leaves its reasons queued; they belong to no one else.
    ERR_clear_error();
    return ok;
}

}  // namespace kesto
