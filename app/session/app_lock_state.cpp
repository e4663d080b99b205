#include "session/app_lock_state.h"

namespace kesto {

// No record is read and nothing is ever locked here: the state stays unsupported.
const NotifierProvider<AppLockNotifier> appLockProvider{
    "appLockProvider", [](Ref&) { return std::make_shared<AppLockNotifier>(); }};

}  // namespace kesto
