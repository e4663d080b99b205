/*
 * Places items from left to right and breaks the line when the next one would not fit. Measuring
 * for heightForWidth and placing for setGeometry both go through arrange, so the height promised
 * and the positions given follow the same line breaks. The layout deletes the items it still
 * holds; one handed out by takeAt belongs to the caller.
 */
#include "ui/wrap_layout.h"

#include <QWidget>
#include <algorithm>

namespace kesto {

WrapLayout::WrapLayout(int spacing, int runSpacing, Qt::Alignment lineAlignment, QWidget* parent)
    : QLayout(parent), spacing_(spacing), runSpacing_(runSpacing), lineAlignment_(lineAlignment) {
    setContentsMargins(0, 0, 0, 0);
}

WrapLayout::~WrapLayout() {
    for (QLayoutItem* item : items_) delete item;
}

void WrapLayout::addItem(QLayoutItem* item) { items_.push_back(item); }

QLayoutItem* WrapLayout::itemAt(int index) const {
    return index >= 0 && index < int(items_.size()) ? items_[std::size_t(index)] : nullptr;
}

QLayoutItem* WrapLayout::takeAt(int index) {
    if (index < 0 || index >= int(items_.size())) return nullptr;
    QLayoutItem* item = items_[std::size_t(index)];
    items_.erase(items_.begin() + index);
    return item;
}

// The preferred size has everything on one line: items 50 and 30 wide with spacing 8 ask for 88
// plus the margins.
QSize WrapLayout::sizeHint() const {
    int w = 0, h = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        const QSize s = item->sizeHint();
        w += (w ? spacing_ : 0) + s.width();
        h = std::max(h, s.height());
    }
    const QMargins m = contentsMargins();
    return {w + m.left() + m.right(), h + m.top() + m.bottom()};
}

// Any item can have a line to itself, so the largest single item sets the minimum.
QSize WrapLayout::minimumSize() const {
    QSize s;
    for (QLayoutItem* item : items_)
        if (!item->isEmpty()) s = s.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return s + QSize(m.left() + m.right(), m.top() + m.bottom());
}

int WrapLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

void WrapLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int WrapLayout::arrange(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    std::vector<std::vector<std::pair<QLayoutItem*, QSize>>> lines(1);
    int lineWidth = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        QSize s = item->sizeHint();
        // The height is asked for the width the item will really get, which may be less than its
        // hint.
        if (item->hasHeightForWidth()) s.setHeight(item->heightForWidth(std::min(s.width(), area.width())));
        s.setWidth(std::min(s.width(), std::max(area.width(), 0)));
        const int needed = lineWidth + (lineWidth ? spacing_ : 0) + s.width();
        // In an area 100 wide with spacing 8, items of 60 and 40 need 108, so the second starts a
        // new line. The test for an empty line keeps a blank one from being opened.
        if (!lines.back().empty() && needed > area.width()) {
            lines.emplace_back();
            lineWidth = 0;
        }
        lineWidth += (lineWidth ? spacing_ : 0) + s.width();
        lines.back().push_back({item, s});
    }
    int y = area.top();
    bool first = true;
    for (const auto& line : lines) {
        if (line.empty()) continue;
        if (!first) y += runSpacing_;
        first = false;
        int width = 0, height = 0;
        for (const auto& [item, s] : line) {
            width += (width ? spacing_ : 0) + s.width();
            height = std::max(height, s.height());
        }
        int x = area.left();
        // QRect::right() is left + width - 1, hence the + 1.
        if (lineAlignment_ & Qt::AlignRight) x = area.right() + 1 - width;
        else if (lineAlignment_ & Qt::AlignHCenter) x = area.left() + (area.width() - width) / 2;
        for (const auto& [item, s] : line) {
            if (apply) item->setGeometry(QRect(x, y + (height - s.height()) / 2, s.width(), s.height()));
            x += s.width() + spacing_;
        }
        y += height;
    }
    const QMargins m = contentsMargins();
    return y - area.top() + m.top() + m.bottom();
}

}  // namespace kesto
