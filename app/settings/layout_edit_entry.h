#pragma once

// The chat settings' card "화면 편집", which starts editing the layout.

#include <QWidget>

#include "core/state_container.h"
#include "settings/settings_frame.h"

namespace kesto {

class AppButton;

class LayoutEditEntrySection : public SettingsCard {
    Q_OBJECT
public:
    explicit LayoutEditEntrySection(Container& container, QWidget* parent = nullptr);
    AppButton* button() const { return button_; }

private:
    AppButton* button_;
};

}  // namespace kesto
