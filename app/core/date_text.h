#pragma once

#include <QString>

namespace kesto {

// The decimal text of n, left-padded with "0" to at least two characters (7 → "07", 123 → "123").
QString twoDigits(int n);

}  // namespace kesto
