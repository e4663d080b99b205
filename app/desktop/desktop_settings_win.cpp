// The desktop's settings on Windows: the user's apps theme from the registry and the
// client-area animations from the system parameters, followed at every WM_SETTINGCHANGE.
// There are no X settings and no compositor question here.
#include "desktop/desktop_settings.h"

#include <QPointer>
#include <QTimer>

#include <windows.h>

namespace kesto {

namespace {

constexpr wchar_t kWatcherClass[] = L"KestoDesktopSettingsWatcher";

LRESULT CALLBACK watcherProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_SETTINGCHANGE) {
        if (auto* portal = reinterpret_cast<DesktopSettingsPortal*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
            // Read on the next turn: the window procedure may run inside another sender's call.
            QMetaObject::invokeMethod(portal, "reread", Qt::QueuedConnection);
        }
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// A hidden top-level window: broadcasts never reach message-only windows.
HWND makeWatcher(DesktopSettingsPortal* portal) {
    // The class belongs to the module that holds its procedure (the application library).
    HINSTANCE instance = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&watcherProc), &instance))
        instance = GetModuleHandleW(nullptr);
    static const bool registered = [instance] {
        WNDCLASSW c{};
        c.lpfnWndProc = watcherProc;
        c.hInstance = instance;
        c.lpszClassName = kWatcherClass;
        return RegisterClassW(&c) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    if (!registered) return nullptr;
    HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, kWatcherClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
    if (window) SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(portal));
    return window;
}

}  // namespace

DesktopSettingsPortal::DesktopSettingsPortal(QObject* parent, const QString& personalizeKey)
    : QObject(parent), personalizeKey_(personalizeKey) {
    readAll();
    watcher_ = makeWatcher(this);
    QTimer::singleShot(0, this, [this] { finishLoading(true); });
}

DesktopSettingsPortal::~DesktopSettingsPortal() {
    if (watcher_) DestroyWindow(static_cast<HWND>(watcher_));
}

DesktopSettingsPortal& DesktopSettingsPortal::instance() {
    static DesktopSettingsPortal* portal = new DesktopSettingsPortal;
    return *portal;
}

void DesktopSettingsPortal::readAll() {
    // The apps theme: a DWORD only (another type is no wish we understand); 0 is dark.
    DWORD light = 0;
    DWORD size = sizeof light;
    const std::wstring key = personalizeKey_.toStdWString();
    const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, key.c_str(), QString::fromLatin1(kAppsUseLightThemeValue).toStdWString().c_str(), RRF_RT_REG_DWORD, nullptr,
                                        &light, &size);
    store(QString::fromLatin1(kAppearanceNamespace), QString::fromLatin1(kColorSchemeKey),
          status == ERROR_SUCCESS ? std::optional<QVariant>(QVariant(uint(light == 0 ? DesktopColorScheme::preferDark
                                                                                     : DesktopColorScheme::preferLight)))
                                  : std::nullopt);

    BOOL animations = TRUE;
    const bool read = SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &animations, 0) != 0;
    store(QString::fromLatin1(kGnomeInterfaceNamespace), QString::fromLatin1(kEnableAnimationsKey),
          read ? std::optional<QVariant>(QVariant(animations != FALSE)) : std::nullopt);
}

void DesktopSettingsPortal::readEach() { readAll(); }

struct XSettingsReader::Connection {};
XSettingsReader::XSettingsReader(const QByteArray&, QObject* parent) : QObject(parent) {}
XSettingsReader::~XSettingsReader() = default;
std::optional<bool> x11CompositorRunning(const QByteArray&) { return std::nullopt; }
XSettingsReader& XSettingsReader::instance() {
    static XSettingsReader* reader = new XSettingsReader;
    return *reader;
}
void XSettingsReader::watchOwner() {}
void XSettingsReader::read() {}
void XSettingsReader::processEvents() {}

}  // namespace kesto
