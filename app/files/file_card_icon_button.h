#pragma once

// The file card's small outlined icon button ("열기", "폴더에서 보기"): exactly 32 by 32, the
// icon at 16 in the text colour on the surface, a 1-pixel border inside the edge. Without an
// action (while the file downloads) it is disabled and shows no hover or press.

#include <functional>

#include "ui/buttons.h"

namespace kesto {

class FileCardIconButton : public HoverButton {
    Q_OBJECT
public:
    FileCardIconButton(const QString& key, const QString& tooltip, char32_t glyph, std::function<void()> action,
                       QWidget* parent = nullptr);
    // None disables the button.
    void setAction(std::function<void()> action);
    bool hasAction() const { return bool(action_); }
    char32_t glyph() const { return glyph_; }
    QSize sizeHint() const override { return {32, 32}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char32_t glyph_;
    std::function<void()> action_;
};

}  // namespace kesto
