#pragma once

// The user's messages on their way to the server: a "sending" row first, so the message shows
// at once, then the POST, the server's copy stored over it; retries after 2, 5 and 10 s when the
// server could not be reached or failed, "failed" when it refused the message. One send per
// client id at a time, whichever path asks (first send, retry, resend, reconnection).

#include <QString>
#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/chat_records.h"
#include "core/api_facade.h"
#include "core/async.h"
#include "core/clock.h"

namespace kesto {

class ChatDatabase;
class SqlConnection;

// Random version 4 UUIDs as 36 lower-case characters.
QString newClientId();

class MessageOutbox : public std::enable_shared_from_this<MessageOutbox> {
public:
    static constexpr std::array<std::chrono::milliseconds, 3> kRetryDelays{std::chrono::seconds(2), std::chrono::seconds(5),
                                                                           std::chrono::seconds(10)};
    static constexpr int kFileDays = 30;
    using IdGenerator = std::function<QString()>;

    MessageOutbox(std::shared_ptr<ChatApi> api, std::shared_ptr<ChatDatabase> database, QString myUserId,
                  std::shared_ptr<Clock> clock = systemClock(), IdGenerator idGenerator = newClientId);

    // Writes the "sending" row, then sends it once (retries follow by themselves). A failure
    // to write the row reaches the caller and nothing is posted.
    QCoro::Task<void> sendText(QString roomId, QString body, std::vector<QString> mentions = {},
                               std::optional<QString> replyToId = std::nullopt);
    // sendText's first half: writes the "sending" row and gives its client id, for callers that
    // must know whether the row was stored before the send goes on (sendOnce with attempt 0).
    QCoro::Task<QString> queueText(QString roomId, QString body, std::vector<QString> mentions = {},
                                   std::optional<QString> replyToId = std::nullopt);
    // A finished upload's message; a client id that already has a row is posted without a
    // second row (an upload resumed after it had completed).
    QCoro::Task<void> sendFile(QString roomId, QString fileId, QString kind, QString clientId);
    // The file an upload's message carries until the server's copy arrives (on the worker).
    static ChatFile fileFromUpload(SqlConnection& c, const QString& fileId, const QDateTime& now);
    // Joins the send of that client id in flight, or starts one.
    QCoro::Task<void> sendOnce(QString clientId, int attempt);
    // "다시 보내기": a failed or waiting row goes out again from its first attempt.
    QCoro::Task<void> resend(QString clientId);
    // Sends every row still "sending" again, oldest first; waits for all of them and raises
    // the first failure.
    QCoro::Task<void> resendPending();
    // No more retries: every retry timer is cancelled. Sends in flight run to their end.
    void dispose();
    bool disposed() const { return disposed_; }

    std::size_t retriesWaiting() const { return retryTimers_.size(); }
    std::size_t inFlight() const { return inFlight_.size(); }
    // Sends that were tries after the first (retry timers), since the start.
    int retriesStarted() const { return retriesStarted_; }

private:
    struct Delivery {
        bool done = false;
        std::exception_ptr error;
        Wakeup wake;
    };
    // Reads the row and posts it; only through a registered delivery.
    QCoro::Task<void> deliver(QString clientId, int attempt);
    // The delivery of `clientId` already in flight, or a new one entered in the table.
    std::shared_ptr<Delivery> startDelivery(const QString& clientId, int attempt);
    static QCoro::Task<void> track(std::shared_ptr<MessageOutbox> self, QString clientId, int attempt,
                                   std::shared_ptr<Delivery> delivery);
    static QCoro::Task<void> finished(std::shared_ptr<Delivery> delivery);
    void scheduleRetry(const QString& clientId, int attempt);

    std::shared_ptr<ChatApi> api_;
    std::shared_ptr<ChatDatabase> database_;
    QString myUserId_;
    std::shared_ptr<Clock> clock_;
    IdGenerator idGenerator_;
    std::map<QString, std::shared_ptr<Delivery>> inFlight_;
    std::map<QString, TimerHandle> retryTimers_;
    bool disposed_ = false;
    int retriesStarted_ = 0;
};

}  // namespace kesto
