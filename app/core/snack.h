#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace kesto {

// Shows a short message (about 4 seconds) in the snack host of the context's window.
// The UI kit installs the real host; until then messages reach the presenter below.
using SnackPresenter = std::function<void(QWidget* context, const QString& message)>;
void showSnackMessage(QWidget* context, const QString& message);
SnackPresenter setSnackPresenter(SnackPresenter presenter);

}  // namespace kesto
