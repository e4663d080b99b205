#pragma once

#include <QString>
#include <stdexcept>

#include "core/json.h"

namespace kesto {

// The failure of every server call. Status 0 with code "network": the server was unreachable.
class ApiError : public std::runtime_error {
public:
    ApiError(int status, QString code, QString message, Json details = Json::object())
        : std::runtime_error(message.toStdString()), status_(status), code_(std::move(code)),
          message_(std::move(message)), details_(std::move(details)) {}

    int status() const { return status_; }
    const QString& code() const { return code_; }
    const QString& message() const { return message_; }
    const Json& details() const { return details_; }

    static QString defaultCode() { return QStringLiteral("unknown"); }
    static QString defaultMessage() { return QStringLiteral("알 수 없는 오류가 발생했습니다"); }

private:
    int status_;
    QString code_;
    QString message_;
    Json details_;
};

// A release build was given an address that is not https.
inline ApiError InsecureServerError() {
    return ApiError(0, QStringLiteral("insecure_server"), QStringLiteral("릴리스 앱은 https:// 서버 주소만 쓸 수 있습니다"));
}

}  // namespace kesto
