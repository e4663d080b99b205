#pragma once

// The settings pages' section that starts editing the layout.

#include <QWidget>

#include "core/state_container.h"

namespace kesto {

class AppButton;

class LayoutEditEntrySection : public QWidget {
    Q_OBJECT
public:
    explicit LayoutEditEntrySection(Container& container, QWidget* parent = nullptr);
    AppButton* button() const { return button_; }

private:
    AppButton* button_;
};

}  // namespace kesto
