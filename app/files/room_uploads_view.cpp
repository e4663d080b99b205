/*
 * Shows a room's uploads as a strip that grows with its rows up to a limit and then scrolls. A
 * change in the state or in the manager's list goes through the binding made in follow() to
 * redraw(), which matches items to existing rows by key and then has fitHeight() set the height. A
 * row draws itself from the last item it was given. Clicks travel the other way, through a
 * callback to the manager's cancel().
 */
#include "files/room_uploads_view.h"

#include <QHBoxLayout>
#include <QEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

#include "core/bind.h"
#include "ui/buttons.h"
#include "ui/morph_button.h"
#include "ui/paint_utils.h"
#include "ui/palette.h"
#include "ui/scaffolding.h"
#include "ui/text_block.h"
#include "ui/theme.h"

namespace kesto {

namespace {

constexpr char32_t kFailureGlyph = 0xE077;  // circle-alert

MorphState phaseOf(UploadOutcome state) {
    switch (state) {
        case UploadOutcome::running: return MorphState::busy;
        case UploadOutcome::done: return MorphState::done;
        case UploadOutcome::failed: return MorphState::failed;
    }
    return MorphState::idle;
}

MorphButton::Options buttonOptions() {
    MorphButton::Options o;
    o.key = QStringLiteral("upload-button");
    o.style = MorphStyle::pill;
    o.labels = {QStringLiteral("올리기"), QStringLiteral("올리는 중"), QStringLiteral("보냈어요"), QStringLiteral("닫기")};
    o.width = 104;
    o.height = 32;
    o.doneHold = std::chrono::milliseconds(2400);
    return o;
}

}  // namespace

// A fraction of 0.995 reads "99%", not "100%". The 1e-9 makes up for binary rounding: 0.29 * 100
// comes out just under 29 and would otherwise show as "28%".
QString UploadProgressRow::percentText(const UploadProgress& item) {
    return QString::number(int(std::floor(item.fraction() * 100 + 1e-9))) + QLatin1Char('%');
}

// One callback serves two buttons: "취소" while the upload runs and "닫기" after it failed. The
// closing setItem() touches every child widget, so it has to stay last.
UploadProgressRow::UploadProgressRow(const UploadProgress& item, std::function<void()> cancel, QWidget* parent)
    : QWidget(parent), item_(item) {
    setObjectName(QStringLiteral("upload-") + item.key);
    const AppTheme& theme = themeOf(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(44, 8, 12, 8);  // the icon is painted in the left margin
    row->setSpacing(8);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    name_ = new TextBlock(item.name, theme.font(KitText::secondary), &AppPalette::textPrimary, this);
    name_->setMaximumLines(2);
    reason_ = new TextBlock(QString(), theme.font(TextRole::bodySmall), &AppPalette::dangerText, this);
    reason_->setObjectName(QStringLiteral("upload-reason"));
    texts->addWidget(name_);
    texts->addWidget(reason_);
    row->addLayout(texts, 1);
    button_ = new MorphButton(buttonOptions(), this);
    row->addWidget(button_, 0, Qt::AlignVCenter);
    percent_ = new QWidget(this);
    auto* tail = new QHBoxLayout(percent_);
    tail->setContentsMargins(0, 0, 0, 0);
    tail->setSpacing(4);
    const QFont figures = theme.font(TextRole::bodySmall);
    percentText_ = new TextBlock(QString(), figures, &AppPalette::textSecondary, percent_);
    // As wide as "100%" in equal digit cells: the row does not wobble while the number grows.
    percentText_->setFixedWidth(int(std::ceil(tabularTextWidth(QStringLiteral("100%"), figures))) + 2);
    percentText_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    percentText_->setObjectName(QStringLiteral("upload-percent"));
    cancel_ = new AppButton(ButtonKind::text, QStringLiteral("취소"), percent_);
    cancel_->setObjectName(QStringLiteral("upload-cancel"));
    tail->addWidget(percentText_);
    tail->addWidget(cancel_);
    row->addWidget(percent_, 0, Qt::AlignVCenter);
    // Stands in for percent_ at the row's end: setItem() shows exactly one of the two.
    gap_ = new QWidget(this);
    gap_->setFixedWidth(8);
    row->addWidget(gap_);
    connect(cancel_, &QAbstractButton::clicked, this, [cancel] { cancel(); });
    // Only a failed upload's button acts: "닫기" drops it.
    button_->setOnPressed([this, cancel] {
        if (item_.state == UploadOutcome::failed) cancel();
    });
    setItem(item);
}

void UploadProgressRow::setItem(const UploadProgress& item) {
    item_ = item;
    name_->setText(item.name);
    const bool failed = item.state == UploadOutcome::failed;
    const bool running = item.state == UploadOutcome::running;
    // A failure without a message gets a general text; the other states clear the reason, so a
    // reused row keeps no old one.
    reason_->setText(failed ? item.message.value_or(QStringLiteral("올리지 못했습니다")) : QString());
    reason_->setVisible(failed);
    button_->setState(phaseOf(item.state));
    button_->setProgress(running ? std::optional<double>(item.fraction()) : std::nullopt);
    button_->setEnabled(failed);
    percentText_->setText(percentText(item));
    percent_->setVisible(running);
    gap_->setVisible(!running);
    // The card colour and the glyph are painted from item_, so a new state needs a repaint of the
    // row itself.
    update();
}

void UploadProgressRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppPalette& palette = AppPalette::of(this);
    p.setPen(Qt::NoPen);
    p.setBrush(item_.state == UploadOutcome::failed ? palette.dangerSoft : palette.accentSoft);
    p.drawRoundedRect(QRectF(rect()).adjusted(8, 2, -8, -2), 10, 10);
    const bool failed = item_.state == UploadOutcome::failed;
    paintGlyph(p, QRectF(18, (height() - 18) / 2.0, 18, 18), failed ? kFailureGlyph : glyph::upload,
               failed ? palette.danger : palette.iconInactive, 18);
}

// manager_ is declared before state_, so it takes its copy before the pointer is moved on; the
// order of the two members matters.
RoomUploadsView::RoomUploadsView(std::shared_ptr<Clock> clock, std::shared_ptr<UploadManager> manager, QString roomId, QWidget* parent)
    : QWidget(parent), manager_(manager), state_(std::move(clock), std::move(manager), std::move(roomId)) {
    setObjectName(QStringLiteral("room-uploads"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    content_ = new QWidget;
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(0, 4, 0, 4);
    column_->setSpacing(4);
    scroll_ = makeClearScrollArea(content_, this);
    outer->addWidget(scroll_);
    // The height limit depends on the parent's height, and this widget's own fixed height does not
    // follow it, so the parent's resizes are watched.
    if (parent) parent->installEventFilter(this);
    follow();
}

RoomUploadsView::~RoomUploadsView() = default;

void RoomUploadsView::setManager(std::shared_ptr<UploadManager> manager) {
    // The room view asks on every draw: the same manager changes nothing.
    if (manager == manager_) return;
    manager_ = manager;
    state_.setManager(std::move(manager));
    follow();
}

namespace {

// The manager's progress list as a source of a view binding.
struct ProgressListSource {
    // Not owned; manager_ holds it. Null gives an empty subscription.
    UploadManager* manager;
    Subscription listen(std::function<void()> fn) const {
        return manager ? manager->listenProgressList(std::move(fn)) : Subscription{};
    }
};

}  // namespace

void RoomUploadsView::follow() {
    // The old binding goes first, so a replaced manager no longer triggers redraws. On the first
    // call the pointer is null and the delete does nothing.
    delete binding_.data();
    // Drawn from the loop, so the state (which hears the manager at once) has kept a finished
    // upload by then.
    binding_ = bindViewAll(this, [this] { redraw(); }, state_.changes, ProgressListSource{manager_.get()});
}

UploadProgressRow* RoomUploadsView::row(const QString& key) const {
    auto it = rows_.find(key);
    return it == rows_.end() ? nullptr : it->second.data();
}

void RoomUploadsView::redraw() {
    const std::vector<UploadProgress> items = state_.rows();
    std::map<QString, QPointer<UploadProgressRow>> next;
    int index = 0;
    for (const UploadProgress& item : items) {
        QPointer<UploadProgressRow> row;
        if (auto it = rows_.find(item.key); it != rows_.end() && it->second) {
            row = it->second;
            // Taken rows leave the old map, so what remains after the loop are the rows whose
            // upload is gone.
            rows_.erase(it);
            row->setItem(item);
        } else {
            // Held weakly: a row does not keep the manager alive, and a click after the manager is
            // gone does nothing.
            std::weak_ptr<UploadManager> weak = manager_;
            const QString key = item.key;
            row = new UploadProgressRow(item, [weak, key] {
                if (auto m = weak.lock()) m->cancel(key);
            }, this);
        }
        // Inserting at the running index also moves a reused row to its item's place and pushes
        // leftover rows behind the current ones.
        column_->insertWidget(index++, row);
        row->show();
        next[item.key] = row;
    }
    for (auto& [key, row] : rows_)
        if (row) {
            // Hidden at once, because deleteLater() leaves the row in the column until the event
            // loop runs and fitHeight() must not count it.
            row->hide();
            row->deleteLater();
        }
    rows_ = std::move(next);
    setVisible(!items.empty());
    fitHeight();
}

bool RoomUploadsView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) fitHeight();
    return QWidget::eventFilter(watched, event);
}

// With five rows of 48 pixels the content is 4 + 5 * 48 + 4 * 4 + 4 = 264 high and three rows need
// 160. In a parent 390 high a third is 130, so the strip becomes 130 and scrolls. In a parent 120
// high a third is only 40, and the first row with its margins, 56, wins.
void RoomUploadsView::fitHeight() {
    if (rows_.empty()) return;
    column_->activate();
    const int all = content_->sizeHint().height();
    int threeRows = column_->contentsMargins().top();
    int shown = 0;
    for (int i = 0; i < column_->count() && shown < 3; ++i)
        if (QWidget* w = column_->itemAt(i)->widget(); w && !w->isHidden()) {
            threeRows += w->sizeHint().height() + (shown ? column_->spacing() : 0);
            ++shown;
        }
    threeRows += column_->contentsMargins().bottom();
    // The 8 is the column's top and bottom margin, 4 each; it has to change along with them.
    const int firstRow = column_->count() ? column_->itemAt(0)->sizeHint().height() + 8 : all;
    const int room = parentWidget() ? parentWidget()->height() / 3 : all;
    const int height = std::min(all, std::max(firstRow, std::min(threeRows, room)));
    scroll_->setVerticalScrollBarPolicy(height < all ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setFixedHeight(height);
}

}  // namespace kesto
