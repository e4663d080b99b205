/*
 * Wires configuration, token store, certificate pins and clock into a factory for API clients, and
 * derives the shared client and chat API from it. Each holder watches its inputs, so a change
 * travels down the chain and replaces what was built from it. Refused credentials travel the other
 * way, from a client through the shared hook to whatever handler is installed at that moment.
 */
#include "core/service_holders.h"

#include "core/clock.h"
#include "core/config.h"
#include "secure_storage/platform_secure_store.h"

namespace kesto {

// The clock is left unset here; the factory adds the watched one to its own copy.
HttpOptions apiHttpOptions() {
    HttpOptions o;
    o.connectTimeout = std::chrono::seconds(10);
    o.sendTimeout = std::chrono::seconds(120);
    o.receiveTimeout = std::chrono::seconds(120);
    return o;
}

const Provider<std::shared_ptr<TokenStore>> tokenStoreProvider{"tokenStoreProvider", [](Ref& ref) {
    std::shared_ptr<SecureStore> store = ref.watch(secureStoreProvider);
    // A null store from the holder selects the platform's own.
    if (!store) store = makePlatformSecureStore();
    return std::make_shared<TokenStore>(std::move(store));
}};

const Provider<CertificatePins> certificatePinsProvider{"certificatePinsProvider",
                                                        [](Ref&) { return builtInCertificatePins(); }};

const Provider<HttpAdapterMaker> adapterOverrideProvider{"adapterOverrideProvider",
                                                         [](Ref&) { return HttpAdapterMaker(); }};

// One hook object is shared by the clients and the session, so a handler installed after a client
// was made still reaches that client's failures.
const Provider<std::shared_ptr<AuthFailureHook>> authFailureHookProvider{
    "authFailureHookProvider", [](Ref&) { return std::make_shared<AuthFailureHook>(); }};

const Provider<ApiClientFactory> apiClientFactoryProvider{"apiClientFactoryProvider", [](Ref& ref) -> ApiClientFactory {
    const AppConfig config = ref.watch(appConfigProvider);
    std::shared_ptr<TokenStore> tokens = ref.watch(tokenStoreProvider);
    HttpAdapterMaker adapterOverride = ref.watch(adapterOverrideProvider);
    const CertificatePins pins = ref.watch(certificatePinsProvider);
    const std::shared_ptr<AuthFailureHook> hook = ref.watch(authFailureHookProvider);
    HttpOptions options = apiHttpOptions();
    options.clock = ref.watch(clockProvider);
    // Clients may outlive the factory build that made them, but never call into a dead container.
    LifeGuard alive(ref.container().lifetime());
    // Everything is captured by value: a copy of the factory kept by a caller goes on with the
    // inputs it was built from, even after the holder has been rebuilt.
    return [config, tokens, adapterOverride, pins, hook, alive, options]() {
        auto onAuthFailure = [hook, alive] {
            if (alive) hook->authenticationFailed();
        };
        std::shared_ptr<HttpAdapter> adapter;
        // A replacement adapter takes precedence over pinning. activeNow() is asked for each new
        // client, not once when the factory is built, so two clients of one factory may get
        // different adapters.
        if (adapterOverride) adapter = adapterOverride();
        else if (pins.activeNow()) adapter = createPinnedAdapter(pins);
        if (!adapter) adapter = createDefaultHttpAdapter();
        return ApiClient::create([config] { return serverBaseUrl(config); }, config.release, tokens,
                                 std::move(onAuthFailure), std::move(adapter), options);
    };
}};

// The disposer holds the client weakly, so registering it does not prolong the client's life.
const Provider<std::shared_ptr<ApiClient>> apiClientProvider{"apiClientProvider", [](Ref& ref) {
    std::shared_ptr<ApiClient> client = ref.watch(apiClientFactoryProvider)();
    // A rebuilt or disposed holder's client has no one left to serve.
    ref.onDispose([weak = std::weak_ptr<ApiClient>(client)] {
        if (auto c = weak.lock()) c->close();
    });
    return client;
}};

const Provider<std::shared_ptr<ChatApi>> chatApiProvider{"chatApiProvider", [](Ref& ref) {
    return std::make_shared<ChatApi>(ref.watch(apiClientProvider));
}};

const NotifierProvider<AppSessionStateNotifier> appSessionStateProvider{
    "appSessionStateProvider", [](Ref&) { return std::make_shared<AppSessionStateNotifier>(); }};

// With flag 0 raised, raising flag 1 as well leaves this true, so those who need just the answer
// see the same value.
const Provider<bool> appSessionBlockedProvider{
    "appSessionBlockedProvider", [](Ref& ref) { return ref.watch(appSessionStateProvider).blocked(); }};

}  // namespace kesto
