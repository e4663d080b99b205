#pragma once

// The main window's state as desktop integration reports it: shown or not, focused or not, and
// how often it came back from minimised. The screens that react to it read these holders.

#include "core/state_container.h"

namespace kesto {

class FlagNotifier : public Notifier<bool> {
public:
    explicit FlagNotifier(bool initial) : Notifier(initial) {}
    void set(bool value) { setState(value); }
};

class CountNotifier : public Notifier<int> {
public:
    CountNotifier() : Notifier(0) {}
    void increment() { setState(state() + 1); }
};

// Neither hidden to the tray nor minimised.
extern const NotifierProvider<FlagNotifier> mainWindowVisibleProvider;
// The main window has the keyboard focus.
extern const NotifierProvider<FlagNotifier> mainWindowFocusedProvider;
// Increased each time the main window comes back from minimised.
extern const NotifierProvider<CountNotifier> mainWindowRestoreCountProvider;

}  // namespace kesto
