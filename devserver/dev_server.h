#pragma once

// The fake company server: REST under "/api/", the websocket at "/ws" on the same port,
// plain HTTP or HTTPS with a certificate made at start, state seeded from a demo data file.

#include <QHttpServer>
#include <QHttpServerResponse>
#include <QJsonObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QWebSocket>
#include <memory>
#include <vector>

#include "demo_data.h"

namespace kesto::dev {

struct TlsIdentity {
    QSslCertificate certificate;
    QSslKey key;
    // A fresh EC P-256 certificate for localhost and 127.0.0.1, valid for `days`.
    static TlsIdentity generate(int days = 2);
};

class DevServer : public QObject {
    Q_OBJECT
public:
    struct Options {
        quint16 port = 0;  // 0: a free loopback port
        bool tls = false;
        QString dataFile;  // empty: the built-in demo data
    };

    explicit DevServer(QObject* parent = nullptr);
    ~DevServer() override;

    bool start(const Options& options);
    quint16 port() const { return port_; }
    QString baseUrl() const;  // "http://127.0.0.1:<port>/" (https with TLS)
    const TlsIdentity& tls() const { return tls_; }
    DemoData& data() { return data_; }
    QHttpServer& http() { return http_; }
    std::size_t socketCount() const { return sockets_.size(); }

    // The `{error, message, ...}` body every failure carries.
    static QHttpServerResponse error(QHttpServerResponse::StatusCode status, const QString& code, const QString& message,
                                     QJsonObject extra = {});

signals:
    void socketConnected(QWebSocket* socket);

private:
    void addRoutes();
    void acceptSockets();

    QHttpServer http_;
    quint16 port_ = 0;
    bool tlsOn_ = false;
    TlsIdentity tls_;
    DemoData data_;
    std::vector<QWebSocket*> sockets_;
};

}  // namespace kesto::dev
