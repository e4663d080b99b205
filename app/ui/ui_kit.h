#pragma once

namespace kesto {

// Puts the UI kit in place once the QApplication exists: the toolkit's own texts in Korean, the
// application style, font and palette of the current theme, and the snack presenter behind
// showSnackMessage.
void installUiKit();

// The toolkit's Korean translations (its own dialogs and buttons); false where they are not
// installed, and the toolkit then speaks English.
bool installToolkitTranslations();

}  // namespace kesto
