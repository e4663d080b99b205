#pragma once

#include <QWidget>

#include "ui/theme.h"

namespace kesto {

class TextBlock;

// The body of a section before anything is chosen ("empty-pane"): an icon, a title and a hint.
class EmptyPanePlaceholder : public QWidget {
    Q_OBJECT
public:
    EmptyPanePlaceholder(const QString& title, const QString& hint, char32_t icon = 0xE116, QWidget* parent = nullptr);
    QString title() const;
    QString hint() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char32_t icon_;
    QWidget* iconArea_;
    TextBlock* title_;
    TextBlock* hint_;
};

// True when the widget's window is narrower than 600 logical pixels.
bool isPhoneWidth(const QWidget* widget);

// On a phone-narrow window, everything below gets a copy of the theme in force adjusted for
// touch (standard density in place of the compact one); otherwise the child sees the theme unchanged.
class PhoneWidthTheme : public ThemeScope {
    Q_OBJECT
public:
    explicit PhoneWidthTheme(QWidget* child, QWidget* parent = nullptr);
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
