/*
 * Passes short messages to one process-wide presenter, or to the debug log while none is set.
 */
#include "core/snack.h"

#include "core/log.h"

namespace kesto {

namespace {
SnackPresenter& presenter() {
    static SnackPresenter p;
    return p;
}
}  // namespace

void showSnackMessage(QWidget* context, const QString& message) {
    if (auto& p = presenter()) p(context, message);
    else logDebugLine(QStringLiteral("알림: "), message);
}

// Returns the presenter it replaces, so a caller can put it back.
SnackPresenter setSnackPresenter(SnackPresenter p) { return std::exchange(presenter(), std::move(p)); }

}  // namespace kesto
