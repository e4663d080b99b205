#pragma once

#include <QString>

namespace kesto {

// The update prepared in an earlier run; start-up forgets it.
inline const QString kPreparedUpdateKey = QStringLiteral("preparedUpdate");

}  // namespace kesto
