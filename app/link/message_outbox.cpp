/*
 * Turns a text or an uploaded file into a stored row and carries that row to the server. sendText
 * and sendFile write the row and then wait in sendOnce, which runs through startDelivery, track
 * and deliver. inFlight_ holds the running sends by client id, so a second caller waits for the
 * same result, while retryTimers_ holds the ones waiting for their next try. The status in the
 * database decides whether anything is posted: the row must exist and be "sending" before deliver
 * reads it.
 */
#include "link/message_outbox.h"

#include <QUuid>

#include "link/chat_api_calls.h"
#include "core/api_error.h"
#include "core/json.h"
#include "store/chat_database.h"
#include "store/message_store.h"
#include "store/sql_database.h"

namespace kesto {

QString newClientId() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(); }

// A null clock or an empty generator passed explicitly falls back to the same defaults as the
// header's default arguments.
MessageOutbox::MessageOutbox(std::shared_ptr<ChatApi> api, std::shared_ptr<ChatDatabase> database, QString myUserId,
                             std::shared_ptr<Clock> clock, IdGenerator idGenerator)
    : api_(std::move(api)), database_(std::move(database)), myUserId_(std::move(myUserId)),
      clock_(clock ? std::move(clock) : systemClock()), idGenerator_(idGenerator ? std::move(idGenerator) : newClientId) {}

QCoro::Task<void> MessageOutbox::sendText(QString roomId, QString body, std::vector<QString> mentions,
                                          std::optional<QString> replyToId) {
    // Keeps the outbox alive across the waits below, even if the caller lets go of it.
    auto self = shared_from_this();
    const QString clientId = co_await queueText(std::move(roomId), std::move(body), std::move(mentions), std::move(replyToId));
    co_await sendOnce(clientId, 0);
}

QCoro::Task<QString> MessageOutbox::queueText(QString roomId, QString body, std::vector<QString> mentions,
                                              std::optional<QString> replyToId) {
    auto self = shared_from_this();
    PendingMessage pending;
    pending.clientId = idGenerator_();
    pending.createdAt = clock_->now();
    pending.kind = QStringLiteral("text");
    pending.roomId = std::move(roomId);
    pending.senderId = myUserId_;
    pending.body = std::move(body);
    pending.replyToId = std::move(replyToId);
    pending.mentions = std::move(mentions);
    // Copied out first: pending is moved into the insert, and the id is still needed as the
    // result.
    QString clientId = pending.clientId;
    co_await MessageStore::insertPending(*database_, std::move(pending));
    co_return clientId;
}

ChatFile MessageOutbox::fileFromUpload(SqlConnection& c, const QString& fileId, const QDateTime& now) {
    const std::vector<UploadRow> rows =
        readRows<UploadRow>(c.select(QStringLiteral("SELECT * FROM uploads WHERE file_id = ? LIMIT 1"), {fileId}));
    ChatFile file;
    file.id = fileId;
    file.mime = QStringLiteral("application/octet-stream");
    // Without an upload row the name and size keep ChatFile's defaults and the type stays the
    // general binary one.
    if (!rows.empty()) {
        file.name = rows.front().name;
        file.size = rows.front().size;
        if (!rows.front().mime.isEmpty()) file.mime = rows.front().mime;
    }
    file.hasThumbnail = false;
    // Counted in UTC from the given time: 1 March 12:00 gives 31 March 12:00.
    file.expiresAt = now.toUTC().addDays(kFileDays);
    file.expired = false;
    return file;
}

QCoro::Task<void> MessageOutbox::sendFile(QString roomId, QString fileId, QString kind, QString clientId) {
    auto self = shared_from_this();
    // The look-up and the row in one transaction: two completions of one upload write one row.
    auto write = [roomId, fileId, kind, clientId, me = myUserId_, now = clock_->now()](SqlConnection& c) {
        // An existing row is left as it is, whatever its status; the sendOnce below posts it only
        // if it is still "sending".
        if (MessageStore::findByClientId(c, clientId)) return;
        PendingMessage pending;
        pending.clientId = clientId;
        pending.createdAt = now;
        pending.kind = kind;
        pending.roomId = roomId;
        pending.senderId = me;
        pending.file = fileFromUpload(c, fileId, now);
        MessageStore::insertPending(c, pending);
    };
    co_await database_->transaction(std::move(write));
    co_await sendOnce(clientId, 0);
}

