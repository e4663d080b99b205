#include "ui/bottom_sheet.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ui/anchored_popover.h"
#include "ui/buttons.h"
#include "ui/paint_utils.h"
#include "ui/palette.h"
#include "ui/motion.h"
#include "ui/theme.h"

namespace kesto {

namespace {

class SheetCard : public QWidget {
public:
    explicit SheetCard(QWidget* parent) : QWidget(parent) { repaintOnPaletteChange(this); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppPalette& pal = AppPalette::of(this);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, 16), 16, 16);
        p.fillPath(path, pal.raisedSurface);
        p.setPen(Qt::NoPen);
        p.setBrush(pal.faint);
        p.drawRoundedRect(QRectF(width() / 2.0 - 16, 8, 32, 4), 2, 2);  // the grip
    }
};

class BottomSheetPage : public QWidget {
public:
    BottomSheetPage(MotionController* animation, const QString& key, QWidget* content,
                    std::function<int(const QWidget*, int)> height)
        : animation_(animation), content_(content), height_(std::move(height)) {
        setObjectName(key + QStringLiteral("-page"));
        sheet_ = new SheetCard(this);
        sheet_->setObjectName(key);
        auto* col = new QVBoxLayout(sheet_);
        col->setContentsMargins(12, 20, 12, 12);
        col->addWidget(content);
        connect(animation, &MotionController::valueChanged, this, [this] { place(); });
    }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }
    void mousePressEvent(QMouseEvent* event) override {
        if (sheet_->geometry().contains(event->position().toPoint())) event->accept();
        else event->ignore();
    }

private:
    void place() {
        const int h = std::min(height(), height_(content_, width()) + 32);
        const double t = animation_ ? easeOutCubic().valueForProgress(std::clamp(animation_->value(), 0.0, 1.0)) : 1.0;
        sheet_->setGeometry(0, int(std::lround(height() - h * t)), width(), h);
    }
    QPointer<MotionController> animation_;
    QWidget* sheet_;
    QWidget* content_;
    std::function<int(const QWidget*, int)> height_;
};

}  // namespace

QCoro::Task<std::optional<QString>> showBottomSheet(QWidget* context, BottomSheetOptions options,
                                                    std::function<QWidget*()> content,
                                                    std::function<int(const QWidget*, int)> height) {
    PopoverRoute::Options o;
    o.key = options.key;
    o.barrierLabel = options.barrierLabel;
    o.barrierColor = &AppPalette::scrim;
    o.openTime = std::chrono::milliseconds(250);
    o.closeTime = std::chrono::milliseconds(200);
    const QString key = options.key;
    std::function<QWidget*(PopoverRoute&)> page = [key, content, height](PopoverRoute& route) -> QWidget* {
        return new BottomSheetPage(route.animation(), key, content(), height);
    };
    co_return co_await showPopoverRoute(context, std::move(o), std::move(page));
}

namespace {

class SheetChoiceRow : public HoverButton {
public:
    SheetChoiceRow(const SheetChoice& choice, int height, QWidget* parent) : HoverButton(parent), choice_(choice) {
        setText(choice.label);
        setObjectName(choice.key);
        setAccessibleName(choice.label);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(height);
        setFocusPolicy(Qt::StrongFocus);
        repaintOnPaletteChange(this);
    }
    QSize sizeHint() const override { return {240, height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppPalette& palette = AppPalette::of(this);
        if (isDown()) p.fillRect(rect(), palette.selectedFill);
        // Keyboard focus is the window's focus ring: the first row, focused on opening, must not
        // look touched.
        else if (isHovered()) p.fillRect(rect(), palette.hoverFill);
        paintGlyph(p, QRectF(20, (height() - 24) / 2.0, 24, 24), choice_.glyph,
                   choice_.destructive ? palette.dangerText : palette.textSecondary, 22);
        p.setPen(choice_.destructive ? palette.dangerText : palette.textPrimary);
        p.setFont(themeOf(this).font(KitText::reading));
        p.drawText(QRect(60, 0, width() - 72, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());
    }

private:
    SheetChoice choice_;
};

}  // namespace

QCoro::Task<std::optional<QString>> showSheetChoices(QWidget* context, BottomSheetOptions options, QString listKey,
                                                     std::vector<SheetChoice> choices, int rowHeight) {
    const int count = int(choices.size());
    std::function<QWidget*()> content = [listKey, choices = std::move(choices), rowHeight]() -> QWidget* {
        auto* box = new QWidget;
        if (!listKey.isEmpty()) box->setObjectName(listKey);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        for (const SheetChoice& c : choices) {
            auto* row = new SheetChoiceRow(c, rowHeight, box);
            QObject::connect(row, &QAbstractButton::clicked, row, [row, value = c.value] { popWithResult(row, value); });
            column->addWidget(row);
        }
        return box;
    };
    std::function<int(const QWidget*, int)> height = [count, rowHeight](const QWidget*, int) { return count * rowHeight; };
    co_return co_await showBottomSheet(context, std::move(options), std::move(content), std::move(height));
}

}  // namespace kesto
