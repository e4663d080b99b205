/*
 * Checks the path from a raw update notice to one that may be acted on: parsing versions,
 * installer names, manifests and key lists, then verifying the signed text. Most tests are tables
 * whose rows run through the same assertions, with SCOPED_TRACE naming the row that failed. The
 * signature tests build a release, sign it with one of two generated key pairs and change one
 * thing, so that the refusal reason shows which check stopped it. Those reasons depend on the
 * order of the checks inside verifySignedNotice, so reordering them can change the expected texts.
 */
#include <gtest/gtest.h>

#include <QJsonArray>

#include "update_test_support.h"

using namespace kesto;
using test::manifestOf;
using test::sampleRelease;
using test::signedWith;
using test::toJson;

namespace {

// Encodes with the standard alphabet and padding, the form the strict decoder accepts.
QString b64(const QByteArray& bytes) { return QString::fromLatin1(bytes.toBase64()); }

// The pair is made at first use and kept for the whole process. A new pair on each call would
// leave signatures that do not match the public key handed out by the next call.
const dev::Ed25519KeyPair& keyA() {
    static const dev::Ed25519KeyPair k = dev::generateEd25519KeyPair();
    return k;
}
const dev::Ed25519KeyPair& keyB() {
    static const dev::Ed25519KeyPair k = dev::generateEd25519KeyPair();
    return k;
}
TrustedUpdateKeys trustA() { return parseTrustedUpdateKeys(keyA().keyListEntry(QStringLiteral("a"))); }
// Key A comes first, so a notice signed by B passes only if the search goes on after A fails.
TrustedUpdateKeys trustAB() {
    return parseTrustedUpdateKeys(keyA().keyListEntry(QStringLiteral("a")) + QStringLiteral(",") +
                                  keyB().keyListEntry(QStringLiteral("b")));
}

const QString kFile = QStringLiteral("KESTO-v2-Setup-2.0.1.exe");
const QString kWindows = QStringLiteral("windows");

// A notice whose signed text is `text` itself, signed with key A.
UpdateManifest signedOver(const QByteArray& text) {
    UpdateManifest m;
    m.version = QStringLiteral("2.0.1");
    m.url = QStringLiteral("/downloads/") + kFile;
    m.signedText = b64(text);
    m.sig = b64(dev::signEd25519(keyA().privateKey, text));
    return m;
}

// Returns the reason, or nothing when the notice is accepted. Each call also checks that exactly
// one of accepted and reason is set, so a result with both or neither fails whichever test made
// the call.
std::optional<QString> refusal(const UpdateManifest& m, const TrustedUpdateKeys& keys = trustA(),
                               const QString& file = kFile, const QString& platform = kWindows) {
    const SignedNoticeCheck check = verifySignedNotice(m, file, keys, platform);
    EXPECT_NE(check.accepted.has_value(), check.reason.has_value());
    return check.reason;
}

}  // namespace

TEST(UpdateVersion, Table) {
    struct Case {
        const char* text;
        std::optional<Version> parsed;
    };
    // A version is three dot-separated numbers, with outer white space trimmed and leading zeros
    // allowed. A suffix after "+" may hold letters, digits, dots and hyphens and is dropped from
    // the result, so "1.2.3+45" equals 1.2.3. Each number must fit 64 unsigned bits:
    // 18446744073709551615 is the largest accepted, and one more gives no version instead of
    // wrapping round.
    const std::vector<Case> cases = {
        {"1.2.3", Version{1, 2, 3}},
        {"1.2.3+45", Version{1, 2, 3}},
        {" \t1.2.3 \n", Version{1, 2, 3}},
        {"1.2.3+build.7-x", Version{1, 2, 3}},
        {"1.2.3+", Version{1, 2, 3}},
        {"01.002.3", Version{1, 2, 3}},
        {"18446744073709551615.0.0", Version{18446744073709551615ull, 0, 0}},
        {"1.2", std::nullopt},
        {"1.2.3-beta", std::nullopt},
        {"1.2.3+45-rc 1", std::nullopt},
        {"1.2.3+a_b", std::nullopt},
        {"v1.2.3", std::nullopt},
        {"1.2.3.4", std::nullopt},
        {"1..3", std::nullopt},
        {"", std::nullopt},
        {"18446744073709551616.0.0", std::nullopt},  // past 64 bits
        {"١.٢.٣", std::nullopt},                      // digits of another script
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The table has to be read as UTF-8, or the row with digits of another script would test
        // different characters.
        EXPECT_EQ(parseVersion(QString::fromUtf8(c.text)), c.parsed);
    }
}

