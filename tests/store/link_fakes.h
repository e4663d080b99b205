/*
 * Replaces the network below the realtime link and the API client, so a test decides when and how
 * the other side answers. The client calls the function from FakeConnector::connector() and gets a
 * FakeChannel, which records what the client sends and closes. The test answers through the
 * channel's server calls, which run the client's listener directly. ScriptedAdapter does the same
 * for HTTP and is independent of the channels. The token helpers at the end supply access tokens
 * with a chosen payload.
 */
#pragma once

// Fakes for the realtime link: a clock moved by hand, websocket channels the test speaks
// through, a connector that hands them out, and an HTTP adapter answering from a function.

#include <QByteArray>
#include <QCoroTimer>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <deque>
#include <functional>
#include <map>
#include <memory>

#include "core/api_client.h"
#include "core/async.h"
#include "link/web_socket.h"
#include "core/clock.h"
#include "support/coro_test.h"
#include "support/manual_clock.h"

namespace kesto::test {

// A websocket the test plays the server of.
class FakeChannel : public WebSocketChannel {
public:
    // Address and headers are filled in by FakeConnector when it creates the channel.
    QUrl address;
    WebSocketHeaders headers;
    std::vector<QString> sent;
    // An empty entry is a close without a code.
    std::vector<std::optional<int>> closes;  // codes of the client's close calls
    // While set, sendText throws and the text is not recorded in sent.
    bool failSend = false;

    // Holds one listener: a second call replaces the first. The returned subscription clears the
    // slot through a plain pointer, so the channel must outlive it.
    Subscription listen(Listener l) override {
        listener_ = std::move(l);
        ++listens;
        return Subscription([this] { listener_ = Listener{}; });
    }
    void sendText(const QString& text) override {
        if (failSend) throw std::runtime_error("send failed");
        sent.push_back(text);
    }
    // Only records the call. It neither sets the close code nor tells the listener; a test that
    // wants the connection to end calls serverEnd().
    QCoro::Task<void> close(std::optional<int> code) override {
        closes.push_back(code);
        co_return;
    }
    std::optional<int> closeCode() const override { return code_; }

    void serverText(const QString& text) {
        if (listener_.text) listener_.text(text);
    }
    // With withData false the data key is missing altogether, while the default sends an empty
    // object: type "a" gives {"data":{},"type":"a"} or just {"type":"a"}.
    void serverJson(const QString& type, const QJsonObject& data = {}, bool withData = true) {
        QJsonObject frame{{QStringLiteral("type"), type}};
        if (withData) frame.insert(QStringLiteral("data"), data);
        serverText(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
    }
    void serverBinary(const QByteArray& bytes) {
        if (listener_.binary) listener_.binary(bytes);
    }
    void serverEnd(std::optional<int> code) {
        // Stored before the listener is told, so that closeCode() already answers correctly inside
        // the ended callback.
        code_ = code;
        if (listener_.ended) listener_.ended();
    }
    bool listened() const { return bool(listener_.text); }
    // Returns the complete texts in sending order. Text that is not a JSON object counts as having
    // an empty type.
    std::vector<QString> sentOfType(const QString& type) const {
        std::vector<QString> out;
        for (const QString& s : sent)
            if (QJsonDocument::fromJson(s.toUtf8()).object().value(QStringLiteral("type")).toString() == type) out.push_back(s);
        return out;
    }
    // Counts the listen calls and is not lowered when a subscription ends; listened() tells the
    // present state.
    int listens = 0;

private:
    Listener listener_;
    std::optional<int> code_;
};

// Hands out channels: at once, or when the test lets a waiting attempt through.
class FakeConnector {
public:
    // Takes precedence over failAll: a held attempt ends as release() or fail() decides.
    bool holdAttempts = false;  // attempts wait for release() or fail()
    bool failAll = false;
    std::vector<std::shared_ptr<FakeChannel>> channels;
    // Counts attempts as they start, so waiting and failed ones are included, while channels holds
    // only the successful ones.
    int attempts = 0;

