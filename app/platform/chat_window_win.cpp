// A pop-out window's message hook on Windows: comctl32's window subclassing for the shell's file
// drop and the colour changes, user32's restore. The calls not in the lean window headers are
// declared here as the system documents them.
#define WIN32_LEAN_AND_MEAN
#include "platform/chat_window.h"

#include <map>

#include <windows.h>

#include "core/errors.h"
#include "core/log.h"
#include "file_drop/dropped_files.h"

namespace kesto {

struct ChatWindowCallback {
    HWND window;
    ChatWindowHook hook;
};

namespace {

extern "C" {
using KestoSubclassProc = LRESULT(CALLBACK*)(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
__declspec(dllimport) BOOL WINAPI SetWindowSubclass(HWND window, KestoSubclassProc proc, UINT_PTR id, DWORD_PTR data);
__declspec(dllimport) BOOL WINAPI RemoveWindowSubclass(HWND window, KestoSubclassProc proc, UINT_PTR id);
__declspec(dllimport) LRESULT WINAPI DefSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
__declspec(dllimport) void WINAPI DragAcceptFiles(HWND window, BOOL accept);
__declspec(dllimport) void WINAPI DragFinish(HANDLE drop);
}

constexpr UINT kDropFiles = 0x233;                  // WM_DROPFILES
constexpr UINT kNcDestroy = 0x82;                   // WM_NCDESTROY
constexpr UINT kColorizationColorChanged = 0x320;  // WM_DWMCOLORIZATIONCOLORCHANGED

// The reference data stays 0: the window finds its callback here. UI thread only.
std::map<HWND, ChatWindowCallback*>& callbacks() {
    static std::map<HWND, ChatWindowCallback*> map;
    return map;
}

void pass(ChatWindowCallback* callback, ChatWindowMessage message, const QStringList& paths) {
    if (!callback || !callback->hook) return;
    // Nothing may unwind through the window procedure.
    try {
        callback->hook(message, paths);
    } catch (...) {
        logDebugLine(QStringLiteral("대화창 메시지를 처리하지 못했습니다: "), describeException(std::current_exception()));
    }
}

LRESULT CALLBACK chatWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    const auto found = callbacks().find(window);
    ChatWindowCallback* callback = found == callbacks().end() ? nullptr : found->second;
    if (message == kDropFiles) {
        QStringList paths;
        try {
            paths = plugins::droppedFilePaths(std::uintptr_t(wParam));
        } catch (...) {
            logDebugLine(QStringLiteral("끌어다 놓은 파일을 읽지 못했습니다: "), describeException(std::current_exception()));
        }
        DragFinish(reinterpret_cast<HANDLE>(wParam));  // also when reading failed
        if (!paths.isEmpty()) pass(callback, ChatWindowMessage::filesDropped, paths);
        return 0;
    }
    const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
    if (message == kNcDestroy) pass(callback, ChatWindowMessage::nativeDestroyed, {});
    else if (message == kColorizationColorChanged) pass(callback, ChatWindowMessage::colorizationChanged, {});
    return result;
}

class WindowsChatWindowApi : public ChatWindowNativeApi {
public:
    ChatWindowCallback* subclass(NativeWindowHandle handle, ChatWindowHook hook) override {
        const auto window = reinterpret_cast<HWND>(handle);
        auto* callback = new ChatWindowCallback{window, std::move(hook)};
        callbacks()[window] = callback;
        if (!SetWindowSubclass(window, &chatWindowProc, UINT_PTR(kChatWindowSubclassId), 0)) {
            // Refused: the callback goes at once, the window has no file drop.
            callbacks().erase(window);
            delete callback;
            return nullptr;
        }
        return callback;
    }
    void acceptFiles(NativeWindowHandle handle) override { DragAcceptFiles(reinterpret_cast<HWND>(handle), TRUE); }
    bool removeSubclass(NativeWindowHandle handle, ChatWindowCallback*) override {
        return RemoveWindowSubclass(reinterpret_cast<HWND>(handle), &chatWindowProc, UINT_PTR(kChatWindowSubclassId)) != 0;
    }
    void releaseCallback(ChatWindowCallback* callback) override {
        auto& map = callbacks();
        if (const auto it = map.find(callback->window); it != map.end() && it->second == callback) map.erase(it);
        delete callback;
    }
    bool isWindow(NativeWindowHandle handle) override { return IsWindow(reinterpret_cast<HWND>(handle)) != 0; }
    void restore(NativeWindowHandle handle) override {
        // A minimised window restored (and so activated); another only shown and activated, so a
        // maximised one stays maximised. Never SetForegroundWindow.
        const auto window = reinterpret_cast<HWND>(handle);
        ShowWindow(window, IsIconic(window) ? SW_RESTORE : SW_SHOW);
    }
};

}  // namespace

ChatWindowNativeApi* systemChatWindowApi() {
    static WindowsChatWindowApi api;
    return &api;
}

}  // namespace kesto
