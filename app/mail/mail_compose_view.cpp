/*
 * Builds the widgets of the compose form over a MailComposeState and keeps the two in step. Edits
 * are written straight into the state's fields; changes of the state come back through its
 * notification, which runs rebuild() to renew chips, attachments and buttons. A recipient field
 * reaches its list and pending text only through the callbacks of its Config, so one class serves
 * both `to` and `cc`. Typing there takes one of two paths: text without a separator starts a
 * delayed search for suggestions, text with one is split into recipients at once.
 */
#include "mail/mail_compose_view.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <cmath>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/bind.h"
#include "core/api_client.h"
#include "core/log.h"
#include "link/chat_session.h"
#include "mail/mail_rules.h"
#include "ui/buttons.h"
#include "ui/format.h"
#include "ui/paint_utils.h"
#include "ui/palette.h"
#include "ui/panes.h"
#include "ui/progress_ring.h"
#include "ui/text_block.h"
#include "ui/theme.h"
#include "ui/wrap_layout.h"

namespace kesto {

namespace {

// Counted from the last edit: three letters typed within 200 ms of each other cause one search,
// not three.
constexpr auto kSuggestDelay = std::chrono::milliseconds(200);
constexpr int kMaxSuggestions = 8;

// A rounded box in the field colours, outlined; the error colours when asked.
class RoundedBox : public QWidget {
public:
    explicit RoundedBox(double radius, QWidget* parent = nullptr) : QWidget(parent), radius_(radius) {}
    void setError(bool error) {
        error_ = error;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppPalette& pal = AppPalette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(error_ ? pal.dangerSoftBorder : pal.border, 1));
        p.setBrush(error_ ? pal.dangerSoft : pal.surface);
        // The half-pixel inset keeps the one-pixel outline inside the widget: at width 100 the
        // path runs from 0.5 to 99.5 and the pen covers 0 to 100.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
    }

private:
    double radius_;
    bool error_ = false;
};

// A 16-pixel line icon.
class GlyphIcon : public QWidget {
public:
    // The colour is kept as a pointer to a palette member and looked up at each painting, so the
    // icon follows whatever palette is in force then.
    GlyphIcon(char32_t glyph, QColor AppPalette::*color, QWidget* parent) : QWidget(parent), glyph_(glyph), color_(color) {
        setFixedSize(16, 16);
    }
    void setColor(QColor AppPalette::*color) {
        color_ = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintGlyph(p, QRectF(rect()), glyph_, AppPalette::of(this).*color_, 16);
    }

private:
    char32_t glyph_;
    QColor AppPalette::*color_;
};

// The suggestions' card: radius 12 in the raised fill with the popover shadow, outlined in the
// dark theme; the list sits inside the shadow's reach.
class SuggestionPanel : public QWidget {
public:
    explicit SuggestionPanel(QWidget* parent) : QWidget(parent) {}
    static constexpr int kInset = 8;

protected:
    void paintEvent(QPaintEvent*) override {
        const AppPalette& pal = AppPalette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The shadow is painted outside the box but must still fall inside the widget, which clips
        // it. A panel of 200 by 120 gets a box from 8 to 192 across and from 2 to 112 down.
        const QRectF box = QRectF(rect()).adjusted(kInset, 2, -kInset, -kInset);
        paintBoxShadows(p, box, 12, pal.shadowPopover);
        paintRaisedBox(p, box, 12, pal.raisedSurface, themeOf(this));
    }
};

QLineEdit* plainLineEdit(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setFrame(false);
    // The field has no frame or focus ring of its own, because the rounded box around it draws the
    // outline.
    e->setAttribute(Qt::WA_MacShowFocusRect, false);
    e->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    return e;
}

}  // namespace

// ---- suggestions --------------------------------------------------------------------------------

RecipientSuggestionModel::RecipientSuggestionModel(QObject* parent)
    : KeyedListModel([](const RecipientSuggestion& s) { return QStringLiteral("compose-suggest-") + s.email; }, {}, parent) {}