TEST(UpdateVersion, ComparisonIsNumeric) {
    struct Case {
        const char* a;
        const char* b;
        std::optional<int> order;
    };
    // Parts are compared as numbers from left to right: 1.10.0 is above 1.9.9 because 10 > 9,
    // though text order would say the opposite. A build suffix does not count, so 1.2.3 and
    // 1.2.3+7 are equal. If either side cannot be parsed there is no order at all.
    const std::vector<Case> cases = {
        {"1.10.0", "1.9.9", 1},   {"1.9.9", "1.10.0", -1}, {"2.0.0", "10.0.0", -1}, {"1.2.3", "1.2.3+7", 0},
        {"1.2.4", "1.2.3", 1},    {"1.3.0", "1.2.99", 1},  {"x", "1.0.0", std::nullopt}, {"1.0.0", "1.0", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(compareVersions(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.order);
        // Ties both functions to one table: newer means an order above 0, and an absent order
        // counts as not newer.
        EXPECT_EQ(isNewerVersion(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.order && *c.order > 0);
    }
    // A malformed side is never newer, either way round.
    EXPECT_FALSE(isNewerVersion(QStringLiteral("9.9.9-beta"), QStringLiteral("1.0.0")));
    EXPECT_FALSE(isNewerVersion(QStringLiteral("1.0.0"), QStringLiteral("garbage")));
}

// An update is required only if both versions parse and the running one is strictly lower. 2.0.0+1
// against a minimum of 2.0.0 is equal, since the suffix is ignored. A missing minimum, or a
// malformed one such as "2.0", does not force an update.
TEST(UpdateVersion, RequiredWhenTheRunningVersionIsBelowTheMinimum) {
    UpdateNotice n;
    n.currentVersion = QStringLiteral("2.0.0+1");
    EXPECT_FALSE(isRequiredUpdate(n));
    n.manifest.minVersion = QStringLiteral("2.0.0");
    EXPECT_FALSE(isRequiredUpdate(n));
    n.manifest.minVersion = QStringLiteral("2.0.1");
    EXPECT_TRUE(isRequiredUpdate(n));
    n.manifest.minVersion = QStringLiteral("2.0");
    EXPECT_FALSE(isRequiredUpdate(n));
}

TEST(UpdateInstallerFile, NamesAndAddresses) {
    EXPECT_EQ(installerFileName(QStringLiteral("windows"), QStringLiteral("2.0.1")), QStringLiteral("KESTO-v2-Setup-2.0.1.exe"));
    EXPECT_EQ(installerFileName(QStringLiteral("android"), QStringLiteral("2.0.1")), QStringLiteral("KESTO-v2-2.0.1.apk"));
    // A platform other than android gets the .exe name, even one that is neither of the two known
    // here.
    EXPECT_EQ(installerFileName(QStringLiteral("linux"), QStringLiteral("2.0.1")), QStringLiteral("KESTO-v2-Setup-2.0.1.exe"));
    struct Case {
        const char* url;
        const char* platform;
        bool installer;
        const char* fileName;
    };
    // Only the last path segment is judged, by exact case and for the given platform; host, query
    // and fragment play no part. Splitting comes before decoding: "%32" turns into "2" and
    // completes a good name, whereas "x%2F..." becomes a name containing "/" and is refused. An
    // address ending in a slash is no installer even if the segment before it looks like one.
    const std::vector<Case> cases = {
        {"https://h/d/KESTO-v2-Setup-2.0.0.exe?token=1#x", "windows", true, "KESTO-v2-Setup-2.0.0.exe"},
        {"https://h/d/setup.exe", "windows", false, "setup.exe"},
        {"https://h", "windows", false, ""},
        {"https://h/", "windows", false, ""},
        {"https://h/KESTO-v2-Setup-2.0.0.exe/", "windows", false, ""},
        {"https://h/KESTO-v2-2.0.0.apk", "android", true, "KESTO-v2-2.0.0.apk"},
        {"https://h/KESTO-v2-2.0.0.apk", "windows", false, "KESTO-v2-2.0.0.apk"},
        {"https://h/KESTO-v2-Setup-2.0.0.exe", "android", false, "KESTO-v2-Setup-2.0.0.exe"},
        {"https://h/kesto-v2-setup-2.0.0.exe", "windows", false, "kesto-v2-setup-2.0.0.exe"},
        // An encoded "/" stays inside its segment.
        {"https://h/x%2FKESTO-v2-Setup-2.0.0.exe", "windows", false, "x/KESTO-v2-Setup-2.0.0.exe"},
        {"https://h/a/KESTO-v2-Setup-%32.0.0.exe", "windows", true, "KESTO-v2-Setup-2.0.0.exe"},
        {"KESTO-v2-Setup-2.0.0.exe", "windows", true, "KESTO-v2-Setup-2.0.0.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const QUrl url(QString::fromLatin1(c.url));
        EXPECT_EQ(isInstallerUrl(url, QString::fromLatin1(c.platform)), c.installer);
        EXPECT_EQ(urlFileName(url), QString::fromLatin1(c.fileName));
    }
}

TEST(UpdateManifestRead, Members) {
    // 16 characters repeated 4 times give the 64 hex digits of a SHA-256 digest, in upper case to
    // show that reading lowers them.
    const QString upper = QStringLiteral("ABCDEF0123456789").repeated(4);
    const Json body = {{"version", "2.0.1"},
                       {"url", "/d/KESTO-v2-Setup-2.0.1.exe"},
                       {"notes", {"  첫째 ", 7, "", "   ", nullptr, "둘째"}},
                       {"size", 1234.9},
                       {"sha256", upper.toStdString()},
                       {"minVersion", "1.0.0"},
                       {"signed", "c2lnbmVk"},
                       {"sig", ""},
                       {"keyId", 5}};
    const UpdateManifest m = parseUpdateManifest(body);
    EXPECT_EQ(m.version, QStringLiteral("2.0.1"));
    EXPECT_EQ(m.url, QStringLiteral("/d/KESTO-v2-Setup-2.0.1.exe"));
    // Notes are trimmed, and blank or non-text entries are dropped one by one without failing the
    // list: six entries leave two.
    EXPECT_EQ(m.notes, (QStringList{QStringLiteral("첫째"), QStringLiteral("둘째")}));
    // The fraction is cut off, not rounded: 1234.9 becomes 1234.
    EXPECT_EQ(m.size, 1234);
    EXPECT_EQ(m.sha256, upper.toLower());
    EXPECT_EQ(m.minVersion, QStringLiteral("1.0.0"));
    EXPECT_EQ(m.signedText, QStringLiteral("c2lnbmVk"));
    EXPECT_EQ(m.sig, std::nullopt);
    // A key id of the wrong type reads as absent, unlike minVersion, where a number fails the
    // whole read.
    EXPECT_EQ(m.keyId, std::nullopt);

    const UpdateManifest bare = parseUpdateManifest(Json{{"version", "1"}, {"url", ""}, {"notes", nullptr}, {"size", nullptr}});
    EXPECT_TRUE(bare.notes.isEmpty());
    EXPECT_EQ(bare.size, std::nullopt);
    EXPECT_EQ(bare.minVersion, std::nullopt);

    // Digests that are not 64 hex digits are dropped, not refused.
    for (const Json& digest : {Json(upper.left(63).toStdString()), Json(upper.toStdString() + "0"), Json(12), Json("g" + upper.mid(1).toStdString())}) {
        // Starts from the full manifest each time, so the digest is the only difference: 63
        // digits, 65 digits, a number, and 64 characters with a "g" among them.
        Json b = body;
        b["sha256"] = digest;
        EXPECT_EQ(parseUpdateManifest(b).sha256, std::nullopt) << digest.dump();
    }
}

// Members that decide what is offered must have the right type, or the read throws FormatError.
// Each row changes one member of a minimal manifest. The size 1e300 is a number but far beyond 64
// bits, so it is refused as well. Missing required members and a body that is not an object fail
// in the same way.
TEST(UpdateManifestRead, WrongTypesFailTheRead) {
    const Json good = {{"version", "2.0.1"}, {"url", "/d/x.exe"}};
    const std::vector<std::pair<const char*, Json>> changes = {
        {"version", Json(2)}, {"version", Json(nullptr)}, {"url", Json(true)}, {"notes", Json::object()},
        {"notes", Json("a")}, {"size", Json("12")},       {"size", Json(1e300)}, {"minVersion", Json(1)},
    };
    for (const auto& [key, value] : changes) {
        Json b = good;
        b[key] = value;
        EXPECT_THROW(parseUpdateManifest(b), FormatError) << key << " " << value.dump();
    }
    EXPECT_THROW(parseUpdateManifest(Json{{"url", "/d/x.exe"}}), FormatError);
    EXPECT_THROW(parseUpdateManifest(Json::array()), FormatError);
}

TEST(TrustedKeyList, Table) {
    // 32 bytes encode to 44 characters ending in a single "=", so chopped(1) in the rows below
    // removes exactly the padding.
    const QString k32 = b64(QByteArray(32, 'k'));
    const QString j32 = b64(QByteArray(32, 'j'));
    const QString k31 = b64(QByteArray(31, 'k'));
    // Bytes of 0xfb encode as "+/v7" repeated, so the text is sure to contain both characters in
    // which the two base64 alphabets differ. Most other fill bytes would leave the replacement
    // without effect.
    QString urlSafe = b64(QByteArray(32, char(0xfb)));
    urlSafe.replace(QLatin1Char('+'), QLatin1Char('-')).replace(QLatin1Char('/'), QLatin1Char('_'));
    struct Case {
        const char* name;
        QString text;
        QStringList ids;
        bool malformed;
    };
    // Entries are id=key, separated by commas or white space in any number. An id has 1 to 32
    // characters, and a key must decode to exactly 32 bytes. A bad entry is left out and marks the
    // list as malformed, while good entries beside it remain. A repeated id is listed once and
    // also marks the list. The row without an equals sign uses the chopped key because padding
    // would itself supply one.
    const std::vector<Case> cases = {
        {"empty", QString(), {}, false},
        {"only separators", QStringLiteral(" ,\n\t, "), {}, false},
        {"one", QStringLiteral("k1=") + k32, {QStringLiteral("k1")}, false},
        {"two in order", QStringLiteral(" b.2=") + j32 + QStringLiteral(",,\n a_1=") + k32, {QStringLiteral("b.2"), QStringLiteral("a_1")}, false},
        {"without padding", QStringLiteral("k1=") + k32.chopped(1), {QStringLiteral("k1")}, false},
        {"a 31-byte key beside a good one", QStringLiteral("k1=") + k32 + QStringLiteral(",k2=") + k31, {QStringLiteral("k1")}, true},
        {"the same id twice", QStringLiteral("k1=") + k32 + QStringLiteral(" k1=") + j32, {QStringLiteral("k1")}, true},
        {"no id", QStringLiteral("=") + k32, {}, true},
        {"no equals sign", k32.chopped(1), {}, true},
        {"id of 33 characters", QString(33, QLatin1Char('i')) + QStringLiteral("=") + k32, {}, true},
        {"id of 32 characters", QString(32, QLatin1Char('i')) + QStringLiteral("=") + k32, {QString(32, QLatin1Char('i'))}, false},
        {"id with a slash", QStringLiteral("a/b=") + k32, {}, true},
        {"url-safe alphabet", QStringLiteral("k1=") + urlSafe, {}, true},
        {"not base64", QStringLiteral("k1=***"), {}, true},
        {"wrong padding", QStringLiteral("k1=") + k32 + QStringLiteral("=="), {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TrustedUpdateKeys keys = parseTrustedUpdateKeys(c.text);
        QStringList ids;
        for (const auto& [id, key] : keys.keys) {
            ids << id;
            EXPECT_EQ(key.size(), 32);
        }
        // The order matters too: "b.2" must stay before "a_1", so the keys have to be kept as
        // written and not sorted by id.
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(keys.malformed, c.malformed);
        // A list with nothing but bad entries still counts as having keys. That keeps a mistyped
        // list apart from a build that has none, and verification gives the two different reasons.
        EXPECT_EQ(hasTrustedKeys(keys), !c.ids.isEmpty() || c.malformed);
    }
    EXPECT_EQ(parseTrustedUpdateKeys(QStringLiteral("k1=") + k32).key(QStringLiteral("k1")), QByteArray(32, 'k'));
}

TEST(StrictBase64, Table) {
    struct Case {
        const char* text;
        std::optional<QByteArray> bytes;
    };
    // Padding must be complete or left out altogether: "YQ==" and "YQ" both give "a", "YQ=" is
    // refused. Unused low bits must be zero: "Q" is 010000 and leaves 0000 over, but "R" is 010001
    // and leaves 0001, so "YR==" is refused. Each byte string then has one accepted spelling apart
    // from padding. White space and the URL alphabet are refused too: "+/8=" decodes, "-_8=" does
    // not.
    const std::vector<Case> cases = {
        {"", QByteArray()},          {"YQ==", QByteArray("a")}, {"YQ", QByteArray("a")},  {"YWI=", QByteArray("ab")},
        {"YWJj", QByteArray("abc")}, {"YR==", std::nullopt},    {"YQ=", std::nullopt},    {"Y", std::nullopt},
        {"YW J j", std::nullopt},    {"YWJj=", std::nullopt},   {"-_8=", std::nullopt},   {"YQ===", std::nullopt},
        {"=", std::nullopt},         {"+/8=", QByteArray("\xfb\xff", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(decodeStrictBase64(QByteArrayView(c.text)), c.bytes);
    }
}

// The accepted manifest is rebuilt from the signed object, so values beside it cannot override
// what was signed. Only the address, the signed text, the signature and the key id come from the
// outer notice.
TEST(SignedNotice, AcceptedFromTheSignedObject) {
    dev::DevRelease release = sampleRelease();
    release.minVersion = QStringLiteral("1.5.0");
    release.notes = {QStringLiteral(" 서명한 안내 "), QString()};
    UpdateManifest m = manifestOf(release, signedWith(keyA()));
    // What the notice says beside the signed text does not count.
    m.version = QStringLiteral("9.9.9");
    m.notes = {QStringLiteral("바뀐 안내")};
    m.size = 1;
    m.sha256 = QString(64, QLatin1Char('0'));
    m.minVersion = std::nullopt;
    // The host may change freely as long as the file name passed to verifySignedNotice is the
    // signed one.
    m.url = QStringLiteral("https://elsewhere.example/mirror/") + kFile;

    const SignedNoticeCheck check = verifySignedNotice(m, kFile, trustA(), kWindows);
    // gtest evaluates the streamed message only on failure, and a reason is expected to be set in
    // that case.
    ASSERT_TRUE(check.accepted) << check.reason->toStdString();
    EXPECT_EQ(check.reason, std::nullopt);
    const UpdateManifest& a = *check.accepted;
    EXPECT_EQ(a.version, QStringLiteral("2.0.1"));
    // Notes in the signed object are trimmed and blank ones dropped, as in an unsigned manifest.
    EXPECT_EQ(a.notes, QStringList{QStringLiteral("서명한 안내")});
    EXPECT_EQ(a.size, release.installer.size());
    EXPECT_EQ(a.sha256, release.sha256());
    EXPECT_EQ(a.minVersion, QStringLiteral("1.5.0"));
    EXPECT_EQ(a.url, m.url);  // the address is not signed, only its file name
    EXPECT_EQ(a.signedText, m.signedText);
    EXPECT_EQ(a.sig, m.sig);
    EXPECT_EQ(a.keyId, std::nullopt);
}

TEST(SignedNotice, KeysTriedInOrderOrChosenById) {
    const UpdateManifest byB = manifestOf(sampleRelease(), signedWith(keyB()));
    EXPECT_EQ(refusal(byB, trustAB()), std::nullopt);
    EXPECT_EQ(refusal(byB, trustA()), QStringLiteral("서명이 맞지 않다"));
    const UpdateManifest namedB = manifestOf(sampleRelease(), signedWith(keyB(), QStringLiteral("b")));
    EXPECT_EQ(refusal(namedB, trustAB()), std::nullopt);
    // The id names the one key tried.
    const UpdateManifest namedA = manifestOf(sampleRelease(), signedWith(keyB(), QStringLiteral("a")));
    // The signature would fit key B, which is in the list, but a named key is the only one tried.
    // There is no falling back to the others.
    EXPECT_EQ(refusal(namedA, trustAB()), QStringLiteral("서명이 맞지 않다"));
}

TEST(SignedNotice, OneFixturePerRefusal) {
    const dev::DevRelease release = sampleRelease();
    // Applies the change before the release is signed, so altered content still carries a valid
    // signature and reaches the checks behind it. Changing a finished manifest would in most cases
    // end at the signature instead.
    const auto signedAs = [&](std::function<void(dev::DevSigning&)> change) {
        dev::DevSigning s = signedWith(keyA());
        change(s);
        return manifestOf(release, s);
    };
    const auto editedObject = [&](std::function<void(QJsonObject&)> edit) {
        // `edit` is captured by value because the signing settings keep the function and call it
        // after this lambda's parameter may be gone.
        return signedAs([edit](dev::DevSigning& s) { s.editSigned = edit; });
    };
    const UpdateManifest good = manifestOf(release, signedWith(keyA()));
    UpdateManifest noSig = good;
    noSig.sig = std::nullopt;
    UpdateManifest noSigned = good;
    noSigned.signedText = std::nullopt;
    UpdateManifest tooLong = good;
    // "*" is not base64, so decoding first would report a wrong form. Getting the length reason
    // shows that long input is turned away before that work is done.
    tooLong.signedText = QString(kMaxSignedNoticeChars + 1, QLatin1Char('*'));  // refused before decoding
    UpdateManifest atTheBound = good;
    // Exactly the maximum is still allowed. "A" is valid base64, so this text passes the length
    // and form checks and fails only at the signature.
    atTheBound.signedText = QString(kMaxSignedNoticeChars, QLatin1Char('A'));
    UpdateManifest badSigned = good;
    badSigned.signedText = QStringLiteral("e30*");
    UpdateManifest badSig = good;
    badSig.sig = *good.sig + QStringLiteral("-");
    UpdateManifest shortSig = good;
    // 63 bytes encode cleanly, so the form is right and the length check alone must refuse them; a
    // signature has 64.
    shortSig.sig = b64(QByteArray(63, 's'));
    UpdateManifest unknownId = good;
    unknownId.keyId = QStringLiteral("z");
    // Key A is intact and did sign the good notice, yet the bad second entry makes verification
    // refuse everything.
    const TrustedUpdateKeys malformed = parseTrustedUpdateKeys(keyA().keyListEntry(QStringLiteral("a")) +
                                                               QStringLiteral(",b=") + b64(QByteArray(31, 'x')));

    struct Case {
        const char* name;
        UpdateManifest manifest;
        TrustedUpdateKeys keys;
        const char* reason;
    };
    // Rows run roughly in the order of the checks: keys, presence, length, form, signature,
    // reading the text, app, build kind, platform, file, then single members. A bare member name
    // as the reason means that this member of the signed object is wrong. The signed object is
    // held to stricter rules than a plain manifest: a version with a "+3" suffix, an upper-case
    // digest and a size of 1.5 are refused here, though the unsigned readers accept a suffix,
    // lower the digest and cut the fraction.
    const std::vector<Case> cases = {
        {"no keys in the build", good, TrustedUpdateKeys{}, "빌드에 공개 키가 없다"},
        {"malformed key list", good, malformed, "빌드에 넣은 공개 키의 모양이 틀렸다"},
        {"no signature", noSig, trustA(), "서명이 없다"},
        {"no signed text", noSigned, trustA(), "서명이 없다"},
        {"signed text too long", tooLong, trustA(), "서명한 원문이 너무 길다"},
        {"signed text at the bound", atTheBound, trustA(), "서명이 맞지 않다"},
        {"signed text not base64", badSigned, trustA(), "서명의 모양이 틀렸다"},
        {"signature not base64", badSig, trustA(), "서명의 모양이 틀렸다"},
        {"signature of 63 bytes", shortSig, trustA(), "서명의 길이가 틀렸다"},
        {"unknown key id", unknownId, trustA(), "모르는 키 id"},
        {"another key", manifestOf(release, signedWith(keyB())), trustA(), "서명이 맞지 않다"},
        {"tampered", signedAs([](dev::DevSigning& s) { s.tampered = true; }), trustA(), "서명이 맞지 않다"},
        {"not UTF-8", signedOver(QByteArray("{\"app\":\"\xff\"}")), trustA(), "서명한 원문을 읽을 수 없다"},
        {"encoded surrogate", signedOver(QByteArray("{\"app\":\"\xed\xa0\x80\"}")), trustA(), "서명한 원문을 읽을 수 없다"},
        {"not JSON", signedOver(QByteArray("app=kesto-v2")), trustA(), "서명한 원문을 읽을 수 없다"},
        {"a JSON list", signedOver(QByteArray("[1,2]")), trustA(), "서명한 원문의 모양이 틀렸다"},
        {"another app", signedAs([](dev::DevSigning& s) { s.app = QStringLiteral("other"); }), trustA(), "다른 앱의 안내"},
        {"another build kind", signedAs([](dev::DevSigning& s) { s.mode = QStringLiteral("debug"); }), trustA(),
         "정식 빌드의 안내가 아니다"},
        {"another platform", signedAs([](dev::DevSigning& s) { s.platform = QStringLiteral("android"); }), trustA(),
         "다른 플랫폼의 안내"},
        {"another file", signedAs([](dev::DevSigning& s) { s.file = QStringLiteral("KESTO-v2-Setup-2.0.2.exe"); }), trustA(),
         "받을 파일 이름이 서명한 것과 다르다"},
        {"version with a build suffix", editedObject([](QJsonObject& o) { o[QStringLiteral("version")] = QStringLiteral("2.0.1+3"); }),
         trustA(), "version"},
        {"upper-case digest", editedObject([](QJsonObject& o) {
             // Keeps the same digest value and changes only its letter case, so the row works as
             // long as the sample digest contains a letter.
             o[QStringLiteral("sha256")] = o[QStringLiteral("sha256")].toString().toUpper();
         }),
         trustA(), "sha256"},
        {"no digest", editedObject([](QJsonObject& o) { o.remove(QStringLiteral("sha256")); }), trustA(), "sha256"},
        {"no size", editedObject([](QJsonObject& o) { o.remove(QStringLiteral("size")); }), trustA(), "size"},
        {"negative size", editedObject([](QJsonObject& o) { o[QStringLiteral("size")] = -1; }), trustA(), "size"},
        {"fractional size", editedObject([](QJsonObject& o) { o[QStringLiteral("size")] = 1.5; }), trustA(), "size"},
        {"short minimum version", editedObject([](QJsonObject& o) { o[QStringLiteral("minVersion")] = QStringLiteral("1.2"); }),
         trustA(), "minVersion"},
        {"notes as text", editedObject([](QJsonObject& o) { o[QStringLiteral("notes")] = QStringLiteral("안내"); }), trustA(),
         "notes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusal(c.manifest, c.keys), QString::fromUtf8(c.reason));
    }
    // The file name in question is the caller's: the notice's own address decides it.
    EXPECT_EQ(refusal(good, trustA(), QStringLiteral("KESTO-v2-Setup-2.0.2.exe")), QStringLiteral("받을 파일 이름이 서명한 것과 다르다"));
    EXPECT_EQ(refusal(good, trustA(), kFile, QStringLiteral("android")), QStringLiteral("다른 플랫폼의 안내"));
    // Null members that may be absent are absent.
    const UpdateManifest nulls = editedObject([](QJsonObject& o) {
        // Null stands for absent only with these two members; the rows above show that a missing
        // size or digest is refused.
        o[QStringLiteral("minVersion")] = QJsonValue(QJsonValue::Null);
        o[QStringLiteral("notes")] = QJsonValue(QJsonValue::Null);
    });
    EXPECT_EQ(refusal(nulls), std::nullopt);
}

// A change to the key, the message or the length of either input must give false. Inputs of the
// wrong length are an ordinary refusal, not an error.
TEST(SignedNotice, Ed25519) {
    const QByteArray message("message");
    const QByteArray sig = dev::signEd25519(keyA().privateKey, message);
    EXPECT_TRUE(verifyEd25519(keyA().publicKey, sig, message));
    EXPECT_FALSE(verifyEd25519(keyB().publicKey, sig, message));
    EXPECT_FALSE(verifyEd25519(keyA().publicKey, sig, QByteArray("messagE")));
    EXPECT_FALSE(verifyEd25519(keyA().publicKey, sig.left(63), message));
    EXPECT_FALSE(verifyEd25519(keyA().publicKey.left(31), sig, message));
    EXPECT_FALSE(verifyEd25519(QByteArray(32, '\0'), sig, message));
    // RFC 8032, test 1: the empty message.
    const QByteArray publicKey = QByteArray::fromHex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
    const QByteArray signature = QByteArray::fromHex(
        "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b");
    EXPECT_TRUE(verifyEd25519(publicKey, signature, QByteArray()));
}

// Two notices describe the same release if both version and digest agree; the address may differ,
// as with a mirror. No second notice counts as a different release.
TEST(UpdateNoticeRelease, SameReleaseNeedsVersionAndDigest) {
    UpdateNotice a;
    a.manifest.version = QStringLiteral("2.0.1");
    a.manifest.sha256 = QString(64, QLatin1Char('a'));
    UpdateNotice b = a;
    b.fileUri = QUrl(QStringLiteral("https://other/"));
    EXPECT_TRUE(isSameRelease(a, b));
    EXPECT_FALSE(isSameRelease(a, std::nullopt));
    b.manifest.sha256 = QString(64, QLatin1Char('b'));
    EXPECT_FALSE(isSameRelease(a, b));
    // Restores the digest first, so that the version is the only difference left to be noticed.
    b = a;
    b.manifest.version = QStringLiteral("2.0.2");
    EXPECT_FALSE(isSameRelease(a, b));
}
