#pragma once

namespace kesto {

// Puts the UI kit in place once the QApplication exists: the application style, font and palette
// of the current theme, and the snack presenter behind showSnackMessage.
void installUiKit();

}  // namespace kesto
