#pragma once

// The full-window search page ("search-page", titled "통합 검색") that opens where no top bar
// offers the search overlay. Its results come with the search feature; until then it says so.

#include <QWidget>
#include <functional>

#include "core/state_container.h"

namespace kesto {

class GlobalSearchPage : public QWidget {
    Q_OBJECT
public:
    GlobalSearchPage(Container& container, std::function<void()> onClose, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace kesto
