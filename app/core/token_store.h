#pragma once

#include <QCoroTask>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include "core/async.h"
#include "secure_storage/secure_store.h"

namespace kesto {

// The signed-in user's two tokens, opaque to the client.
struct TokenPair {
    QString accessToken;
    QString refreshToken;
    bool operator==(const TokenPair&) const = default;
};

// The tokens in the secure key store. Writes and deletions run one at a time; the generation
// counter makes work started for older tokens (a refresh, an invalidation) a no-op.
class TokenStore {
public:
    static inline const QString kAccessTokenKey = QStringLiteral("accessToken");
    static inline const QString kRefreshTokenKey = QStringLiteral("refreshToken");

    explicit TokenStore(std::shared_ptr<SecureStore> store);
    TokenStore(const TokenStore&) = delete;
    TokenStore& operator=(const TokenStore&) = delete;

    std::uint64_t generation() const { return generation_; }

    // Both entries, or none when either is missing. Takes no lock.
    QCoro::Task<std::optional<TokenPair>> readTokens();
    // Only inside an exclusive operation.
    QCoro::Task<void> writeTokens(TokenPair pair);
    QCoro::Task<void> deleteTokens();

    // Runs `operation` once no other exclusive operation of this store is pending; the lock is
    // released whether it succeeds or fails.
    template <class F>
    auto runExclusive(F operation) -> decltype(operation()) {
        auto guard = co_await lock_.acquire();
        co_return co_await operation();
    }

    // Sign-in: a new generation at once, then the write.
    QCoro::Task<void> saveTokens(TokenPair pair);
    // Refresh: writes only while `generation` is still current; true when written.
    QCoro::Task<bool> storeIfCurrent(std::uint64_t generation, TokenPair pair);
    // Refused refresh or session: when `generation` is current, a new generation at once and
    // the tokens deleted; false (nothing changed) for an older generation.
    QCoro::Task<bool> invalidate(std::uint64_t generation);
    // Sign-out: a new generation at once, then the deletion.
    QCoro::Task<void> clear();

private:
    std::uint64_t generation_ = 0;
    AsyncLock lock_;
    std::shared_ptr<SecureStore> store_;
};

}  // namespace kesto
