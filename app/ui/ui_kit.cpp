#include "ui/ui_kit.h"

#include "ui/theme.h"
#include "ui/toast.h"

namespace kesto {

void installUiKit() {
    ThemeController::instance().install();
    installSnackPresenter();
}

}  // namespace kesto
