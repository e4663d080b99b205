#include "core/main_window.h"

namespace kesto {

const NotifierProvider<FlagNotifier> mainWindowVisibleProvider{
    "mainWindowVisibleProvider", [](Ref&) { return std::make_shared<FlagNotifier>(true); }};
const NotifierProvider<FlagNotifier> mainWindowFocusedProvider{
    "mainWindowFocusedProvider", [](Ref&) { return std::make_shared<FlagNotifier>(true); }};
const NotifierProvider<CountNotifier> mainWindowRestoreCountProvider{
    "mainWindowRestoreCountProvider", [](Ref&) { return std::make_shared<CountNotifier>(); }};

}  // namespace kesto
