/*
 * Checks certificate pinning from the text of the setting down to a refused connection. Pin lists
 * are parsed into CertificatePins, the DER walker's result is compared with OpenSSL's own encoding
 * of the public key, and TLS connections to an in-process server show what a match, a mismatch and
 * a malformed entry do. The fixture learns the server's pin through publicKeyPin, so the
 * connection tests lean on the walker tests. Refusals are looked at on two levels: as the ApiError
 * a caller of ApiClient gets, and as the TlsPinException beneath it.
 */
#include <QCryptographicHash>
#include <QSslConfiguration>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include "api_test_support.h"
#include "core/api_client.h"
#include "core/certificate_pins.h"

using namespace kesto;
using test::apiErrorOf;

namespace {

// Standard base64 with padding: a 32-byte digest becomes 44 characters, the last of them '='.
QString pinOfDigest(const QByteArray& bytes) { return QString::fromLatin1(bytes.toBase64()); }
const QString kPinA = pinOfDigest(QCryptographicHash::hash("a", QCryptographicHash::Sha256));
const QString kPinB = pinOfDigest(QCryptographicHash::hash("b", QCryptographicHash::Sha256));

// The SubjectPublicKeyInfo as OpenSSL encodes it: the reference for the walker.
QByteArray opensslSpki(const QByteArray& certificateDer) {
    // d2i_X509 moves the pointer it is given past what it has read, so it gets a separate
    // variable.
    const auto* p = reinterpret_cast<const unsigned char*>(certificateDer.constData());
    X509* x = d2i_X509(nullptr, &p, long(certificateDer.size()));
    // Starting from null makes the i2d call allocate the buffer, which must then be released with
    // OPENSSL_free; the QByteArray has its own copy by that time.
    unsigned char* out = nullptr;
    // The X509_PUBKEY still belongs to x, so freeing x is enough.
    const int n = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(x), &out);
    QByteArray spki(reinterpret_cast<const char*>(out), n);
    OPENSSL_free(out);
    X509_free(x);
    return spki;
}

// A version 1 certificate: its to-be-signed part has no explicit version field.
QByteArray versionOneCertificate() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* x = X509_new();
    // The field counts from zero: 0 means version 1, the default value, which DER leaves out of
    // the encoding.
    X509_set_version(x, 0);
    ASN1_INTEGER_set(X509_get_serialNumber(x), 4242);
    X509_gmtime_adj(X509_getm_notBefore(x), 0);
    X509_gmtime_adj(X509_getm_notAfter(x), 3600);
    X509_set_pubkey(x, key);
    // This is the certificate's own name object, so the entry is added in place and the pointer is
    // not freed.
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("v1"), -1, -1, 0);
    X509_set_issuer_name(x, name);
    // The signature covers the fields as they stand now, so signing comes after the last of them
    // is set.
    X509_sign(x, key, EVP_sha256());
    unsigned char* out = nullptr;
    const int n = i2d_X509(x, &out);
    QByteArray der(reinterpret_cast<const char*>(out), n);
    OPENSSL_free(out);
    X509_free(x);
    EVP_PKEY_free(key);
    return der;
}

// Takes ints so that values such as 0xff can be listed without a narrowing error; char(v) keeps
// the low eight bits.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values) out.append(char(v));
    return out;
}

// What a pinned connection refused with, seen below the API client.
std::optional<QString> pinRefusal(QCoro::Task<HttpResponse>&& task) {
    try {
        test::await(std::move(task));
    } catch (const HttpTransportError& e) {
        // Returned as text rather than as an empty optional, so a comparison that fails shows the
        // transport's detail.
        if (!e.cause()) return QStringLiteral("no cause: ") + e.detail();
        try {
            // An exception_ptr gives up its type only by being rethrown. A cause of another type
            // escapes from here and fails the test.
            std::rethrow_exception(e.cause());
        } catch (const TlsPinException& pin) {
            return pin.message();
        }
    }
    // An empty result means that the request went through.
    return std::nullopt;
}

// Changes Qt's process-wide default, which later connections start from, so it must run before the
// client connects. With the certificate accepted as an authority, the pins decide the outcome.
void trust(const QSslCertificate& certificate) {
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.addCaCertificate(certificate);
    QSslConfiguration::setDefaultConfiguration(conf);
}

}  // namespace

// ---- configuration ---------------------------------------------------------------------------