QVariant RecipientSuggestionModel::data(const QModelIndex& index, int role) const {
    const RecipientSuggestion* s = row(index.row());
    if (!s) return {};
    switch (role) {
    case KeyRole: return QStringLiteral("compose-suggest-") + s->email;
    case Qt::AccessibleTextRole:
    case TitleRole: return s->name;
    case SubtitleRole:
        // A missing or empty department leaves the bare address, without a dangling separator.
        return s->departmentName && !s->departmentName->isEmpty() ? s->email + QStringLiteral(" · ") + *s->departmentName
                                                                  : s->email;
    case EmailRole: return s->email;
    default: return {};
    }
}

void RecipientSuggestionDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const AppPalette& pal = AppPalette::of(option.widget);
    const AppTheme& theme = themeOf(option.widget);
    const QRect r = option.rect.adjusted(4, 1, -4, -1);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected)) {
        p->setPen(Qt::NoPen);
        p->setBrush(pal.hoverFill);
        p->drawRoundedRect(QRectF(r), 8, 8);
    }
    const QRect text = r.adjusted(12, 0, -12, 0);
    const QFont titleFont = theme.font(TextRole::bodyLarge);
    const QFont subFont = theme.font(TextRole::bodySmall);
    const QFontMetrics tm(titleFont), sm(subFont);
    // Centres the two lines and their gap of 2 as one block. In a row of 52 the inner height is
    // 50, so fonts 20 and 16 high start 6 below its top.
    const int top = text.top() + (text.height() - tm.height() - sm.height() - 2) / 2;
    p->setFont(titleFont);
    p->setPen(pal.textPrimary);
    p->drawText(QRect(text.left(), top, text.width(), tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                tm.elidedText(index.data(RecipientSuggestionModel::TitleRole).toString(), Qt::ElideRight, text.width()));
    p->setFont(subFont);
    p->setPen(pal.textSecondary);
    p->drawText(QRect(text.left(), top + tm.height() + 2, text.width(), sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                sm.elidedText(index.data(RecipientSuggestionModel::SubtitleRole).toString(), Qt::ElideRight, text.width()));
    p->restore();
}

QSize RecipientSuggestionDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // This 52 has to agree with the row height in setSuggestions(), which sizes the list by it;
    // with the scroll bars off, a taller row would be cut.
    return {option.rect.width(), 52};
}

// ---- a recipient field --------------------------------------------------------------------------

RecipientFieldView::RecipientFieldView(Container& container, Config config, QWidget* parent)
    : QWidget(parent), container_(container), config_(std::move(config)), clock_(container.read(clockProvider)) {
    setObjectName(QStringLiteral("compose-") + config_.fieldId);
    const AppTheme& theme = themeOf(this);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    auto* label = new TextBlock(config_.label, theme.font(TextRole::labelSmall), &AppPalette::textSecondary, this);
    col->addWidget(label);
    box_ = new RoundedBox(10, this);
    flow_ = new WrapLayout(6, 6, Qt::AlignLeft, box_);
    flow_->setContentsMargins(10, 8, 10, 8);
    input_ = plainLineEdit(box_);
    input_->setObjectName(QStringLiteral("compose-") + config_.fieldId + QStringLiteral("-input"));
    input_->setPlaceholderText(QStringLiteral("이름 또는 메일 주소"));
    input_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    input_->setMinimumWidth(160);
    input_->setMaximumWidth(420);
    input_->setMinimumHeight(28);
    flow_->addWidget(input_);
    col->addWidget(box_);
    errorText_ = new TextBlock(QString(), theme.font(TextRole::bodySmall), &AppPalette::dangerText, this);
    errorText_->setObjectName(QStringLiteral("compose-") + config_.fieldId + QStringLiteral("-error"));
    errorText_->hide();
    col->addWidget(errorText_);
    model_ = new RecipientSuggestionModel(this);
    panel_ = new SuggestionPanel(this);
    auto* panelCol = new QVBoxLayout(panel_);
    // Four pixels of padding inside the painted card: its edge lies 2 below the top of the panel
    // and 8 above the bottom, which gives 6 and 12 here.
    panelCol->setContentsMargins(SuggestionPanel::kInset, 2 + 4, SuggestionPanel::kInset, SuggestionPanel::kInset + 4);
    list_ = new QListView(panel_);
    list_->setObjectName(QStringLiteral("compose-") + config_.fieldId + QStringLiteral("-suggestions"));
    list_->setModel(model_);
    list_->setItemDelegate(new RecipientSuggestionDelegate(list_));
    list_->setFrameShape(QFrame::NoFrame);
    list_->viewport()->setAutoFillBackground(false);
    list_->setAttribute(Qt::WA_TranslucentBackground);
    list_->setMouseTracking(true);
    // Clicking a suggestion must not take the keyboard focus from the input, where the user is
    // still typing.
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    panelCol->addWidget(list_);
    panel_->hide();
    col->addWidget(panel_);
    connect(list_, &QListView::clicked, this,
            [this](const QModelIndex& index) { commit(index.data(RecipientSuggestionModel::EmailRole).toString()); });
    // textEdited reports the user's edits only, not setText(), so the texts that refresh() and the
    // handler itself put into the input do not start the handler again.
    connect(input_, &QLineEdit::textEdited, this, [this](const QString& t) { textEdited(t); });
    connect(input_, &QLineEdit::returnPressed, this, [this] { commit(input_->text()); });
    // Shows what the state already holds, such as the recipients of a draft.
    refresh();
}

