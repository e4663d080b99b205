/*
 * Hands the call to the search module's page and finishes with it.
 */
#include "frame/quick_openers.h"

#include "search/search_screens.h"

namespace kesto {

QCoro::Task<void> openGlobalSearchPage(QWidget* context, Container& container) { co_await showGlobalSearchPage(context, container); }

}  // namespace kesto
