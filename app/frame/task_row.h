#pragma once

#include <QAbstractButton>
#include <QMargins>
#include <QPointer>
#include <functional>
#include <optional>

namespace kesto {

class AnimatedLineIcon;
class TextBlock;

// A to-do row of the side panel and the alert centre: the glyph in a tinted circle, the label
// with an optional subtitle, a trailing element and a chevron; the whole row is one tap target.
class TaskRow : public QAbstractButton {
    Q_OBJECT
public:
    struct Options {
        QString key;
        char32_t glyph = 0;
        QString label;
        std::optional<QString> subtitle;
        QWidget* trailing = nullptr;
        std::function<void()> onTap;
        QMargins padding{4, 6, 4, 6};
        double radius = 10;
    };
    explicit TaskRow(Options options, QWidget* parent = nullptr);
    TextBlock* labelBlock() const { return label_; }
    TextBlock* subtitleBlock() const { return subtitle_; }
    QWidget* trailing() const { return trailing_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    double radius_;
    bool hovered_ = false;
    TextBlock* label_;
    TextBlock* subtitle_ = nullptr;
    QPointer<QWidget> trailing_;
};

// The trailing count text of a to-do row: 13 px, bold, tabular figures, in the focus colour.
QWidget* makeTaskCountText(const QString& text, QWidget* parent = nullptr);

}  // namespace kesto
