/*
 * Lists the sections that have something new, one row for each count above zero, and hands the
 * tapped row's path to onOpen_. The counts arrive through the binding made at the end of the
 * constructor, and rebuild() replaces the rows each time. The popover form adds a settings row and
 * sits in a scroll area sized by its content; there a tapped path becomes the value the popover
 * closes with.
 */
#include "frame/alert_centre.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/bind.h"
#include "ui/anchored_popover.h"
#include "frame_model/badge_counts.h"
#include "frame/task_row.h"
#include "ui/controls.h"
#include "ui/icons/icon_motion_trigger_region.h"
#include "ui/icons/line_icon_glyph.h"
#include "ui/paint_utils.h"
#include "ui/scaffolding.h"
#include "ui/text_block.h"
#include "ui/theme.h"

namespace kesto {

namespace {

// The do-not-disturb row of the popover form.
class DndRow : public QAbstractButton {
public:
    // The accessible name is also the text that paintEvent() draws, so changing it changes both.
    explicit DndRow(QWidget* parent) : QAbstractButton(parent) {
        setObjectName(QStringLiteral("alerts-dnd"));
        setAccessibleName(QStringLiteral("방해 금지 시간 설정"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setFixedHeight(44);
        new IconMotionTriggerRegion(this);
        repaintOnPaletteChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppPalette& pal = AppPalette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || isDown()) p.fillRect(rect(), pal.hoverFill);
        paintIconGlyph(p, QRectF(16, (height() - 18) / 2.0, 18, 18), lineIcon(glyph::bellOff), pal.textSecondary, devicePixelRatioF());
        const QFont f = themeOf(this).font(TextRole::bodyLarge);
        p.setFont(f);
        p.setPen(pal.textPrimary);
        // Text starts at 44, clear of the icon that ends at 34, and keeps 8 pixels free on the
        // right: in a row 300 wide it runs from 44 to 292.
        p.drawText(QRectF(44, 0, width() - 52, height()), Qt::AlignVCenter | Qt::AlignLeft, accessibleName());
    }
    // The hover fill depends on underMouse(), so entering and leaving each ask for a repaint.
    void enterEvent(QEnterEvent* e) override {
        update();
        QAbstractButton::enterEvent(e);
    }
    void leaveEvent(QEvent* e) override {
        update();
        QAbstractButton::leaveEvent(e);
    }
};

// QScrollArea limits its own size hint by the font size, which could cut a long list short. This
// one reports the full height of its content, so scrolling starts only when the surroundings give
// it less.
class PopoverScroll : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override {
        QWidget* w = widget();
        if (!w) return QScrollArea::sizeHint();
        // 300 is used while the viewport has no width; it matches the width in
        // AlertCentre::sizeHint().
        const int width = viewport()->width() > 0 ? viewport()->width() : 300;
        return {width, w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height()};
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        QWidget* w = widget();
        return w ? (w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height()) : 0;
    }
};
}  // namespace

AlertCentre::AlertCentre(Container& container, std::function<void(const QString&)> onOpen, bool popover, QWidget* parent)
    : QWidget(parent), onOpen_(std::move(onOpen)), popover_(popover) {
    setObjectName(QStringLiteral("alerts-sheet"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, popover ? 16 : 0, 0, 0);
    col->setSpacing(8);
    auto* title = new TextBlock(QStringLiteral("알림"), themeOf(this).font(popover ? 16 : 20, 700), &AppPalette::textPrimary, this);
    title->setObjectName(QStringLiteral("alerts-title"));
    title->setAccessibleName(QStringLiteral("알림"));
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(popover ? 16 : 0, 0, popover ? 16 : 0, 0);
    titleRow->addWidget(title);
    col->addLayout(titleRow);
    // The count rows get a container of their own, so rebuild() can clear them without touching
    // the title or the settings row.
    rows_ = new QWidget(this);
    col->addWidget(rows_);
    new QVBoxLayout(rows_);
    rows_->layout()->setContentsMargins(popover ? 8 : 0, 0, popover ? 8 : 0, 0);
    rows_->layout()->setSpacing(2);
    if (popover) {
        col->addWidget(new Divider(Qt::Horizontal, this));
        auto* dnd = new DndRow(this);
        connect(dnd, &QAbstractButton::clicked, this, [this] {
            if (onOpen_) onOpen_(QStringLiteral("/settings/chat"));
        });
        // Spacing belongs to the whole column, not just to what follows, so the popover form has
        // none between its parts and the 8 set above holds only for the other form.
        col->setSpacing(0);
        col->addWidget(dnd);
    }
    col->addSpacing(8);
    // Bound last, because rebuild() needs rows_ and its layout.
    bindView(this, container, railCountsProvider, [this](const RailCounts& counts) { rebuild(counts); });
}

void AlertCentre::rebuild(const RailCounts& counts) {
    // The cast relies on the constructor having given rows_ a QVBoxLayout.
    auto* col = static_cast<QVBoxLayout*>(rows_->layout());
    clearLayoutWidgets(col);
    struct Row {
        QString path;
        char32_t glyph;
        QString title;
        QString detail;
        std::int64_t count;
    };
    const Row rows[] = {
        {QStringLiteral("/talk"), glyph::messagesSquare, QStringLiteral("사내대화"), QStringLiteral("안 읽은 대화"), counts.direct + counts.group},
        {QStringLiteral("/notices"), glyph::megaphone, QStringLiteral("공지"), QStringLiteral("새 공지"), counts.notices},
        {QStringLiteral("/approvals"), glyph::badgeCheck, QStringLiteral("결재"), QStringLiteral("결재할 문서"), counts.approvals},
        {QStringLiteral("/mail"), glyph::mail, QStringLiteral("메일"), QStringLiteral("안 읽은 메일"), counts.mail},
    };
    bool any = false;
    for (const Row& r : rows) {
        if (r.count <= 0) continue;
        any = true;
        TaskRow::Options o;
        o.key = QStringLiteral("alert-") + r.title;
        o.glyph = r.glyph;
        o.label = r.title;
        // The visible text uses the badge format, while the accessible name below carries the
        // plain number.
        o.subtitle = r.detail + QStringLiteral(" ") + formatRailBadge(r.count) + QStringLiteral("개");
        // Copied for the callback, which outlives both r and the local array.
        const QString path = r.path;
        o.onTap = [this, path] {
            if (onOpen_) onOpen_(path);
        };
        auto* row = new TaskRow(o, rows_);
        row->setAccessibleName(r.title + QStringLiteral(", ") + r.detail + QStringLiteral(" ") + QString::number(r.count) + QStringLiteral("개"));
        col->addWidget(row);
    }
    // With no count above zero a single line of text takes the place of the rows.
    if (!any) {
        auto* empty = new TextBlock(QStringLiteral("새로 온 소식이 없어요"), themeOf(this).font(TextRole::bodyLarge), &AppPalette::textTertiary, rows_);
        empty->setObjectName(QStringLiteral("alerts-empty"));
        auto* box = new QWidget(rows_);
        auto* pad = new QHBoxLayout(box);
        pad->setContentsMargins(popover_ ? 8 : 0, 4, 0, 8);
        pad->addWidget(empty);
        col->addWidget(box);
    }
    // The number of rows may have changed the height, so the layouts around this widget and its
    // parent have to ask for it again.
    updateGeometry();
    if (QWidget* p = parentWidget()) p->updateGeometry();
}

int AlertCentre::heightForWidth(int width) const { return layout()->heightForWidth(width); }
QSize AlertCentre::sizeHint() const { return {300, heightForWidth(300)}; }

QWidget* makeAlertCentrePopoverContent(Container& container) {
    auto* scroll = new PopoverScroll;
    scroll->setObjectName(QStringLiteral("alerts-scroll"));
    // The scroll area is created before the centre because the callback needs it to find the
    // popover to close. The guarded pointer turns a late tap into nothing once the area is gone.
    QPointer<QWidget> at = scroll;
    auto* centre = new AlertCentre(
        container, [at](const QString& path) {
            if (at) popWithResult(at, path);
        },
        true);
    makeClearScrollArea(centre, nullptr, scroll);
    // Returned without a parent, so the caller has to give it one or delete it.
    return scroll;
}

}  // namespace kesto
