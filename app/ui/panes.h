#pragma once

#include <QWidget>

#include "ui/theme.h"

namespace kesto {

// True when the widget's window is narrower than 600 logical pixels.
bool isPhoneWidth(const QWidget* widget);

// Puts `view` (a loading, empty or error state) in the list's place at the end of `layout`, or
// shows the list again when there is none; the state view shown before goes. Returns the view
// now shown.
QWidget* swapListState(QWidget* list, QLayout* layout, QWidget* shown, QWidget* view, int stretch = 0);

// On a phone-narrow window, everything below gets a copy of the theme in force adjusted for
// touch (standard density in place of the compact one, labelled buttons at least 64 by 44; the
// kit's icon buttons keep their fixed 40 by 40); otherwise the child sees the theme unchanged.
class PhoneTouchTargets : public ThemeScope {
    Q_OBJECT
public:
    explicit PhoneTouchTargets(QWidget* child, QWidget* parent = nullptr);
    const AppTheme* scopeTheme() const override;
    bool isAdjusting() const { return narrow_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void refresh();
    void watchWindow();
    QWidget* window_ = nullptr;
    bool narrow_ = false;
    AppTheme adjusted_;
};

}  // namespace kesto