RecipientFieldView::~RecipientFieldView() {
    // A search still waiting for its delay has no field left to fill.
    if (debounce_) debounce_->cancel();
}

void RecipientFieldView::refresh() {
    // Deleted later and not at once, because this can run from the click of a chip's own remove
    // button, which must survive until its signal has returned.
    for (QWidget* w : chipWidgets_) w->deleteLater();
    chipWidgets_.clear();
    // The chips go before the input: take it out and put it back last.
    flow_->removeWidget(input_);
    const AppTheme& theme = themeOf(this);
    for (const QString& address : config_.chips()) {
        auto* chip = new RoundedBox(14, box_);
        chip->setObjectName(QStringLiteral("compose-chip-") + address);
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(10, 2, 2, 2);
        row->setSpacing(2);
        row->addWidget(new TextBlock(address, theme.font(TextRole::labelMedium), &AppPalette::textPrimary, chip));
        auto* remove = new AppIconButton(glyph::close, QStringLiteral("빼기"), 24, 14, &AppPalette::textSecondary, chip);
        remove->setObjectName(QStringLiteral("compose-chip-remove-") + address);
        // The address is captured by value: the loop's reference points into the list that
        // onRemove changes.
        connect(remove, &QAbstractButton::clicked, this, [this, address] { config_.onRemove(address); });
        row->addWidget(remove);
        flow_->addWidget(chip);
        chipWidgets_.push_back(chip);
    }
    flow_->addWidget(input_);
    // Set only when different, since setText() moves the cursor to the end. An upload's progress
    // also triggers a refresh, and would otherwise disturb somebody typing in the middle of an
    // address.
    if (input_->text() != config_.input()) input_->setText(config_.input());
    box_->updateGeometry();
    updateGeometry();
}

void RecipientFieldView::setError(std::optional<QString> error) {
    error_ = std::move(error);
    errorText_->setText(error_.value_or(QString()));
    errorText_->setVisible(error_.has_value());
    static_cast<RoundedBox*>(box_)->setError(error_.has_value());
}

void RecipientFieldView::setSuggestions(std::vector<RecipientSuggestion> rows) {
    model_->setRows(std::move(rows));
    const int n = model_->rowCount();
    // The list is exactly as tall as its rows, so three suggestions take 156 pixels and nothing
    // needs scrolling.
    list_->setFixedHeight(n * 52);
    panel_->setVisible(n > 0);
}

