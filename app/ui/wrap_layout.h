#pragma once

// A row of items that wraps onto further lines when it runs out of width: spacing between items,
// run spacing between lines, items centred on their line, lines aligned to the start or the end.

#include <QLayout>
#include <vector>

namespace kesto {

class WrapLayout : public QLayout {
public:
    WrapLayout(int spacing, int runSpacing, Qt::Alignment lineAlignment = Qt::AlignLeft, QWidget* parent = nullptr);
    ~WrapLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    Qt::Orientations expandingDirections() const override { return {}; }
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool apply) const;
    std::vector<QLayoutItem*> items_;
    int spacing_;
    int runSpacing_;
    Qt::Alignment lineAlignment_;
};

}  // namespace kesto
