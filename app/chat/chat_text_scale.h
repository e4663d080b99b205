#pragma once

// The chat text size around the chat views' message content: the theme in force there with
// every text style enlarged or reduced by the chosen size's factor.

#include <functional>

#include "core/state_container.h"
#include "ui/theme.h"

namespace kesto {

// The theme with every text style's size times the factor (line heights are factors already).
AppTheme scaledTextTheme(const AppTheme& ambient, double factor);

class ChatTextScale : public ThemeScope {
    Q_OBJECT
public:
    // Follows chatTextSizeProvider; at "보통" (1.0) the child sees the theme around it unchanged.
    ChatTextScale(Container& container, QWidget* child, QWidget* parent = nullptr);
    const AppTheme* scopeTheme() const override;
    double factor() const { return factor_; }
    // Run after the size changed and the content below measures anew (the list drops its heights).
    std::function<void()> onScaleChanged;

protected:
    bool event(QEvent* event) override;

private:
    void refresh();
    double factor_ = 1.0;
    AppTheme scaled_;
};

}  // namespace kesto