QCoro::Task<void> MessageOutbox::deliver(QString clientId, int attempt) {
    auto self = shared_from_this();
    ChatDatabase& db = *database_;
    const std::optional<MessageRow> found = co_await MessageStore::findByClientId(db, clientId);
    // A row that is gone, already sent or marked failed ends the send here without a post.
    if (!found || found->status != QLatin1String("sending")) co_return;
    const MessageRow& row = *found;

    const ChatMessage message = row.toChatMessage();
    MessagePost post{row.clientId, row.kind, row.body, std::nullopt, row.replyToId, message.mentions};
    if (message.file) post.fileId = message.file->id;

    std::optional<ChatMessage> stored;
    bool refused = false;
    try {
        stored = co_await api_->postMessage(row.roomId, std::move(post));
    } catch (const ApiError& e) {
        // The row stays "sending" on these failures. Attempts 0, 1 and 2 wait 2, 5 and 10 s;
        // attempt 3 sets no timer, so after four posts the row waits for resend or resendPending.
        if (e.isNetwork() || e.status() >= 500) {
            // A 401 matches neither branch: the row stays "sending" without a timer and is not
            // marked failed.
            if (!disposed_ && attempt < int(kRetryDelays.size())) scheduleRetry(clientId, attempt);
        } else if (e.status() != 401) {
            // Only noted here, because co_await is not allowed inside a catch handler; the write
            // follows below.
            refused = true;
        }
    }
    if (stored) {
        std::vector<ChatMessage> answer{*stored};
        co_await MessageStore::saveServerMessages(db, std::move(answer));
    } else if (refused) {
        // Only a row still waiting: the server's copy may have come by the link meanwhile.
        auto fail = [clientId](SqlConnection& c) {
            const auto current = MessageStore::findByClientId(c, clientId);
            if (current && current->status == QLatin1String("sending"))
                MessageStore::setStatusByClientId(c, clientId, QStringLiteral("failed"));
        };
        co_await db.transaction(std::move(fail));
    }
}

void MessageOutbox::scheduleRetry(const QString& clientId, int attempt) {
    // Weak, so a waiting timer does not keep the outbox alive.
    std::weak_ptr<MessageOutbox> weak = weak_from_this();
    retryTimers_[clientId] = clock_->startTimer(kRetryDelays[std::size_t(attempt)], [weak, clientId, attempt] {
        auto self = weak.lock();
        if (!self) return;
        self->retryTimers_.erase(clientId);
        if (self->disposed_) return;
        ++self->retriesStarted_;
        self->startDelivery(clientId, attempt + 1);  // its failure is not anybody's to hear
    });
}

std::shared_ptr<MessageOutbox::Delivery> MessageOutbox::startDelivery(const QString& clientId, int attempt) {
    // A caller that joins gets the running send with that send's own attempt number; its own
    // argument is not used.
    if (auto it = inFlight_.find(clientId); it != inFlight_.end()) return it->second;
    auto delivery = std::make_shared<Delivery>();
    // Entered before track starts, since the coroutine runs at once and removes this entry when it
    // ends.
    inFlight_[clientId] = delivery;
    track(shared_from_this(), clientId, attempt, delivery);
    return delivery;
}

// Owns the send from start to end and lets no exception out: an error is kept in the delivery for
// whoever waits in finished.
QCoro::Task<void> MessageOutbox::track(std::shared_ptr<MessageOutbox> self, QString clientId, int attempt,
                                       std::shared_ptr<Delivery> delivery) {
    try {
        co_await self->deliver(clientId, attempt);
    } catch (...) {
        delivery->error = std::current_exception();
    }
    // The entry goes before the waiters are woken, so one that asks again starts a new send
    // instead of joining the finished one.
    if (auto it = self->inFlight_.find(clientId); it != self->inFlight_.end() && it->second == delivery)
        self->inFlight_.erase(it);
    delivery->done = true;
    delivery->wake.fire();
}

// Returns at once for a delivery already done. Several callers may wait on one delivery, and each
// gets the same exception.
QCoro::Task<void> MessageOutbox::finished(std::shared_ptr<Delivery> delivery) {
    while (!delivery->done) co_await delivery->wake.wait();
    if (delivery->error) std::rethrow_exception(delivery->error);
}

QCoro::Task<void> MessageOutbox::sendOnce(QString clientId, int attempt) {
    auto self = shared_from_this();
    co_await finished(startDelivery(clientId, attempt));
}

QCoro::Task<void> MessageOutbox::resend(QString clientId) {
    auto self = shared_from_this();
    const std::optional<MessageRow> row = co_await MessageStore::findByClientId(*database_, clientId);
    if (!row || row->status == QLatin1String("sent")) co_return;
    // The waiting retry is cancelled, or it would post the row again later on its own.
    retryTimers_.erase(clientId);
    // Must come before sendOnce, because deliver passes over a row marked "failed".
    if (row->status != QLatin1String("sending"))
        co_await MessageStore::setStatusByClientId(*database_, clientId, QStringLiteral("sending"));
    co_await sendOnce(clientId, 0);
}

QCoro::Task<void> MessageOutbox::resendPending() {
    auto self = shared_from_this();
    const std::vector<MessageRow> rows = co_await MessageStore::pendingRows(*database_);
    // Holds the deliveries themselves, as a finished one has already left inFlight_. All are
    // started before the first is waited for.
    std::vector<std::shared_ptr<Delivery>> kept;
    for (const MessageRow& row : rows) {
        retryTimers_.erase(row.clientId);
        kept.push_back(startDelivery(row.clientId, 0));
    }
    std::exception_ptr first;
    for (const auto& d : kept) {
        try {
            co_await finished(d);
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

void MessageOutbox::dispose() {
    // The flag is needed besides clearing the timers: a send still in flight may fail later, and
    // deliver checks it before setting a new one.
    disposed_ = true;
    retryTimers_.clear();
}

}  // namespace kesto
