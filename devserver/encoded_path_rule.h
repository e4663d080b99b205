#pragma once

// A route rule matched on the request's encoded path, so that an id holding "/" (sent as
// "%2F") stays one segment: `kPath` picks the requests, the handler decodes the captures.

#include <QHttpServerRequest>
#include <QHttpServerRouterRule>
#include <QRegularExpression>

namespace kesto::dev {

template <const QRegularExpression& kPath>
class EncodedPathRule : public QHttpServerRouterRule {
public:
    EncodedPathRule(const QString& pattern, RouterHandler handler) : QHttpServerRouterRule(pattern, std::move(handler)) {}
    EncodedPathRule(const QString& pattern, QHttpServerRequest::Methods methods, RouterHandler handler)
        : QHttpServerRouterRule(pattern, methods, std::move(handler)) {}

protected:
    bool matches(const QHttpServerRequest& request, QRegularExpressionMatch* match) const override {
        if (!kPath.match(request.url().path(QUrl::FullyEncoded)).hasMatch()) return false;
        return QHttpServerRouterRule::matches(request, match);
    }
};

// The decoded capture `n` of `kPath` on the request's encoded path.
inline QString encodedPathPart(const QRegularExpression& path, const QHttpServerRequest& request, int n) {
    const auto match = path.match(request.url().path(QUrl::FullyEncoded));
    return QUrl::fromPercentEncoding(match.captured(n).toLatin1());
}

}  // namespace kesto::dev
