#pragma once

// One action of a small popover: an 18-pixel glyph in the secondary text colour and its label,
// the whole row a button (hover and press fill; Enter and Space press it).

#include <QString>
#include <functional>

#include "ui/buttons.h"

namespace kesto {

class PopoverActionRow : public HoverButton {
    Q_OBJECT
public:
    PopoverActionRow(char32_t glyph, const QString& label, std::function<void()> action, QWidget* parent = nullptr);
    const QString& label() const { return label_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char32_t glyph_;
    QString label_;
};

}  // namespace kesto
