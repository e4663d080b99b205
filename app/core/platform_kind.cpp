#include "core/platform_kind.h"

namespace kesto {

const Provider<PlatformKind> platformKindProvider{"platformKindProvider", [](Ref&) { return PlatformKind::windows; }};

}  // namespace kesto
