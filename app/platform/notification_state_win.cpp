// Windows' answers on being disturbed and the card sound. The libraries are loaded by name and
// each function looked up once; the Windows Runtime interfaces are reached through their
// method slots, so no Runtime header is needed.
#include "platform/notification_state.h"

#include <QMetaObject>
#include <string>

#include <windows.h>

#include "core/errors.h"
#include "core/log.h"

namespace kesto {

namespace {

// Kept signed because it is compared with the raw HRESULT of the factory call.
constexpr std::int32_t kNotInitialized = std::int32_t(0x800401F0);   // CO_E_NOTINITIALIZED
constexpr std::uint32_t kClassNotRegistered = 0x80040154;            // REGDB_E_CLASSNOTREG
constexpr std::uint32_t kNoInterface = 0x80004002;                   // E_NOINTERFACE
// 0x200000 (system sound) + 0x10000 (the name is an alias) + 0x2 (silence instead of a default
// beep) + 0x1 (return at once) = 0x210003.
constexpr DWORD kCardSoundFlags = 0x210003;   // SND_ASYNC | SND_NODEFAULT | SND_ALIAS | SND_SYSTEM

using RoInitializeFn = std::int32_t(WINAPI*)(int);
using RoGetActivationFactoryFn = std::int32_t(WINAPI*)(void*, const void*, void**);
using WindowsCreateStringFn = std::int32_t(WINAPI*)(const wchar_t*, std::uint32_t, void**);
using WindowsDeleteStringFn = std::int32_t(WINAPI*)(void*);
using SHQueryUserNotificationStateFn = std::int32_t(WINAPI*)(int*);
using PlaySoundWFn = BOOL(WINAPI*)(const wchar_t*, HMODULE, DWORD);

// Gives null when the library or the export is missing, so a caller tests the pointer before
// calling it. The library is not freed here, which keeps the returned address valid afterwards.
template <class F>
F lookUp(const wchar_t* library, const char* name) {
    HMODULE module = LoadLibraryW(library);
    if (!module) return nullptr;
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Filled once, on the first get(). Each pointer can be null on its own, so users test the ones
// they are about to call.
struct Combase {
    RoInitializeFn roInitialize = lookUp<RoInitializeFn>(L"combase.dll", "RoInitialize");
    RoGetActivationFactoryFn getFactory = lookUp<RoGetActivationFactoryFn>(L"combase.dll", "RoGetActivationFactory");
    WindowsCreateStringFn createString = lookUp<WindowsCreateStringFn>(L"combase.dll", "WindowsCreateString");
    WindowsDeleteStringFn deleteString = lookUp<WindowsDeleteStringFn>(L"combase.dll", "WindowsDeleteString");
    static const Combase& get() {
        static const Combase c;
        return c;
    }
};

// Slot n of a COM interface's method table.
template <class F>
F slotOf(void* object, int n) {
    // The object's first word points to its method table. Slots 0 to 2 belong to IUnknown and 3 to
    // 5 to IInspectable, so a Runtime interface's own methods start at 6. F must match the
    // method's exact signature, as the cast checks nothing.
    return reinterpret_cast<F>((*reinterpret_cast<void***>(object))[n]);
}

// Slot 2 is Release. Null is accepted because a ComRef may go before anything was stored in it.
void releaseComObject(void* object) {
    if (object) slotOf<unsigned long(WINAPI*)(void*)>(object, 2)(object);
}

// Catches a call that reports success yet leaves its out pointer null, before slotOf would read a
// method table through it.
template <class T>
T* requirePointer(T* pointer, const QString& what) {
    if (!pointer) throw StateError((what + QStringLiteral(": 성공인데 빈 포인터")).toStdString());
    return pointer;
}

// A string handle, deleted when it goes.
class HString {
public:
    explicit HString(const QString& text) {
        const Combase& c = Combase::get();
        // Both functions are required up front, so that a handle that gets created can also be
        // deleted.
        if (!c.createString || !c.deleteString) throw StateError("combase.dll: WindowsCreateString");
        const std::wstring wide = text.toStdWString();
        checkHResult(c.createString(wide.c_str(), std::uint32_t(wide.size()), &handle_), QStringLiteral("WindowsCreateString"));
    }
    ~HString() {
        if (handle_) Combase::get().deleteString(handle_);
    }
    // A copy would delete the same handle a second time.
    HString(const HString&) = delete;
    HString& operator=(const HString&) = delete;
    void* get() const { return handle_; }

private:
    void* handle_ = nullptr;
};

// An interface pointer released when it goes.
struct ComRef {
    // Calls write straight into this field through its address, so it must still be null then; an
    // earlier pointer would be overwritten without its release.
    void* p = nullptr;
    ~ComRef() { releaseComObject(p); }
};

// Expects an empty `out` and on return guarantees a non-null factory, which `out` releases. Each
// failure leaves as an exception.
void getActivationFactory(const QString& className, const QString& interfaceId, ComRef& out) {
    const Combase& c = Combase::get();
    if (!c.getFactory || !c.roInitialize) throw StateError("combase.dll: RoGetActivationFactory");
    HString name(className);
    const std::array<unsigned char, 16> iid = parseGuidText(interfaceId);
    std::int32_t hr = c.getFactory(name.get(), iid.data(), &out.p);
    if (hr == kNotInitialized) {
        // 1 asks for the multithreaded apartment. The result is not looked at: if this fails, the
        // repeated factory call supplies the code that checkHResult judges.
        c.roInitialize(1);
        hr = c.getFactory(name.get(), iid.data(), &out.p);
    }
    const QString what = QStringLiteral("RoGetActivationFactory(") + className + QStringLiteral(")");
    checkHResult(hr, what);
    requirePointer(out.p, what);
}

class WindowsNotificationState : public NotificationStateProbe {
public:
    std::optional<int> queryUserNotificationState() override {
        // The lookup happens once per process, and a missing function is remembered as null too.
        static const auto query = lookUp<SHQueryUserNotificationStateFn>(L"shell32.dll", "SHQueryUserNotificationState");
        if (!query) {
            logUserStateFailureOnce(QStringLiteral("shell32.dll: SHQueryUserNotificationState가 없습니다"));
            return std::nullopt;
        }
        int state = 0;
        const std::int32_t hr = query(&state);
        // Anything but 0 counts as failure here, even a positive success code.
        if (hr != 0) {
            // The unsigned cast gives the familiar form: -2147467259 is printed as 80004005 and
            // not as a negative hex number.
            logUserStateFailureOnce(QStringLiteral("HRESULT 0x") + QString::number(std::uint32_t(hr), 16));
            return std::nullopt;
        }
        return state;
    }

    std::optional<bool> isFocusSessionActive() override {
        try {
            ComRef statics;
            try {
                getActivationFactory(QStringLiteral("Windows.UI.Shell.FocusSessionManager"),
                                     QStringLiteral("834df764-cb9a-5d0a-aa9f-73df4f249395"), statics);
            } catch (const WindowsCallError& e) {
                // These two codes give none without a log entry. Other failures are rethrown to
                // the outer handler, which logs them.
                if (e.code() == kClassNotRegistered || e.code() == kNoInterface) return std::nullopt;   // older Windows
                throw;
            }
            // A Runtime boolean is one byte wide, hence unsigned char and not a BOOL.
            unsigned char supported = 0;
            checkHResult(slotOf<std::int32_t(WINAPI*)(void*, unsigned char*)>(statics.p, 7)(statics.p, &supported),
                         QStringLiteral("FocusSessionManager.IsSupported"));
            // Support is asked before GetDefault; without it the answer is "unknown", not "no
            // session".
            if (!supported) return std::nullopt;
            // Declared after `statics`, so it is released first on each way out.
            ComRef manager;
            checkHResult(slotOf<std::int32_t(WINAPI*)(void*, void**)>(statics.p, 6)(statics.p, &manager.p),
                         QStringLiteral("FocusSessionManager.GetDefault"));
            requirePointer(manager.p, QStringLiteral("FocusSessionManager.GetDefault"));
            unsigned char active = 0;
            checkHResult(slotOf<std::int32_t(WINAPI*)(void*, unsigned char*)>(manager.p, 6)(manager.p, &active),
                         QStringLiteral("FocusSessionManager.IsFocusActive"));
            return active != 0;
        } catch (...) {
            logStateFailureOnce(QStringLiteral("focus"), std::current_exception());
            return std::nullopt;
        }
    }

    std::optional<int> toastNotifierSetting() override {
        try {
            HString identity(QString::fromLatin1(kToastAppUserModelId));
            ComRef statics;
            getActivationFactory(QStringLiteral("Windows.UI.Notifications.ToastNotificationManager"),
                                 QStringLiteral("50ac103f-d235-4598-bbef-98fe4d1a3ad4"), statics);
            ComRef notifier;
            // Slot 7 is the second own method of the statics, the one that takes an application
            // id.
            checkHResult(slotOf<std::int32_t(WINAPI*)(void*, void*, void**)>(statics.p, 7)(statics.p, identity.get(), &notifier.p),
                         QStringLiteral("CreateToastNotifierWithId"));
            requirePointer(notifier.p, QStringLiteral("CreateToastNotifierWithId"));
            // 0 is also the value for "enabled", so it may only be returned after checkHResult has
            // accepted the call.
            int setting = 0;
            // Slot 8 follows Show (6) and Hide (7).
            checkHResult(slotOf<std::int32_t(WINAPI*)(void*, int*)>(notifier.p, 8)(notifier.p, &setting),
                         QStringLiteral("ToastNotifier.Setting"));
            return setting;
        } catch (...) {
            logStateFailureOnce(QStringLiteral("toast"), std::current_exception());
            return std::nullopt;
        }
    }
};

class WindowsCardSound : public CardSoundPlayer {
public:
    explicit WindowsCardSound(std::shared_ptr<NotificationStateProbe> probe) : probe_(std::move(probe)) {}
    void play() override {
        // Asked again for each card, so a changed state counts from the next sound on. Without a
        // probe the sound is played unasked.
        if (probe_ && !cardSoundAllowedNow(*probe_)) return;
        static const auto playSound = lookUp<PlaySoundWFn>(L"winmm.dll", "PlaySoundW");
        // Static, so the text is still there after the asynchronous call has returned.
        static const std::wstring alias = L"Notification.Default";
        if (!playSound) {
            // The flag belongs to this player, so a missing function is logged once per player
            // however many cards arrive.
            if (!failureLogged_) logError(QStringLiteral("카드 소리를 내지 못했습니다"), QStringLiteral("winmm.dll: PlaySoundW가 없습니다"));
            failureLogged_ = true;
            return;
        }
        playSound(alias.c_str(), nullptr, kCardSoundFlags);   // its answer is not used
    }

private:
    std::shared_ptr<NotificationStateProbe> probe_;
    bool failureLogged_ = false;
};

}  // namespace

std::shared_ptr<NotificationStateProbe> platformNotificationStateProbe() {
    // The pointer is deliberately left on the heap: callers share one probe, and it is not
    // destroyed during static destruction at exit.
    static auto* probe = new std::shared_ptr<NotificationStateProbe>(std::make_shared<WindowsNotificationState>());
    return *probe;
}

std::shared_ptr<CardSoundPlayer> platformCardSoundPlayer(std::shared_ptr<NotificationStateProbe> probe) {
    return std::make_shared<WindowsCardSound>(std::move(probe));
}

}  // namespace kesto
