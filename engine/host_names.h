#pragma once

// Names the host and the application must agree on.
namespace kesto {

// The main window's class: the application looks its windows up by this and the title.
inline constexpr const char* kHostWindowClassName = "KESTO.Messenger.V2.MainWindow";
inline constexpr const char* kMainWindowTitle = "KESTO v2";
inline constexpr const char* kSingleInstanceName = "Local\\KESTO.Messenger.V2.SingleInstance";
inline constexpr const char* kTitleBarProperty = "KestoTitleBar";
// Entry point the engine resolves in the application library.
inline constexpr const char* kAppEntrySymbol = "kesto_app_main";

}  // namespace kesto
