#pragma once

// A room's cached rows (store/shared_rows.h): taking in an arrival neither copies nor frees the
// whole room.

#include "store/rows.h"
#include "store/shared_rows.h"

namespace kesto {

using MessageRows = SharedRows<MessageRow>;

}  // namespace kesto
