#include "dev_server.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QSslServer>
#include <QTcpServer>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

namespace kesto::dev {

namespace {

QByteArray bioText(BIO* bio) {
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    return QByteArray(data, int(n));
}

}  // namespace

TlsIdentity TlsIdentity::generate(int days) {
    EVP_PKEY* pkey = EVP_EC_gen("P-256");
    X509* x = X509_new();
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), long(QDateTime::currentSecsSinceEpoch() & 0x7fffffff));
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), long(days) * 24 * 3600);
    X509_set_pubkey(x, pkey);
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
    X509_set_issuer_name(x, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
    if (X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1")) {
        X509_add_ext(x, ext, -1);
        X509_EXTENSION_free(ext);
    }
    X509_sign(x, pkey, EVP_sha256());
    BIO* cb = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(cb, x);
    BIO* kb = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(kb, pkey, nullptr, nullptr, 0, nullptr, nullptr);
    TlsIdentity id{QSslCertificate(bioText(cb)), QSslKey(bioText(kb), QSsl::Ec)};
    BIO_free(cb);
    BIO_free(kb);
    X509_free(x);
    EVP_PKEY_free(pkey);
    return id;
}

DevServer::DevServer(QObject* parent) : QObject(parent) {}

DevServer::~DevServer() {
    for (QWebSocket* s : sockets_) s->abort();
}

QHttpServerResponse DevServer::error(QHttpServerResponse::StatusCode status, const QString& code, const QString& message,
                                     QJsonObject extra) {
    extra.insert(QStringLiteral("error"), code);
    extra.insert(QStringLiteral("message"), message);
    return QHttpServerResponse(extra, status);
}

QString DevServer::baseUrl() const {
    return QStringLiteral("%1://127.0.0.1:%2/").arg(tlsOn_ ? QStringLiteral("https") : QStringLiteral("http")).arg(port_);
}

bool DevServer::start(const Options& options) {
    data_ = options.dataFile.isEmpty() ? DemoData::builtIn() : DemoData::load(options.dataFile);
    addRoutes();
    tlsOn_ = options.tls;
    if (tlsOn_) {
        tls_ = TlsIdentity::generate();
        http_.sslSetup(tls_.certificate, tls_.key);
    }
    port_ = http_.listen(QHostAddress::LocalHost, options.port);
    return port_ != 0;
}

void DevServer::addRoutes() {
    http_.route(QStringLiteral("/api/health"), QHttpServerRequest::Method::Get, [] {
        return QHttpServerResponse(QJsonObject{{QStringLiteral("ok"), true}});
    });
    // Qt 6.4 upgrades a websocket only when a route also handles the path.
    http_.route(QStringLiteral("/ws"), [](const QHttpServerRequest&, QHttpServerResponder&&) {});
    connect(&http_, &QAbstractHttpServer::newWebSocketConnection, this, &DevServer::acceptSockets);
    http_.afterRequest([](QHttpServerResponse&& r) {
        r.setHeader("Cache-Control", "no-store");
        return std::move(r);
    });
}

void DevServer::acceptSockets() {
    while (http_.hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> ws = http_.nextPendingWebSocketConnection();
        if (!ws) break;
        QWebSocket* raw = ws.release();
        raw->setParent(this);
        sockets_.push_back(raw);
        connect(raw, &QWebSocket::disconnected, this, [this, raw] {
            std::erase(sockets_, raw);
            raw->deleteLater();
        });
        emit socketConnected(raw);
    }
}

}  // namespace kesto::dev