void RecipientFieldView::textEdited(const QString& text) {
    // The state is written first: it counts as unsent content, and refresh() copies it back into
    // the input when the two differ.
    config_.input() = text;
    if (error_) setError(std::nullopt);
    if (!holdsRecipientSeparator(text)) {
        // Each edit drops the search that the previous one had scheduled, before a new one is
        // scheduled or the empty text closes the list.
        if (debounce_) debounce_->cancel();
        const QString query = text.trimmed();
        if (query.isEmpty()) {
            setSuggestions({});
            return;
        }
        QPointer<RecipientFieldView> self = this;
        // The callback belongs to the clock's timer and not to this widget, so it holds a weak
        // pointer and tests it before starting the search.
        debounce_ = clock_->startTimer(kSuggestDelay, [self, query] {
            if (self) self->scope_.start(self->search(query), QStringLiteral("직원을 찾지 못했습니다"));
        });
        return;
    }
    const RecipientSplit split = splitRecipientText(text);
    QStringList invalid;
    for (const QString& piece : split.pieces) {
        if (piece.trimmed().isEmpty()) continue;
        if (!config_.onAdd(piece)) invalid << piece.trimmed();
    }
    QStringList left = invalid;
    if (!split.rest.isEmpty()) left << split.rest;
    const QString next = left.join(QLatin1Char(' '));
    config_.input() = next;
    input_->setText(next);
    input_->setCursorPosition(int(next.size()));
    setSuggestions({});
    if (invalid.isEmpty()) setError(std::nullopt);
    else setError(QStringLiteral("올바른 메일 주소가 아닙니다: ") + invalid.join(QStringLiteral(", ")));
}

void RecipientFieldView::commit(const QString& text) {
    if (debounce_) debounce_->cancel();
    // Makes the answer of a search still under way outdated, so it cannot open the list again
    // after the address was taken.
    ++searchGeneration_;
    if (text.trimmed().isEmpty()) {
        config_.input().clear();
        input_->clear();
        setSuggestions({});
        return;
    }
    // True also for an address already in one of the lists, so a duplicate disappears from the
    // input without an error.
    if (config_.onAdd(text)) {
        // clear() on the widget does not emit textEdited, so the state's copy has to be emptied by
        // hand.
        config_.input().clear();
        input_->clear();
        setSuggestions({});
        setError(std::nullopt);
        // After a click on a suggestion or the Enter key the next address can be typed straight
        // away.
        input_->setFocus();
    } else {
        // The text stays in the input to be corrected; the next edit takes the error away.
        setError(QStringLiteral("올바른 메일 주소가 아닙니다"));
    }
}

QCoro::Task<void> RecipientFieldView::search(QString query) {
    // Answers may arrive out of order. If "ki" is search 1 and "kim" search 2, a late answer to 1
    // finds the counter at 2 and is thrown away.
    const int generation = ++searchGeneration_;
    const LifeGuard alive = scope_.guard();
    const std::shared_ptr<ChatSession> session = container_.read(chatSessionProvider);
    if (!session || !session->chatApi) co_return;
    MailApi api(session->chatApi->clientPtr());
    std::vector<RecipientSuggestion> found;
    std::exception_ptr failure;
    try {
        found = co_await api.searchMailRecipients(query);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // A failed search is only logged, since addresses can be typed without suggestions. This
        // comes before the guard is tested and therefore must not use members.
        logDebugLine(QStringLiteral("직원을 찾지 못했습니다: "), describeException(failure));
        co_return;
    }
    // The guard goes first, because the counter is a member and may be read only while the field
    // exists.
    if (!alive || generation != searchGeneration_) co_return;
    std::vector<RecipientSuggestion> shown;
    for (RecipientSuggestion& s : found) {
        // The limit counts the rows shown, not those found: of ten found with three already taken,
        // seven appear.
        if (int(shown.size()) >= kMaxSuggestions) break;
        if (!config_.isTaken(s.email)) shown.push_back(std::move(s));
    }
    setSuggestions(std::move(shown));
}

// ---- the form -----------------------------------------------------------------------------------

