#pragma once

#include <QString>
#include <stdexcept>

#include "core/json.h"

namespace kesto {

// The failure of every server call. Status 0 with code "network": the server was unreachable.
// what() is the text form "ApiError(status, code, message)" for logs; the message is for the user.
class ApiError : public std::runtime_error {
public:
    ApiError(int status, QString code, QString message, Json details = Json::object())
        : std::runtime_error(textForm(status, code, message).toStdString()), status_(status), code_(std::move(code)),
          message_(std::move(message)), details_(std::move(details)) {}

    int status() const { return status_; }
    const QString& code() const { return code_; }
    const QString& message() const { return message_; }
    // The rest of the error body: every key but `error` and `message`.
    const Json& details() const { return details_; }
    QString toString() const { return textForm(status_, code_, message_); }

    static QString defaultCode() { return QStringLiteral("unknown"); }
    static QString defaultMessage() { return QStringLiteral("알 수 없는 오류가 발생했습니다"); }
    static QString networkCode() { return QStringLiteral("network"); }
    static QString networkMessage() { return QStringLiteral("서버에 연결할 수 없습니다"); }

    // No usable answer: unreachable, timed out, cancelled, closed client, undecodable reply.
    static ApiError network(int status = 0) { return ApiError(status, networkCode(), networkMessage()); }
    bool isNetwork() const { return code_ == networkCode(); }

private:
    static QString textForm(int status, const QString& code, const QString& message) {
        return QStringLiteral("ApiError(%1, %2, %3)").arg(status).arg(code, message);
    }

    int status_;
    QString code_;
    QString message_;
    Json details_;
};

// A release build was given an address that is not https; nothing is sent.
class InsecureServerError : public ApiError {
public:
    InsecureServerError()
        : ApiError(0, QStringLiteral("insecure_server"), QStringLiteral("릴리스 앱은 https:// 서버 주소만 쓸 수 있습니다")) {}
};

// A pinned connection met a key outside the pins: most likely an intercepting proxy.
class TlsInterceptedError : public ApiError {
public:
    TlsInterceptedError()
        : ApiError(0, networkCode(),
                   QStringLiteral("보안 연결을 확인할 수 없습니다. 회사 네트워크의 보안 장비 때문일 수 있습니다. 관리자에게 알려 주세요")) {}
};

}  // namespace kesto