    std::function<QCoro::Task<std::shared_ptr<WebSocketChannel>>(QUrl, WebSocketHeaders)> connector() {
        return [this](QUrl address, WebSocketHeaders headers) { return connect(address, headers); };
    }
    // Lets the oldest waiting attempt through, one for each call; with none waiting, nothing
    // happens.
    void release() { resolve(false); }
    void fail() { resolve(true); }
    std::size_t waiting() const { return pending_.size(); }
    std::shared_ptr<FakeChannel> last() const { return channels.empty() ? nullptr : channels.back(); }

private:
    struct Pending {
        bool done = false;
        bool failed = false;
        Wakeup wake;
    };
    QCoro::Task<std::shared_ptr<WebSocketChannel>> connect(QUrl address, WebSocketHeaders headers) {
        ++attempts;
        if (holdAttempts) {
            // Shared between the queue and the waiting coroutine, since resolve() takes the entry
            // off the queue before the coroutine has read the outcome.
            auto p = std::make_shared<Pending>();
            pending_.push_back(p);
            while (!p->done) co_await p->wake.wait();
            if (p->failed) throw std::runtime_error("connection refused");
        } else if (failAll) {
            throw std::runtime_error("connection refused");
        }
        auto channel = std::make_shared<FakeChannel>();
        channel->address = address;
        channel->headers = headers;
        channels.push_back(channel);
        std::shared_ptr<WebSocketChannel> out = channel;
        co_return out;
    }
    void resolve(bool failed) {
        if (pending_.empty()) return;
        auto p = pending_.front();
        pending_.pop_front();
        // The outcome is written before fire(), because the attempt reads both flags once it is
        // woken.
        p->done = true;
        p->failed = failed;
        p->wake.fire();
    }
    std::deque<std::shared_ptr<Pending>> pending_;
};

// Answers every request from a function and keeps them all.
class ScriptedAdapter : public HttpAdapter {
public:
    // When unset, each request is answered with status 200 and an empty JSON object.
    std::function<HttpResponse(const HttpRequest&)> answer;
    std::vector<HttpRequest> requests;
    // A hand-moved clock does not shorten this wait. The in-flight counters below change only when
    // the delay is above zero.
    std::chrono::milliseconds delay{0};  // real time each answer takes
    int inFlight = 0;
    int mostInFlight = 0;

    QCoro::Task<HttpResponse> fetch(HttpRequest request, HttpOptions, std::shared_ptr<CancelHandle> cancel) override {
        // Recorded before anything can fail, so cancelled and unreachable requests are counted
        // too.
        requests.push_back(request);
        if (delay.count() > 0) {
            mostInFlight = std::max(mostInFlight, ++inFlight);
            co_await QCoro::sleepFor(delay);
            --inFlight;
        }
        // Looked at after the delay, so a close or cancel during the wait still turns the answer
        // into an error.
        if (closed_ || (cancel && cancel->isCancelled()))
            throw HttpTransportError(HttpTransportError::Kind::cancelled, QStringLiteral("closed"));
        HttpResponse r = answer ? answer(request) : json(200, "{}");
        if (r.status < 0) throw HttpTransportError(HttpTransportError::Kind::connect, QStringLiteral("unreachable"));
        co_return r;
    }
    void close(bool) override { closed_ = true; }
    // Compares the path alone; requests that differ only in their query count together.
    int count(const QString& path) const {
        int n = 0;
        for (const auto& r : requests) n += r.url.path() == path ? 1 : 0;
        return n;
    }

    static HttpResponse json(int status, const QByteArray& body) {
        HttpResponse r;
        r.status = status;
        r.body = body;
        r.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
        return r;
    }
    static HttpResponse unreachable() {
        HttpResponse r;
        // A negative status is a marker for fetch(), which throws a connect error instead of
        // returning the response.
        r.status = -1;
        return r;
    }

private:
    bool closed_ = false;
};

// An access token shaped as a JWT with the given payload text.
inline QString jwtWithPayload(const QByteArray& payload) {
    const auto enc = [](const QByteArray& b) { return b.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals); };
    // The last part is just an encoded word, not a computed signature, so the token suits code
    // that reads only the payload.
    return QString::fromLatin1(enc(R"({"alg":"HS256","typ":"JWT"})") + '.' + enc(payload) + '.' + enc("signature"));
}
// An exp of 100 gives the payload {"sub":"u001","exp":100}; the subject is fixed.
inline QString jwtExpiringAt(std::int64_t exp) { return jwtWithPayload(QByteArray(R"({"sub":"u001","exp":)") + QByteArray::number(exp) + '}'); }

}  // namespace kesto::test