MailComposeView::MailComposeView(Container& container, std::optional<MailComposeDraft> draft, QWidget* parent)
    : QWidget(parent), container_(container), state_(std::make_unique<MailComposeState>(container, std::move(draft))) {
    setObjectName(QStringLiteral("mail-compose-view"));
    if (state_->draft()) setProperty("subject", state_->draft()->subject);  // what the route brought
    const AppTheme& theme = themeOf(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the column take the width of the scroll area, so its contents wrap instead of running
    // out sideways.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    column_ = new QWidget(scroll);
    column_->setObjectName(QStringLiteral("mail-compose-form"));
    scroll->setWidget(column_);
    auto* col = new QVBoxLayout(column_);
    col->setSpacing(12);

    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    title_ = new TextBlock(QStringLiteral("메일 쓰기"), theme.font(TextRole::titleLarge), &AppPalette::textPrimary, column_);
    title_->setMaximumLines(1);
    head->addWidget(title_, 1);
    head->addStretch();
    auto* attach = new AppButton(ButtonKind::outlined, QStringLiteral("첨부"), column_);
    attach->setObjectName(QStringLiteral("compose-attach"));
    attach->setIcon(glyph::paperclip);
    head->addWidget(attach);
    auto* send = new AppButton(ButtonKind::solid, QStringLiteral("보내기"), column_);
    send->setObjectName(QStringLiteral("compose-send"));
    send->setIcon(glyph::send);
    head->addWidget(send);
    // The ring is a child of the send button, placed by hand outside any layout; rebuild() shows
    // it in place of the button's icon while a mail is being sent.
    auto* busy = new ProgressRing(16, send);
    busy->setObjectName(QStringLiteral("compose-sending"));
    busy->move(12, 12);
    busy->hide();
    attach_ = attach;
    send_ = send;
    col->addLayout(head);

    // Built once and not renewed by rebuild(), because the names come from the draft, which does
    // not change after construction.
    if (state_->draft() && !state_->draft()->droppedAttachmentNames.isEmpty()) {
        auto* notice = new RoundedBox(10, column_);
        notice->setObjectName(QStringLiteral("compose-dropped"));
        auto* row = new QHBoxLayout(notice);
        row->setContentsMargins(12, 10, 12, 10);
        row->addWidget(new GlyphIcon(glyph::info, &AppPalette::textSecondary, notice), 0, Qt::AlignTop);
        auto* text = new TextBlock(QStringLiteral("원본 첨부 파일은 함께 전달되지 않습니다: ") +
                                       state_->draft()->droppedAttachmentNames.join(QStringLiteral(", ")),
                                   theme.font(TextRole::bodySmall), &AppPalette::textSecondary, notice);
        row->addWidget(text, 1);
        col->addWidget(notice);
    }

    // The callbacks below capture this bare pointer, so state_ must keep the same object for as
    // long as the fields can call them.
    MailComposeState* s = state_.get();
    // The two member pointers pick the list and the pending text, so this one function builds both
    // the `to` and the `cc` field.
    auto field = [this, s](const QString& label, const QString& id, QStringList MailComposeState::*list,
                           QString MailComposeState::*input) {
        RecipientFieldView::Config c;
        c.label = label;
        c.fieldId = id;
        c.chips = [s, list]() -> const QStringList& { return s->*list; };
        // Returns a reference, because the field writes the typed text into the state through it.
        c.input = [s, input]() -> QString& { return s->*input; };
        c.onAdd = [s, list](const QString& t) { return s->addRecipient(s->*list, t); };
        c.onRemove = [s, list](const QString& a) {
            (s->*list).removeAll(a);
            // The list is changed directly here, so the redraw has to be asked for; addRecipient()
            // does that itself.
            s->changes.notify();
        };
        // Looks in both lists, so somebody already in `cc` is not suggested for `to` either.
        c.isTaken = [s](const QString& a) { return s->isRecipientTaken(a); };
        return new RecipientFieldView(container_, std::move(c), column_);
    };
    to_ = field(QStringLiteral("받는 사람"), QStringLiteral("to"), &MailComposeState::toRecipients, &MailComposeState::toInput);
    cc_ = field(QStringLiteral("참조"), QStringLiteral("cc"), &MailComposeState::ccRecipients, &MailComposeState::ccInput);
    col->addWidget(to_);
    col->addWidget(cc_);

    col->addWidget(new TextBlock(QStringLiteral("제목"), theme.font(TextRole::labelSmall), &AppPalette::textSecondary, column_));
    subject_ = new QLineEdit(column_);
    subject_->setObjectName(QStringLiteral("compose-subject"));
    subject_->setMaxLength(500);
    subject_->setText(s->subject);
    subject_->setMinimumHeight(36);
    col->addWidget(subject_);
    body_ = new QPlainTextEdit(column_);
    body_->setObjectName(QStringLiteral("compose-body"));
    body_->setPlaceholderText(QStringLiteral("내용"));
    body_->setPlainText(s->body);
    // At least ten lines, and as tall as its text: the form's scroll area scrolls, not the editor.
    body_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The 16 is added for the space around the text: with a line spacing of 18 the least height is
    // 196.
    const int tenLines = QFontMetrics(body_->font()).lineSpacing() * 10 + 16;
    body_->setMinimumHeight(tenLines);
    QPlainTextEdit* bodyEdit = body_;
    connect(body_->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, body_,
            [bodyEdit, tenLines](const QSizeF& size) {
                // The layout of a plain text editor gives its height in lines, not pixels. At a
                // spacing of 18, 25 lines need 466 pixels, while 4 lines need 88 and the least
                // height of 196 holds.
                const int lines = int(std::ceil(size.height()));
                const int height = lines * QFontMetrics(bodyEdit->font()).lineSpacing() + 16;
                bodyEdit->setMinimumHeight(std::max(tenLines, height));
            });
    col->addWidget(body_, 1);

    attachmentArea_ = new QWidget(column_);
    auto* area = new QVBoxLayout(attachmentArea_);
    area->setContentsMargins(0, 0, 0, 0);
    area->setSpacing(8);
    total_ = new TextBlock(QString(), theme.font(TextRole::labelSmall, 12, 700), &AppPalette::textSecondary, attachmentArea_);
    total_->setObjectName(QStringLiteral("compose-total"));
    area->addWidget(total_);
    chipsHost_ = new QWidget(attachmentArea_);
    chips_ = new WrapLayout(6, 6, Qt::AlignLeft, chipsHost_);
    chips_->setContentsMargins(0, 0, 0, 0);
    area->addWidget(chipsHost_);
    col->addWidget(attachmentArea_);
    col->addStretch();

    // Connected after the fields were filled, so putting in the draft's texts does not write them
    // back to the state.
    connect(subject_, &QLineEdit::textChanged, this, [s](const QString& t) { s->subject = t; });
    connect(body_, &QPlainTextEdit::textChanged, this, [this, s] { s->body = body_->toPlainText(); });
    connect(attach, &QAbstractButton::clicked, this, [this, s] {
        // Runs on its own after the click has returned; the state checks after its wait whether
        // form and page still exist.
        runDetached(s->pickAttachments(this), QStringLiteral("파일을 가져오지 못했습니다"));
    });
    connect(send, &QAbstractButton::clicked, this, [this, s] { runDetached(s->send(this), QStringLiteral("메일을 보내지 못했습니다")); });
    // Bound last, since rebuild() uses the buttons, both recipient fields and the attachment area,
    // which must exist by then.
    bindView(this, s->changes, [this] { rebuild(); });
}

MailComposeView::~MailComposeView() = default;

void MailComposeView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool phone = isPhoneWidth(this);
    const int pad = phone ? 12 : 20;
    column_->layout()->setContentsMargins(pad, pad, pad, pad);
    // On a phone-width window the title gives its room to the two buttons.
    title_->setVisible(!phone);
}

