/*
 * Runs its three setup steps whether or not the translations load, since the result of that first
 * step is not looked at.
 */
#include "ui/ui_kit.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "ui/theme.h"
#include "ui/toast.h"

namespace kesto {

bool installToolkitTranslations() {
    static QTranslator* installed = nullptr;
    // Only a successful load is remembered, so a call after a failure tries again and one after a
    // success adds no second translator.
    if (installed) return true;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(QLocale::Korean, QLocale::SouthKorea), QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}

void installUiKit() {
    installToolkitTranslations();
    ThemeController::instance().install();
    installSnackPresenter();
}

}  // namespace kesto