TEST(CertificatePinList, Table) {
    // Cutting the 44th character removes the '=' padding, which is enough to make the entry
    // malformed.
    const QString a43 = kPinA.left(43);
    struct Case {
        const char* name;
        QString list;
        QString lastDay;
        QSet<QString> pins;
        bool invalid;
        std::optional<QDateTime> expiry;
    };
    // The last day is inclusive: 2030-06-15 expires at 00:00 local time on the 16th.
    const QDateTime endOfDay(QDate(2030, 6, 16), QTime(0, 0));
    // The expected result of this case depends on whether the replacement changed anything, since
    // a digest without '+' or '/' reads the same in both alphabets.
    const QString urlSafe = QString(kPinA).replace(QLatin1Char('+'), QLatin1Char('-')).replace(QLatin1Char('/'), QLatin1Char('_'));
    const std::vector<Case> cases = {
        {"nothing", QString(), QString(), {}, false, std::nullopt},
        {"nothing ignores the last day", QStringLiteral(" ,\n "), QStringLiteral("garbage"), {}, false, std::nullopt},
        {"prefixed", QStringLiteral("sha256/") + kPinA, QString(), {kPinA}, false, std::nullopt},
        {"commas and white space", kPinA + QStringLiteral(" ,\t") + kPinB + QStringLiteral("\n"), QString(), {kPinA, kPinB}, false,
         std::nullopt},
        {"one 43-character entry", QStringLiteral("sha256/") + kPinA + QStringLiteral(",") + a43, QString(), {kPinA}, true,
         std::nullopt},
        {"not base64", QStringLiteral("not*base64*at*all*"), QString(), {}, true, std::nullopt},
        {"33 bytes", pinOfDigest(QByteArray(33, 'x')), QString(), {}, true, std::nullopt},
        {"url-safe alphabet", urlSafe, QString(), urlSafe == kPinA ? QSet<QString>{kPinA} : QSet<QString>{},
         urlSafe != kPinA, std::nullopt},
        {"last day", kPinA, QStringLiteral(" 2030-06-15 "), {kPinA}, false, endOfDay},
        {"month 13", kPinA, QStringLiteral("2025-13-01"), {kPinA}, true, std::nullopt},
        {"short fields", kPinA, QStringLiteral("2025-1-1"), {kPinA}, true, std::nullopt},
        {"no such day", kPinA, QStringLiteral("2025-02-30"), {kPinA}, true, std::nullopt},
        {"non-ASCII digits", kPinA, QStringLiteral("２０２５-０１-０１"), {kPinA}, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CertificatePins p = parseCertificatePins(c.list, c.lastDay);
        EXPECT_EQ(p.pins, c.pins);
        EXPECT_EQ(p.invalid, c.invalid);
        EXPECT_EQ(p.expiry, c.expiry);
        // A list holding nothing but malformed entries still counts as configured; otherwise a
        // typing error would switch pinning off.
        EXPECT_EQ(p.configured(), !c.pins.isEmpty() || c.invalid);
    }
    // A malformed entry keeps the pins in force (and so blocks every connection).
    EXPECT_TRUE(parseCertificatePins(kPinA + QStringLiteral(",") + a43, QString()).activeNow());
    EXPECT_FALSE(parseCertificatePins(QString(), QStringLiteral("2000-01-01")).activeNow());
}

// The expiry instant itself is already outside: one second before midnight the pins hold, at
// midnight they do not. Expired and absent pins both make the factories return null, so callers
// must be ready for no pinned client at all.
TEST(CertificatePinList, LastDayEndsAtTheFollowingLocalMidnight) {
    const QDate today = QDate::currentDate();
    const CertificatePins p = parseCertificatePins(kPinA, today.toString(Qt::ISODate));
    const QDateTime midnight(today.addDays(1), QTime(0, 0));
    EXPECT_TRUE(p.activeNow());
    EXPECT_TRUE(p.activeAt(midnight.addSecs(-1)));
    EXPECT_FALSE(p.activeAt(midnight));
    const CertificatePins yesterday = parseCertificatePins(kPinA, today.addDays(-1).toString(Qt::ISODate));
    EXPECT_FALSE(yesterday.activeNow());
    EXPECT_EQ(createPinnedHttpClient(yesterday), nullptr);
    EXPECT_EQ(createPinnedAdapter(yesterday), nullptr);
    EXPECT_EQ(createPinnedAdapter(CertificatePins{}), nullptr);
    EXPECT_TRUE(createPinnedHttpClient(p)->isDirect());
}

// ---- the DER walker -----------------------------------------------------------------------------

TEST(DerWalker, ReadElementTable) {
    struct Case {
        const char* name;
        QByteArray data;
        std::int64_t position;
        std::int64_t limit;  // -1: the whole buffer
        std::optional<DerElement> want;
    };
    // 0x82 announces two length bytes, and 0x01 0x00 is 256. The header takes 4 bytes, so the
    // content runs from 4 to 260, exactly the size of the buffer.
    QByteArray longForm = bytes({0x30, 0x82, 0x01, 0x00});
    longForm.append(QByteArray(256, '\0'));
    const std::vector<Case> cases = {
        {"short form", bytes({0x30, 0x03, 0x02, 0x01, 0x05}), 0, -1, DerElement{0x30, 0, 2, 5}},
        {"inner element", bytes({0x30, 0x03, 0x02, 0x01, 0x05}), 2, -1, DerElement{0x02, 2, 4, 5}},
        {"long form", longForm, 0, -1, DerElement{0x30, 0, 4, 260}},
        {"length beyond the buffer", bytes({0x30, 0x84, 0xff, 0xff, 0xff, 0xff, 0x00}), 0, -1, std::nullopt},
        {"length one past", bytes({0x30, 0x04, 0x02, 0x01, 0x05}), 0, -1, std::nullopt},
        {"beyond the parent's limit", bytes({0x30, 0x03, 0x02, 0x01, 0x05}), 0, 4, std::nullopt},
        {"five length bytes", bytes({0x30, 0x85, 0, 0, 0, 0, 1, 0}), 0, -1, std::nullopt},
        {"indefinite length", bytes({0x30, 0x80, 0x00, 0x00}), 0, -1, std::nullopt},
        {"length bytes cut off", bytes({0x30, 0x82, 0x01}), 0, -1, std::nullopt},
        {"high tag number", bytes({0x1f, 0x01, 0x00}), 0, -1, std::nullopt},
        {"one byte", bytes({0x30}), 0, -1, std::nullopt},
        {"position past the end", bytes({0x30, 0x00}), 2, -1, std::nullopt},
        {"negative position", bytes({0x30, 0x00}), -1, -1, std::nullopt},
        {"limit past the buffer", bytes({0x30, 0x00}), 0, 100, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The limit is the end of the enclosing element. The same five bytes that parse with limit
        // 5 are refused with limit 4, because the element would end outside its parent.
        EXPECT_EQ(readDerElement(c.data, c.position, c.limit < 0 ? c.data.size() : c.limit), c.want);
    }
}

TEST(DerWalker, FindsTheKeyWithAndWithoutVersionAndRefusesLies) {
    const QByteArray v3 = dev::TlsIdentity::generate().certificate.toDer();
    const QByteArray v1 = versionOneCertificate();
    // Steps through the certificate into its to-be-signed part and returns the tag of the first
    // field there. The optionals are dereferenced unchecked, so it is for well-formed certificates
    // only.
    const auto firstOfTbs = [](const QByteArray& der) {
        const auto cert = readDerElement(der, 0, der.size());
        const auto tbs = readDerElement(der, cert->contentStart, cert->end);
        return readDerElement(der, tbs->contentStart, tbs->end)->tag;
    };
    // Without these two checks both samples could have the same layout, and one branch of the
    // walker would go untested.
    ASSERT_EQ(firstOfTbs(v3), 0xA0);  // explicit version
    ASSERT_EQ(firstOfTbs(v1), 0x02);  // straight to the serial number
    for (const QByteArray& der : {v3, v1}) {
        const QByteArray spki = opensslSpki(der);
        EXPECT_EQ(findSubjectPublicKeyInfo(der), spki);
        EXPECT_EQ(publicKeyPin(der), pinOfDigest(QCryptographicHash::hash(spki, QCryptographicHash::Sha256)));
    }

    // The outer length claims 4 GiB: refused, never read past the buffer.
    QByteArray lying = v3;
    // The replacement below swaps exactly three bytes, the 0x82 and its two length bytes, so the
    // certificate must use that form.
    ASSERT_EQ(quint8(lying[1]), 0x82);
    lying.replace(1, 3, bytes({0x84, 0xff, 0xff, 0xff, 0xff}));
    EXPECT_EQ(findSubjectPublicKeyInfo(lying), std::nullopt);
    // The to-be-signed part claims more than its parent holds.
    // The to-be-signed part claims 2 GiB inside a consistent outer element.
    const auto cert = readDerElement(v3, 0, v3.size());
    const auto tbs = readDerElement(v3, cert->contentStart, cert->end);
    // Runs from the first field of the to-be-signed part to the end of the certificate, without
    // the old header.
    const QByteArray rest = v3.mid(qsizetype(tbs->contentStart));
    // The 6 is the new inner header: tag 0x30, 0x84 and four length bytes. The sum has to fit the
    // two length bytes of the outer header.
    const qsizetype contentLength = 6 + rest.size();
    QByteArray inner = bytes({0x30, 0x82, int(contentLength >> 8), int(contentLength & 0xff), 0x30, 0x84, 0x7f, 0xff, 0xff, 0xff});
    inner += rest;
    // Shows that the outer element is readable, so the refusal that follows comes from the inner
    // length.
    ASSERT_TRUE(readDerElement(inner, 0, inner.size()));
    EXPECT_EQ(findSubjectPublicKeyInfo(inner), std::nullopt);
    EXPECT_EQ(findSubjectPublicKeyInfo(v3.left(v3.size() / 2)), std::nullopt);
    EXPECT_EQ(publicKeyPin(QByteArray()), std::nullopt);
    // Both sequences have consistent lengths, but the inner one holds a single byte, too little
    // for a tag and a length.
    EXPECT_EQ(publicKeyPin(bytes({0x30, 0x03, 0x30, 0x01, 0x00})), std::nullopt);
}

// ---- pinned connections --------------------------------------------------------------------------

class PinnedConnection : public test::ApiServerTest {
protected:
    // The certificate is read after the TLS server has started and is trusted before a test
    // connects. If the start fails, the base SetUp is skipped and client stays null, which
    // TearDown allows for.
    void SetUp() override {
        ASSERT_TRUE(tlsServer.start({0, true, QString()}));
        trust(tlsServer.tls().certificate);
        serverPin = *publicKeyPin(tlsServer.tls().certificate.toDer());
        test::ApiServerTest::SetUp();
    }
    // baseUrl ends with a slash, so the leading one of the path is dropped.
    QUrl tlsUrl(const QString& path) const { return QUrl(tlsServer.baseUrl() + path.mid(1)); }
    // Shares the fixture's token store, so tokens put there by seedTokens are available to this
    // client as well.
    std::shared_ptr<ApiClient> pinnedClient(const CertificatePins& pins) {
        const QUrl base(tlsServer.baseUrl());
        return ApiClient::create([base] { return base; }, true, tokens, [] {}, createPinnedAdapter(pins));
    }

    dev::DevServer tlsServer;
    QString serverPin;
};

TEST_F(PinnedConnection, MatchingPinPassesAndOthersAreRefusedBeforeAnythingIsSent) {
    seedTokens();
    // One matching pin in the list is enough; kPinA matches nothing on this server.
    const auto good = pinnedClient(parseCertificatePins(kPinA + QStringLiteral(" sha256/") + serverPin, QString()));
    EXPECT_EQ(test::await(good->get(QStringLiteral("/api/health"))), (Json{{"ok", true}}));
    EXPECT_EQ(tlsServer.requestCount(QStringLiteral("/api/health")), 1);

    const auto wrong = pinnedClient(parseCertificatePins(kPinA, QString()));
    // Removes the request of the successful call, so that an empty list afterwards speaks for the
    // refused one alone.
    tlsServer.clearRequests();
    const ApiError e = apiErrorOf(wrong->post(QStringLiteral("/api/health"), Json{{"secret", "body"}}));
    EXPECT_EQ(e.message(), TlsInterceptedError().message());
    EXPECT_EQ(e.code(), QStringLiteral("network"));
    EXPECT_TRUE(tlsServer.requests().empty());  // neither the token nor the body reached it
    good->close();
    wrong->close();

    // Repeats the mismatch without ApiClient, which replaces the precise reason with its general
    // message.
    auto http = createPinnedHttpClient(parseCertificatePins(kPinA, QString()));
    HttpRequest r;
    r.url = tlsUrl(QStringLiteral("/api/health"));
    EXPECT_EQ(pinRefusal(http->fetch(r, {}, nullptr)), kPinMismatchMessage);

    // A malformed entry blocks every connection, even with the right pin beside it.
    auto malformed = createPinnedHttpClient(parseCertificatePins(serverPin + QStringLiteral(",") + kPinB.left(43), QString()));
    EXPECT_EQ(pinRefusal(malformed->fetch(r, {}, nullptr)), kPinMalformedMessage);
    EXPECT_TRUE(tlsServer.requests().empty());
}

// A matching pin does not help on an unencrypted or proxied connection. The first is refused
// before the server sees a request, the second by calling the target check directly with a proxy
// host, so no proxy is needed.
TEST_F(PinnedConnection, OnlyHttpsAndOnlyDirect) {
    const CertificatePins pins = parseCertificatePins(serverPin, QString());
    auto http = createPinnedHttpClient(pins);
    HttpRequest plain;
    plain.url = QUrl(server.baseUrl() + QStringLiteral("api/health"));
    EXPECT_EQ(pinRefusal(http->fetch(plain, {}, nullptr)), kPinNotDirectMessage);
    EXPECT_TRUE(server.requests().empty());
    try {
        checkPinnedTarget(pins, tlsUrl(QStringLiteral("/api/health")), QStringLiteral("proxy.corp"));
        ADD_FAILURE() << "a proxy host must be refused";
    } catch (const TlsPinException& e) {
        EXPECT_EQ(e.toString(), QStringLiteral("TlsPinException(https가 아니거나 프록시를 거치는 연결)"));
    }
    // No key can be found in an empty certificate, and that counts as a refusal, not as nothing to
    // compare.
    EXPECT_THROW(checkPinnedCertificate(pins, QByteArray()), TlsPinException);

}
