// The Windows toasts through the native toast library ("kesto_toast.dll" beside the program),
// loaded at run time. Without it (as under Wine) initialize succeeds doing nothing and every
// toast call fails with the missing-implementation error, which the service logs.
//
// The library's entries, each answering an HRESULT:
//   kesto_toast_initialize(app name, app user-model id, activator class id, on_activated, context)
//   kesto_toast_show(number, title, body, payload or null, group or null)
//   kesto_toast_cancel(number, group or null)   kesto_toast_cancel_group(group)   kesto_toast_cancel_all()
// on_activated(context, payload or null) may run on any thread.
#include "platform/toast_plugin.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <string>

#include <windows.h>

#include "core/errors.h"
#include "platform/notification_state.h"

namespace kesto {

namespace {

using Activated = void(__cdecl*)(void* context, const wchar_t* payload);
using InitializeFn = std::int32_t(__cdecl*)(const wchar_t*, const wchar_t*, const wchar_t*, Activated, void*);
using ShowFn = std::int32_t(__cdecl*)(int, const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*);
using CancelFn = std::int32_t(__cdecl*)(int, const wchar_t*);
using CancelGroupFn = std::int32_t(__cdecl*)(const wchar_t*);
using CancelAllFn = std::int32_t(__cdecl*)();

struct Native {
    InitializeFn initialize = nullptr;
    ShowFn show = nullptr;
    CancelFn cancel = nullptr;
    CancelGroupFn cancelGroup = nullptr;
    CancelAllFn cancelAll = nullptr;
};

template <class F>
F entry(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Text for the library: none stays null.
struct Wide {
    explicit Wide(const std::optional<QString>& text) : set(text.has_value()), value(text ? text->toStdWString() : std::wstring()) {}
    const wchar_t* get() const { return set ? value.c_str() : nullptr; }
    bool set;
    std::wstring value;
};

class WindowsToastPlugin : public ToastPlugin {
public:
    QCoro::Task<void> initialize(ToastIdentity identity, ToastResponseHandler onResponse) override {
        if (ready_) co_return;
        const std::optional<Native> found = load();
        if (!found) {  // no Windows implementation: nothing to ready
            ready_ = true;
            co_return;
        }
        onResponse_ = std::move(onResponse);
        const Wide name(identity.appName), aumid(identity.appUserModelId), clsid(identity.activatorClassId);
        checkHResult(found->initialize(name.get(), aumid.get(), clsid.get(), &WindowsToastPlugin::activated, this),
                     QStringLiteral("kesto_toast_initialize"));
        native_ = found;
        ready_ = true;
    }
    QCoro::Task<void> showInGroup(int number, QString title, QString body, std::optional<QString> payload,
                                  std::optional<QString> group) override {
        const Native& n = implementation();
        const Wide t{std::optional<QString>(title)}, b{std::optional<QString>(body)}, p(payload), g(group);
        checkHResult(n.show(number, t.get(), b.get(), p.get(), g.get()), QStringLiteral("kesto_toast_show"));
        co_return;
    }
    QCoro::Task<void> cancelInGroup(int number, QString group) override {
        const Native& n = implementation();
        const Wide g{std::optional<QString>(group)};
        checkHResult(n.cancel(number, g.get()), QStringLiteral("kesto_toast_cancel"));
        co_return;
    }
    QCoro::Task<void> cancelGroup(QString group) override {
        const Native& n = implementation();
        const Wide g{std::optional<QString>(group)};
        checkHResult(n.cancelGroup(g.get()), QStringLiteral("kesto_toast_cancel_group"));
        co_return;
    }
    QCoro::Task<void> cancelAll() override {
        requireReady();
        // The whole application's toasts; without the library there are none.
        if (native_) checkHResult(native_->cancelAll(), QStringLiteral("kesto_toast_cancel_all"));
        co_return;
    }
    QCoro::Task<void> cancel(int number) override {
        const Native& n = implementation();
        checkHResult(n.cancel(number, nullptr), QStringLiteral("kesto_toast_cancel"));
        co_return;
    }

private:
    static std::optional<Native> load() {
        HMODULE module = LoadLibraryW(L"kesto_toast.dll");
        if (!module) return std::nullopt;
        Native n{entry<InitializeFn>(module, "kesto_toast_initialize"), entry<ShowFn>(module, "kesto_toast_show"),
                 entry<CancelFn>(module, "kesto_toast_cancel"), entry<CancelGroupFn>(module, "kesto_toast_cancel_group"),
                 entry<CancelAllFn>(module, "kesto_toast_cancel_all")};
        if (!n.initialize || !n.show || !n.cancel || !n.cancelGroup || !n.cancelAll) return std::nullopt;
        return n;
    }
    void requireReady() const {
        if (!ready_) throw StateError(kToastsNotReady);
    }
    const Native& implementation() const {
        requireReady();
        if (!native_) throw StateError(kNoWindowsToastImplementation);
        return *native_;
    }
    // From the library's thread: the payload goes to the loop thread. The plug-in lives as long
    // as the process.
    static void __cdecl activated(void* context, const wchar_t* payload) {
        auto* self = static_cast<WindowsToastPlugin*>(context);
        std::optional<QString> text;
        if (payload) text = QString::fromWCharArray(payload);
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return;
        QMetaObject::invokeMethod(app, [self, text] {
            if (self->onResponse_) self->onResponse_(text);
        }, Qt::QueuedConnection);
    }

    bool ready_ = false;
    std::optional<Native> native_;
    ToastResponseHandler onResponse_;
};

}  // namespace

std::shared_ptr<ToastPlugin> platformToastPlugin() {
    static auto* plugin = new std::shared_ptr<ToastPlugin>(std::make_shared<WindowsToastPlugin>());
    return *plugin;
}

}  // namespace kesto