void MailComposeView::rebuild() {
    // The file ids are collected when sending starts, so a file attached during the request would
    // not go with the mail.
    attach_->setEnabled(!state_->sending);
    send_->setEnabled(!state_->sending);
    if (auto* busy = send_->findChild<ProgressRing*>(QStringLiteral("compose-sending"))) busy->setVisible(state_->sending);
    static_cast<AppButton*>(send_)->setIcon(state_->sending ? std::nullopt : std::optional<char32_t>(glyph::send));
    // Only the recipient fields are read back from the state. Subject and body flow one way, from
    // editor to state, so a redraw leaves their cursor and selection alone.
    to_->refresh();
    cc_->refresh();
    rebuildAttachments();
}

void MailComposeView::rebuildAttachments() {
    // takeAt() hands over the layout item but not the widget in it, so both are freed. The widget
    // goes later, because the click on its remove button may be what led here.
    while (QLayoutItem* item = chips_->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    const auto& list = state_->attachments;
    attachmentArea_->setVisible(!list.empty());
    // Comes after the old chips are cleared, so removing the last attachment leaves none behind in
    // the hidden area.
    if (list.empty()) return;
    const std::int64_t sum = state_->attachmentBytes();
    total_->setText(QStringLiteral("첨부 ") + QString::number(list.size()) + QStringLiteral("개 · ") + formatFileSize(sum) +
                    QStringLiteral(" / 25MB"));
    // Only the attachments are summed here. send() adds subject and body, so it can refuse a mail
    // whose total still shows in the normal colour.
    total_->setColor(sum > kMaxMailBytes ? &AppPalette::dangerText : &AppPalette::textSecondary);
    const AppTheme& theme = themeOf(this);
    for (const auto& a : list) {
        const bool failed = a->error.has_value();
        auto* chip = new RoundedBox(10, chipsHost_);
        chip->setObjectName(QStringLiteral("compose-file-") + a->name);
        chip->setError(failed);
        chip->setMaximumWidth(320);
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(10, 4, 4, 4);
        row->setSpacing(6);
        row->addWidget(new GlyphIcon(failed ? glyph::triangleAlert : glyph::file,
                                     failed ? &AppPalette::dangerText : &AppPalette::textSecondary, chip));
        auto* name = new TextBlock(a->name, theme.font(TextRole::bodyLarge, 13), &AppPalette::textPrimary, chip);
        name->setMaximumLines(1);
        row->addWidget(name, 1);
        // An attachment is in one of three states, each with its own ending: the error text, a
        // progress bar, or the file size once it is done.
        if (failed) {
            auto* e = new TextBlock(*a->error, theme.font(TextRole::bodySmall), &AppPalette::dangerText, chip);
            e->setMaximumLines(1);
            row->addWidget(e);
        } else if (a->uploading()) {
            auto* bar = new QProgressBar(chip);
            bar->setObjectName(QStringLiteral("compose-progress-") + a->name);
            bar->setRange(0, 1000);
            // The progress is a fraction from 0 to 1 and the bar runs to 1000, so 0.75 becomes
            // 750.
            bar->setValue(int(a->progress * 1000));
            bar->setTextVisible(false);
            bar->setFixedSize(48, 3);
            row->addWidget(bar);
        } else {
            row->addWidget(new TextBlock(formatFileSize(a->size), theme.font(TextRole::bodySmall), &AppPalette::textSecondary, chip));
        }
        auto* remove = new AppIconButton(glyph::close, QStringLiteral("첨부 빼기"), 24, 16, &AppPalette::textSecondary, chip);
        remove->setObjectName(QStringLiteral("compose-remove-") + a->name);
        // The pointer tells apart two attachments of the same name. removeAttachment() only
        // compares it with the entries of its list.
        const ComposeAttachment* identity = a.get();
        connect(remove, &QAbstractButton::clicked, this, [this, identity] { state_->removeAttachment(identity); });
        row->addWidget(remove);
        chips_->addWidget(chip);
    }
    // The number of chip rows may have changed, so the layout around them is asked to work out the
    // height again.
    chipsHost_->updateGeometry();
}

}  // namespace kesto
