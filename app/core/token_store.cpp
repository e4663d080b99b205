/*
 * Reads, writes and deletes the token pair as two separate store entries. Sign-in, sign-out and
 * invalidation raise the generation before they wait for the lock, so a refresh already queued
 * sees the change when its turn comes and skips its write.
 */
#include "core/token_store.h"

namespace kesto {

TokenStore::TokenStore(std::shared_ptr<SecureStore> store) : store_(std::move(store)) {}

QCoro::Task<std::optional<TokenPair>> TokenStore::readTokens() {
    // The local copy lives in the coroutine frame and keeps the store object alive across both
    // awaits, even if the TokenStore goes in between.
    auto store = store_;
    std::optional<QString> access = co_await store->read(kAccessTokenKey);
    std::optional<QString> refresh = co_await store->read(kRefreshTokenKey);
    if (!access || !refresh) co_return std::nullopt;
    co_return TokenPair{*access, *refresh};
}

QCoro::Task<void> TokenStore::writeTokens(TokenPair pair) {
    auto store = store_;
    co_await store->write(kAccessTokenKey, pair.accessToken);
    co_await store->write(kRefreshTokenKey, pair.refreshToken);
}

QCoro::Task<void> TokenStore::deleteTokens() {
    auto store = store_;
    co_await store->remove(kAccessTokenKey);
    co_await store->remove(kRefreshTokenKey);
}

// The operations are named locals on purpose: g++ 12 destroys the captures of a lambda written
// directly as an argument inside a co_await expression twice.

QCoro::Task<void> TokenStore::saveTokens(TokenPair pair) {
    ++generation_;
    auto write = [this, pair]() { return writeTokens(pair); };
    co_await runExclusive(write);
}

QCoro::Task<bool> TokenStore::storeIfCurrent(std::uint64_t generation, TokenPair pair) {
    auto write = [this, generation, pair]() -> QCoro::Task<bool> {
        // Compared under the lock: a caller passing 3 that waited behind a sign-in finds 4 and
        // writes nothing.
        if (generation_ != generation) co_return false;
        co_await writeTokens(pair);
        co_return true;
    };
    co_return co_await runExclusive(write);
}

QCoro::Task<bool> TokenStore::invalidate(std::uint64_t generation) {
    // No await lies between this check and the increment, so a second call with the same
    // generation returns false.
    if (generation_ != generation) co_return false;
    ++generation_;
    co_await runExclusive([this]() { return deleteTokens(); });
    co_return true;
}

QCoro::Task<void> TokenStore::clear() {
    ++generation_;
    co_await runExclusive([this]() { return deleteTokens(); });
}

}  // namespace kesto
