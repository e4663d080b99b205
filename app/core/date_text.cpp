/*
 * Pads a number with zeros to a width of two.
 */
#include "core/date_text.h"

namespace kesto {

QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

}  // namespace kesto
