#pragma once

// The process-wide holders through which everything reaches the tokens, the server and the
// session. The chain appConfig -> tokenStore -> apiClientFactory -> apiClient -> chatApi
// rebuilds everything after a changed input, so a new client (and a new token store) is made.

#include <array>
#include <functional>
#include <memory>

#include "core/api_client.h"
#include "core/api_facade.h"
#include "core/certificate_pins.h"
#include "core/state_container.h"
#include "core/token_store.h"

namespace kesto {

// What the API clients do when the server refuses the session's credentials for good. The
// session installs its ending here when it is made; without it a refusal only fails the request.
class AuthFailureHook {
public:
    using Handler = std::function<void()>;
    void install(std::shared_ptr<const Handler> handler) { handler_ = std::move(handler); }
    // Removes the handler only when it is still the given one.
    void clear(const std::shared_ptr<const Handler>& mine) {
        if (handler_ == mine) handler_.reset();
    }
    void authenticationFailed() const {
        if (auto h = handler_) (*h)();
    }

private:
    std::shared_ptr<const Handler> handler_;
};
extern const Provider<std::shared_ptr<AuthFailureHook>> authFailureHookProvider;

// Makes a new ApiClient from the current configuration; the caller owns it and closes it.
using ApiClientFactory = std::function<std::shared_ptr<ApiClient>()>;
// Makes a replacement connection adapter for each new client.
using HttpAdapterMaker = std::function<std::shared_ptr<HttpAdapter>()>;

extern const Provider<std::shared_ptr<TokenStore>> tokenStoreProvider;
extern const Provider<CertificatePins> certificatePinsProvider;
// Empty: no replacement.
extern const Provider<HttpAdapterMaker> adapterOverrideProvider;
extern const Provider<ApiClientFactory> apiClientFactoryProvider;
extern const Provider<std::shared_ptr<ApiClient>> apiClientProvider;
extern const Provider<std::shared_ptr<ChatApi>> chatApiProvider;

// The fixed HTTP options of every client.
HttpOptions apiHttpOptions();

// The application's session state as the screens above it need it: three flags that each hold
// back what a signed-in screen may announce. The screens that raise them set them here.
struct AppSessionState {
    std::array<bool, 3> blocking{};
    // Either of the first two, else the third.
    bool blocked() const { return blocking[0] || blocking[1] || blocking[2]; }
    bool operator==(const AppSessionState&) const = default;
};
class AppSessionStateNotifier : public Notifier<AppSessionState> {
public:
    AppSessionStateNotifier() : Notifier(AppSessionState{}) {}
    void setBlocking(std::size_t flag, bool on) {
        AppSessionState next = state();
        next.blocking.at(flag) = on;
        setState(next);
    }
};
extern const NotifierProvider<AppSessionStateNotifier> appSessionStateProvider;
// The blocking selection alone.
extern const Provider<bool> appSessionBlockedProvider;

}  // namespace kesto
