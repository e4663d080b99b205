/*
 * Implements the message input: a text field with send button, attachment and mention buttons, a
 * list of people to mention, a reply bar, and file drops. Key events go from the field to the
 * composer, which offers them to the mention list first and then to the Enter rules. Every text or
 * caret change ends in one handler that reports new text to the owner and then rebuilds the
 * derived state: send button, limit note, mention list and reply bar. The same field and send
 * button move between a desktop box and a phone row as the width changes. Sending, attaching and
 * dropped files are passed to the owner's callbacks.
 */
#include "chat/composer.h"

#include <QAbstractTextDocumentLayout>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QUrl>
#include <QVBoxLayout>

#include "core/helpers.h"
#include "core/state_container.h"
#include "ui/format.h"
#include "ui/motion.h"
#include "ui/paint_utils.h"
#include "ui/panes.h"
#include "ui/text_block.h"
#include "ui/theme.h"
#include "file_drop/dropped_files.h"

namespace kesto {

bool isControlHeld(Qt::KeyboardModifiers modifiers) { return modifiers.testFlag(Qt::ControlModifier); }
bool isShiftHeld(Qt::KeyboardModifiers modifiers) { return modifiers.testFlag(Qt::ShiftModifier); }

// Decides what Enter does, and the order of the tests matters. With the enter setting, Enter sends
// and Shift+Enter breaks the line. With ctrlEnter, plain Enter breaks the line and Ctrl+Enter
// sends. Shift wins over Ctrl, so Ctrl+Shift+Enter is a line break under both.
EnterKeyAction enterKeyAction(int key, bool press, bool autoRepeat, Qt::KeyboardModifiers modifiers, bool composing,
                              ComposerSendKey sendKey) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return EnterKeyAction::passOn;
    if (!press) return EnterKeyAction::passOn;
    // That Enter belongs to the input method: it commits the composition, nothing more.
    if (composing) return EnterKeyAction::commitComposition;
    // A held Enter acts once: its repeats neither send again nor add more line breaks.
    if (autoRepeat) return EnterKeyAction::nothing;
    const bool sendOnEnter = sendKey == ComposerSendKey::enter || isControlHeld(modifiers);
    return sendOnEnter && !isShiftHeld(modifiers) ? EnterKeyAction::send : EnterKeyAction::lineBreak;
}

QString attachChoiceName(AttachChoice choice) {
    switch (choice) {
    case AttachChoice::camera: return QStringLiteral("AttachChoice.camera");
    case AttachChoice::gallery: return QStringLiteral("AttachChoice.gallery");
    case AttachChoice::file: return QStringLiteral("AttachChoice.file");
    }
    return {};
}

// Finds the "@" word that ends at the caret. In "안녕 @김" with the caret at 5 the query is "김" and
// at is 5 - 1 - 1 = 3, the index of the "@". In "a@b" there is none, because the "@" must open the
// text or follow white space. Positions count UTF-16 units, as QTextCursor does.
std::optional<MentionQuery> mentionQueryBefore(const QString& text, int caret) {
    if (caret < 0 || caret > text.size()) return std::nullopt;
    // \z, not $: a "$" would also match before a final line break.
    static const QRegularExpression pattern(QStringLiteral("(^|\\s)@([^\\s@]*)\\z"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    const QString before = text.left(caret);
    const QRegularExpressionMatch m = pattern.match(before);
    if (!m.hasMatch()) return std::nullopt;
    MentionQuery q;
    q.query = m.captured(2);
    q.at = int(before.size() - q.query.size() - 1);
    return q;
}

// Matches anywhere in the name, with case. An empty query is contained in every name, so a bare
// "@" lists all candidates, in their given order.
std::vector<UserRow> filterMentionCandidates(const std::vector<UserRow>& candidates, const QString& query) {
    std::vector<UserRow> out;
    for (const UserRow& u : candidates)
        if (u.name.contains(query, Qt::CaseSensitive)) out.push_back(u);
    return out;
}

// Goes by the final text: a person who was picked but whose "@name" has since been deleted from
// the body gets no id.
std::vector<QString> mentionedIds(const QString& body, const MentionPicks& mentions) {
    std::vector<QString> ids;
    for (const auto& [name, id] : mentions)
        if (body.contains(QLatin1Char('@') + name)) ids.push_back(id);
    return ids;
}

QStringList droppedLocalPaths(const QMimeData* mime) {
    if (!mime || !mime->hasUrls()) return {};
    return plugins::localPathsOf(mime->urls());
}

// ---- field -----------------------------------------------------------------------------------

ComposerField::ComposerField(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("composer"));
    setFrameShape(QFrame::NoFrame);
    // Tab moves the focus and is not typed as a character; event() lets the composer have it
    // first.
    setTabChangesFocus(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Breaks inside a word when it must, so a long link still fits the width; there is no
    // horizontal scroll bar to reach it with.
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Neither the viewport nor the field fills its background, so the box or the pill painted
    // behind them shows through.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    document()->setDocumentMargin(2);
    setInputMethodHints(Qt::ImhMultiLine | Qt::ImhNoAutoUppercase);
}

// The handler comes first, and true from it means the key is used up. Otherwise the base class
// would also type a line break for an Enter that has just sent the message.
void ComposerField::keyPressEvent(QKeyEvent* event) {
    if (keyHandler && keyHandler(event)) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// QWidget's own event handling moves the focus on Tab before keyPressEvent is reached, so the
// handler has to be asked here. If it declines, Tab moves the focus as usual.
bool ComposerField::event(QEvent* event) {
    // Tab reaches the composer before it moves the focus (it picks a listed mention).
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab && keyHandler &&
        keyHandler(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QPlainTextEdit::event(event);
}

// Releases go to the handler too, so that while the mention list is open it takes both halves of
// its keys.
void ComposerField::keyReleaseEvent(QKeyEvent* event) {
    if (keyHandler && keyHandler(event)) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyReleaseEvent(event);
}

void ComposerField::inputMethodEvent(QInputMethodEvent* event) {
    // Set before the base class runs, because that call may change the document and fire signals.
    // A commit carries an empty preedit string and so ends the composition here.
    composing_ = !event->preeditString().isEmpty();
    QPlainTextEdit::inputMethodEvent(event);
}

void ComposerField::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    if (onFocus) onFocus(true);
}

void ComposerField::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    // A flag left set after the focus is gone would make the next Enter commit a composition that
    // no longer exists, and the message would not be sent.
    composing_ = false;
    if (onFocus) onFocus(false);
}

// Pasted and dropped text is taken as plain text, whatever else the source offers.
bool ComposerField::canInsertFromMimeData(const QMimeData* source) const { return source && source->hasText(); }

void ComposerField::insertFromMimeData(const QMimeData* source) {
    // Inserting through the cursor replaces the selected text, as an ordinary paste does.
    if (source && source->hasText()) textCursor().insertText(source->text());
}

// ---- mention list ----------------------------------------------------------------------------

MentionListModel::MentionListModel(QObject* parent)
    : KeyedListModel([](const UserRow& u) { return QStringLiteral("mention-") + u.id; }, {}, parent) {}

// A row outside the list gives an empty value. The key has the same "mention-" prefix as the
// model's key function and as the lookup in rebuild(); all three have to agree for the highlight
// to be kept.
QVariant MentionListModel::data(const QModelIndex& index, int role) const {
    const UserRow* r = row(index.row());
    if (!r) return {};
    const UserRow& u = *r;
    switch (role) {
    case KeyRole: return QStringLiteral("mention-") + u.id;
    case TitleRole:
    case Qt::AccessibleTextRole: return appendTitleToName(u.name, u.position, u.title);
    case DepartmentRole: return u.departmentName.value_or(QString());
    default: return {};
    }
}

namespace {
constexpr int kRowOneLine = 36;
constexpr int kRowTwoLines = 48;
}  // namespace

// Paints the title alone in the middle of the row, or the title with the department under it. Both
// are cut with an ellipsis at the row's inner width.
void MentionRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const AppPalette& pal = AppPalette::of(option.widget);
    const AppTheme& theme = themeOf(option.widget);
    // The gap around the rectangle keeps the highlights of neighbouring rows apart.
    const QRect r = option.rect.adjusted(4, 1, -4, -1);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected)) {
        p->setPen(Qt::NoPen);
        p->setBrush(pal.hoverFill);
        p->drawRoundedRect(QRectF(r), 8, 8);
    }
    const QString title = index.data(MentionListModel::TitleRole).toString();
    const QString department = index.data(MentionListModel::DepartmentRole).toString();
    const QRect text = r.adjusted(10, 0, -10, 0);
    const QFont titleFont = theme.font(KitText::nameLabel);
    const QFont deptFont = theme.font(TextRole::bodySmall);
    p->setFont(titleFont);
    p->setPen(pal.textPrimary);
    const QFontMetrics tm(titleFont);
    if (department.isEmpty()) {
        p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, tm.elidedText(title, Qt::ElideRight, text.width()));
    } else {
        const QFontMetrics dm(deptFont);
        // Centres the two lines and the 2 pixels between them as one block. In a 48-pixel row 46
        // remain after the inset; with line heights 18 and 15 the block starts (46 - 18 - 15 - 2)
        // / 2 = 5 pixels down.
        const int top = text.top() + (text.height() - tm.height() - dm.height() - 2) / 2;
        p->drawText(QRect(text.left(), top, text.width(), tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    tm.elidedText(title, Qt::ElideRight, text.width()));
        p->setFont(deptFont);
        p->setPen(pal.textSecondary);
        p->drawText(QRect(text.left(), top + tm.height() + 2, text.width(), dm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    dm.elidedText(department, Qt::ElideRight, text.width()));
    }
    p->restore();
}

// rebuild() adds up the same two constants to set the list's height, so a change to the row
// heights concerns both.
QSize MentionRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const bool two = !index.data(MentionListModel::DepartmentRole).toString().isEmpty();
    return {option.rect.width(), two ? kRowTwoLines : kRowOneLine};
}

ComposerToolbarButton::ComposerToolbarButton(char32_t glyph, const QString& tooltip, QWidget* parent)
    : AppIconButton(glyph, tooltip, 30, 18, &AppPalette::textSecondary, parent) {}

// ---- the composer's own pieces ---------------------------------------------------------------

// The desktop's rounded box: the accent border while the field has focus or files hover.
class Composer::Box : public QWidget {
public:
    explicit Box(Composer* owner) : QWidget(owner), owner_(owner) { setObjectName(QStringLiteral("composer-box")); }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppPalette& pal = AppPalette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double width = owner_->dragHover_ ? 2 : 1;
        // A pen is centred on its path, so the path moves in by half the pen's width; the border
        // would otherwise be cut at the widget's edge.
        const QRectF r = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
        // The colour fades with the emphasis value, from the plain border at 0 to the accent at 1.
        // The width does not fade; it switches as soon as files hover.
        p.setPen(QPen(lerpColor(pal.border, pal.accent, owner_->emphasis_->value()), width));
        p.setBrush(pal.surface);
        p.drawRoundedRect(r, 14, 14);
    }

private:
    Composer* owner_;
};

// Around the field: nothing on the desktop; on phones a filled pill, ringed in the accent
// colour while focused.
class Composer::FieldFrame : public QWidget {
public:
    FieldFrame(Composer* owner, QWidget* field) : QWidget(owner), owner_(owner) {
        auto* l = new QHBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(field);
    }
    // The margins belong to the pill: without it the field fills the frame and the desktop box
    // supplies the spacing.
    void setPill(bool pill) {
        pill_ = pill;
        layout()->setContentsMargins(pill ? QMargins(16, 4, 12, 4) : QMargins(0, 0, 0, 0));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!pill_) return;
        const AppPalette& pal = AppPalette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half the height gives round ends while the field is low, and 24 is the limit as it
        // grows. A frame 40 high gets radius 20; one 140 high gets 24 and not 70.
        const double radius = std::min(24.0, height() / 2.0);
        p.setPen(Qt::NoPen);
        p.setBrush(pal.fieldFill);
        p.drawRoundedRect(QRectF(rect()), radius, radius);
        const double e = owner_->emphasis_->value();
        if (e > 0) {
            QColor ring = pal.accent;
            // The ring fades in through its alpha, multiplied by the accent colour's own.
            ring.setAlphaF(ring.alphaF() * e);
            p.setPen(QPen(ring, 2));
            p.setBrush(Qt::NoBrush);
            // Moved in by half the 2-pixel pen, with the radius reduced by the same 1, so the
            // ring's outer edge follows the pill's outline.
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius - 1, radius - 1);
        }
    }

private:
    Composer* owner_;
    bool pill_ = false;
};

// The round send button: accent when a message can go, the disabled colours otherwise.
class Composer::SendButton : public HoverButton {
public:
    explicit SendButton(QWidget* parent) : HoverButton(parent) {
        setObjectName(QStringLiteral("send"));
        setToolTip(QStringLiteral("보내기"));
        setAccessibleName(QStringLiteral("보내기"));
        setCursor(Qt::PointingHandCursor);
        // Tab can reach the button, but a click does not take the focus, so the user can go on
        // typing after sending.
        setFocusPolicy(Qt::TabFocus);
    }
    // Called by applyLayout() with 48 on phones and 36 on the desktop. The ellipse follows the
    // box, while the glyph stays at 18.
    void setBox(int box) {
        box_ = box;
        setFixedSize(box, box);
    }
    QSize sizeHint() const override { return {box_, box_}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppPalette& pal = AppPalette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = isEnabled() ? (isHovered() || isDown() ? pal.accentHover : pal.accentFill) : pal.mutedFill;
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        paintGlyph(p, QRectF(rect()), glyph::send, isEnabled() ? pal.onAccent : pal.textTertiary, 18);
    }

private:
    int box_ = 36;
};

// ---- composer --------------------------------------------------------------------------------

namespace {

// Makes a widget with a horizontal layout and hands the layout back through the reference. The
// widget belongs to the given parent, and the caller still has to place it.
QWidget* row(QWidget* parent, QBoxLayout*& layout, QMargins margins, int spacing) {
    auto* w = new QWidget(parent);
    layout = new QHBoxLayout(w);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    return w;
}

}  // namespace

// The pieces are built first and the signals and bindings are connected after them, since their
// handlers use nearly every member. The last two calls put the shared field and send button into a
// row and bring the derived state in line with the initial text.
Composer::Composer(Container& container, Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), mentions_(options_.initialMentions), lastText_(options_.initialText) {
    // Without a callback for files the composer takes no drops itself, and drags go on to whatever
    // lies behind it.
    setAcceptDrops(bool(options_.onFilesDropped));
    emphasis_ = new MotionController(std::chrono::milliseconds(200), this);
    connect(emphasis_, &MotionController::valueChanged, this, [this] {
        box_->update();
        fieldFrame_->update();
    });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The mention list and the reply bar, inset as the box is.
    auto* top = new QWidget(this);
    auto* topColumn = new QVBoxLayout(top);
    topColumn->setContentsMargins(12, 4, 12, 0);
    topColumn->setSpacing(4);
    column->addWidget(top);

    mentionModel_ = new MentionListModel(this);
    mentionList_ = new QListView(top);
    mentionList_->setObjectName(QStringLiteral("mention-list"));
    mentionList_->setModel(mentionModel_);
    mentionList_->setItemDelegate(new MentionRowDelegate(mentionList_));
    mentionList_->setFrameShape(QFrame::NoFrame);
    mentionList_->setMouseTracking(true);
    // The list never takes the focus. Typing goes on in the field, and the arrow keys reach the
    // list through onKey().
    mentionList_->setFocusPolicy(Qt::NoFocus);
    mentionList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Rows have two different heights, so the view may not measure one and use it for all.
    mentionList_->setUniformItemSizes(false);
    mentionList_->hide();
    connect(mentionList_, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && index.row() < int(mentionModel_->rows().size()))
            pickMention(mentionModel_->rows()[size_t(index.row())]);
    });
    topColumn->addWidget(mentionList_);

    QBoxLayout* replyRow = nullptr;
    replyBar_ = row(top, replyRow, {12, 6, 4, 6}, 8);
    replyBar_->setObjectName(QStringLiteral("reply-preview"));
    replyBar_->setAutoFillBackground(true);
    auto* replyIcon = new AppIconButton(glyph::reply, QString(), 20, 16, &AppPalette::accent, replyBar_);
    replyIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    replyIcon->setFocusPolicy(Qt::NoFocus);
    replyText_ = new TextBlock(QString(), themeOf(this).font(KitText::secondary), &AppPalette::textSecondary, replyBar_);
    replyText_->setMaximumLines(2);
    auto* cancelReply = new AppIconButton(glyph::close, QStringLiteral("답장 취소"), 32, 16, &AppPalette::textSecondary, replyBar_);
    cancelReply->setObjectName(QStringLiteral("reply-cancel"));
    connect(cancelReply, &QAbstractButton::clicked, this, [this] {
        if (options_.onCancelReply) options_.onCancelReply();
    });
    replyRow->addWidget(replyIcon, 0, Qt::AlignVCenter);
    replyRow->addWidget(replyText_, 1);
    replyRow->addWidget(cancelReply, 0, Qt::AlignVCenter);
    replyBar_->hide();
    topColumn->addWidget(replyBar_);

    field_ = new ComposerField;
    // Done before textChanged is connected, so the initial text is not reported to the owner as
    // typing or as a changed draft. lastText_ already holds the same text.
    field_->setPlainText(options_.initialText);
    field_->moveCursor(QTextCursor::End);
    field_->keyHandler = [this](QKeyEvent* e) { return onKey(e); };
    field_->onFocus = [this](bool focused) {
        focused_ = focused;
        // Focus and hovering files share one emphasis, so either alone keeps it at 1.
        emphasis_->animateTo(focused_ || dragHover_ ? 1 : 0);
    };
    // The field's viewport receives drags itself, before the composer would. The filter picks out
    // the file drags.
    field_->viewport()->installEventFilter(this);
    fieldFrame_ = new FieldFrame(this, field_);
    sendButton_ = new SendButton(this);
    connect(sendButton_, &QAbstractButton::clicked, this, [this] { send(); });

    // Desktop: the box with the toolbar above the field and the send button.
    box_ = new Box(this);
    auto* boxColumn = new QVBoxLayout(box_);
    boxColumn->setContentsMargins(10, 6, 8, 8);
    boxColumn->setSpacing(4);
    QBoxLayout* toolbarRow = nullptr;
    toolbar_ = row(box_, toolbarRow, {0, 0, 0, 0}, 2);
    toolbar_->setObjectName(QStringLiteral("composer-toolbar"));
    toolbar_->setFixedHeight(34);
    attach_ = new ComposerToolbarButton(glyph::paperclip, QStringLiteral("파일 첨부"), toolbar_);
    mention_ = new ComposerToolbarButton(glyph::atSign, QStringLiteral("멘션 (@)"), toolbar_);
    mention_->setObjectName(QStringLiteral("mention"));
    hint_ = new TextBlock(QString(), themeOf(this).font(TextRole::bodySmall), &AppPalette::textSecondary, toolbar_);
    hint_->setObjectName(QStringLiteral("composer-hint"));
    hint_->setMaximumLines(2);
    hint_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    toolbarRow->addWidget(attach_);
    toolbarRow->addWidget(mention_);
    toolbarRow->addWidget(hint_, 1);
    boxColumn->addWidget(toolbar_);
    QBoxLayout* desktopInner = nullptr;
    desktopRow_ = row(box_, desktopInner, {0, 0, 0, 0}, 8);
    desktopInner->setAlignment(Qt::AlignBottom);
    boxColumn->addWidget(desktopRow_);
    connect(attach_, &QAbstractButton::clicked, this, [this] {
        if (options_.onAttach) options_.onAttach();
    });
    connect(mention_, &QAbstractButton::clicked, this, [this] { insertMentionTrigger(); });
    // The margins sit in a holder around the box, and applyLayout() hides the holder. Hiding just
    // the box would leave its margins behind as an empty strip.
    auto* boxHolder = new QWidget(this);
    auto* boxMargins = new QVBoxLayout(boxHolder);
    boxMargins->setContentsMargins(12, 8, 12, 10);
    boxMargins->addWidget(box_);
    boxHolder->setObjectName(QStringLiteral("composer-desktop"));
    column->addWidget(boxHolder);

    // Phone: attach, the pill field and the send button in one row.
    QBoxLayout* phoneInner = nullptr;
    phoneRow_ = row(this, phoneInner, {4, 6, 8, 6}, 8);
    phoneInner->setAlignment(Qt::AlignBottom);
    phoneAttach_ = new AppIconButton(glyph::paperclip, QStringLiteral("첨부"), 48, 22, &AppPalette::textSecondary, phoneRow_);
    phoneInner->addWidget(phoneAttach_, 0, Qt::AlignBottom);
    connect(phoneAttach_, &QAbstractButton::clicked, this, [this] {
        if (options_.onAttach) options_.onAttach();
    });
    phoneRow_->hide();
    column->addWidget(phoneRow_);

    limitNote_ = new TextBlock(QStringLiteral("10,000자까지 보낼 수 있습니다"), themeOf(this).font(TextRole::bodySmall), &AppPalette::dangerText, this);
    limitNote_->setObjectName(QStringLiteral("composer-limit"));
    // Like the box, the note sits in a holder with the margins; rebuild() shows and hides the
    // holder.
    auto* noteHolder = new QWidget(this);
    auto* noteMargins = new QVBoxLayout(noteHolder);
    noteMargins->setContentsMargins(16, 0, 16, 6);
    noteMargins->addWidget(limitNote_);
    noteHolder->hide();
    column->addWidget(noteHolder);

    // An overlay over the whole composer that belongs to no layout: resizeEvent() gives it its
    // size. Mouse events pass through it.
    tint_ = new QWidget(this);
    tint_->setAttribute(Qt::WA_TransparentForMouseEvents);
    tint_->hide();

    connect(field_, &QPlainTextEdit::textChanged, this, [this] { onControllerChanged(); });
    // Caret moves matter too: moving into or out of an "@" word opens or closes the mention list
    // without any change to the text. onControllerChanged() tells the two cases apart by comparing
    // texts.
    connect(field_, &QPlainTextEdit::cursorPositionChanged, this, [this] { onControllerChanged(); });
    // Reports wrapped lines as well as typed ones, so the field also grows when a narrower width
    // wraps the same text into more lines.
    connect(field_->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { fitFieldHeight(); });

    bindView(this, container, sendKeyProvider, [this](ComposerSendKey key) {
        sendKey_ = key;
        updateHint();
    });
    // Comes after the tint, the list and the reply bar are made, because the callback sets all
    // their palettes. The field's font decides its line height, so the height is fitted again
    // here.
    bindTheme(this, [this] {
        const AppPalette& pal = AppPalette::of(this);
        QPalette fp = field_->palette();
        fp.setColor(QPalette::Text, pal.textPrimary);
        fp.setColor(QPalette::PlaceholderText, pal.textTertiary);
        fp.setColor(QPalette::Base, Qt::transparent);
        field_->setPalette(fp);
        field_->setFont(themeOf(this).font(TextRole::bodyLarge));
        QPalette lp = mentionList_->palette();
        lp.setColor(QPalette::Base, pal.surface);
        mentionList_->setPalette(lp);
        QPalette rp = replyBar_->palette();
        rp.setColor(QPalette::Window, pal.mutedFill);
        replyBar_->setPalette(rp);
        QColor tint = pal.accent;
        tint.setAlphaF(0.06);
        QPalette tp = tint_->palette();
        tp.setColor(QPalette::Window, tint);
        tint_->setPalette(tp);
        tint_->setAutoFillBackground(true);
        fitFieldHeight();
        update();
    });
    applyLayout(isPhoneWidth(this));
    rebuild();
}

Composer::~Composer() {
    // The field's notifications end with the composer (its focus leaves while the children go);
    // the draft stays with the owner.
    field_->keyHandler = nullptr;
    field_->onFocus = nullptr;
    // The children are deleted by QWidget's destructor, after the members of this class are gone.
    // A late textChanged would otherwise run onControllerChanged() on destroyed members.
    disconnect(field_, nullptr, this, nullptr);
    disconnect(field_->document()->documentLayout(), nullptr, this, nullptr);
}

QString Composer::text() const { return field_->toPlainText(); }

bool Composer::isOverLimit() const {
    const QString t = text();
    // Every cluster takes at least one code unit: short texts need no counting.
    return t.size() > kMaxGraphemes && graphemeCount(t) > kMaxGraphemes;
}

// Works from the field's text and not from the button's state, because Enter calls send() without
// going through the button. White space alone does not count as a message.
bool Composer::canSend() const { return !text().trimmed().isEmpty() && !isOverLimit(); }

// Collects the message before anything is cleared. The text is kept as typed, so giveBack() can
// restore it exactly, while the body is trimmed and decides which mentions count.
void Composer::send() {
    if (!canSend()) return;
    ComposerMessage m;
    m.text = text();
    m.body = m.text.trimmed();
    m.mentions = mentions_;
    m.mentionIds = mentionedIds(m.body, mentions_);
    // The cleared field reports the empty text (the draft goes) before the message is handed on.
    field_->clear();
    // Cleared after the field, so the report of the empty text still carries the old picks.
    mentions_.clear();
    if (options_.onSend) options_.onSend(m);
}

// Puts a message back into the field, for example "안녕" while "또" has been typed since gives "안녕",
// a line break and "또". Picks are merged before the text is set, so the change reported to the
// owner already includes them. A name picked again in the meantime keeps its newer id.
void Composer::giveBack(const ComposerMessage& m) {
    for (const auto& [name, id] : m.mentions) {
        const auto it = std::find_if(mentions_.begin(), mentions_.end(), [&](const auto& e) { return e.first == name; });
        if (it == mentions_.end()) mentions_.emplace_back(name, id);
    }
    const QString now = text();
    // Text typed since goes after the message given back: nothing is lost either way.
    const QString restored = now.isEmpty() ? m.text : m.text + QLatin1Char('\n') + now;
    lastText_.clear();  // the same text as before still counts as a change for the draft
    field_->setPlainText(restored);
    // setPlainText leaves the caret at the start; typing should go on at the end.
    field_->moveCursor(QTextCursor::End);
}

// Returns true when the key is used up and the field must not handle it. The mention list is asked
// first, or Enter would send the message while a person is being picked.
bool Composer::onKey(QKeyEvent* event) {
    if (mentionKey(event)) return true;
    const EnterKeyAction action =
        enterKeyAction(event->key(), event->type() == QEvent::KeyPress, event->isAutoRepeat(), event->modifiers(),
                       field_->isComposing(), sendKey_);
    switch (action) {
    case EnterKeyAction::passOn: return false;
    case EnterKeyAction::commitComposition: QGuiApplication::inputMethod()->commit(); return true;
    case EnterKeyAction::nothing: return true;
    case EnterKeyAction::send: send(); return true;
    case EnterKeyAction::lineBreak: insertLineBreak(); return true;
    }
    return false;
}

bool Composer::mentionKey(QKeyEvent* event) {
    // While the list shows, Up and Down move its highlight and Enter or Tab picks it; an open
    // input-method composition is committed by Enter first, as everywhere in the field.
    const int rows = mentionModel_->rowCount();
    if (rows == 0 || mentionList_->isHidden() || field_->isComposing()) return false;
    // With one of these modifiers the key is not for the list, so Shift+Enter still breaks the
    // line and Ctrl+Enter still sends while it is open. The keypad's modifier is not among them,
    // so its Enter picks too.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier)) return false;
    const int key = event->key();
    const bool pick = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab;
    if (!pick && key != Qt::Key_Up && key != Qt::Key_Down) return false;
    // The release is swallowed without acting, so one key stroke moves or picks once.
    if (event->type() != QEvent::KeyPress) return true;
    // No current row counts as -1 and becomes 0, the first person.
    const int current = std::clamp(mentionList_->currentIndex().row(), 0, rows - 1);
    if (pick) {
        // A held key does not pick again, but its repeats are still swallowed.
        if (!event->isAutoRepeat()) pickMention(mentionModel_->rows()[size_t(current)]);
        return true;
    }
    // Wraps at both ends. With 3 rows, Up from 0 gives (0 + 2) % 3 = 2 and Down from 2 gives (2 +
    // 1) % 3 = 0. Adding rows - 1 in place of subtracting 1 keeps the operand of % from going
    // negative.
    const int next = (current + (key == Qt::Key_Down ? 1 : rows - 1)) % rows;
    highlightMention(next);
    return true;
}

void Composer::highlightMention(int row) {
    const QModelIndex index = mentionModel_->index(row, 0);
    mentionList_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    mentionList_->scrollTo(index);
}

// Replaces the text from one position up to, but not including, the other, and leaves the caret
// behind the new text. The insertion fires textChanged, so onControllerChanged() and rebuild() run
// before this returns. With equal positions it just inserts.
void Composer::replaceRange(int from, int to, const QString& with) {
    QTextCursor c = field_->textCursor();
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    c.insertText(with);
    c.setPosition(from + int(with.size()));
    // The cursor is a copy; without setting it back, the field's own caret and selection would not
    // be placed by it.
    field_->setTextCursor(c);
}

void Composer::insertLineBreak() {
    const QTextCursor c = field_->textCursor();
    replaceRange(c.selectionStart(), c.selectionEnd(), QStringLiteral("\n"));
}

// Starts a mention as if "@" had been typed, in place of any selection. After "안녕" it inserts "
// @", because mentionQueryBefore() needs white space before the sign; after a space, a line break
// or at the start it inserts "@" alone. The list then opens through the text change.
void Composer::insertMentionTrigger() {
    const QTextCursor c = field_->textCursor();
    const QString t = text();
    const int start = c.selectionStart();
    const QString before = t.left(start);
    const bool bare = before.isEmpty() || before.back().isSpace();
    replaceRange(start, c.selectionEnd(), bare ? QStringLiteral("@") : QStringLiteral(" @"));
    field_->setFocus(Qt::OtherFocusReason);
}

// A selection has no single place to complete a name at, so it means no query and the list closes.
std::optional<MentionQuery> Composer::activeMentionQuery() const {
    const QTextCursor c = field_->textCursor();
    if (c.hasSelection()) return std::nullopt;
    return mentionQueryBefore(text(), c.position());
}

std::vector<UserRow> Composer::mentionCandidates() const {
    const std::optional<MentionQuery> q = activeMentionQuery();
    if (!q) return {};
    return filterMentionCandidates(options_.mentionCandidates, q->query);
}

// Replaces the typed "@" word with the full name. For "안녕 @김" with the caret at 5, the range 3 to
// 5 becomes "@김민수 " and the caret ends at 3 + 5 = 8. The space after the name ends the query,
// which closes the list.
void Composer::pickMention(const UserRow& candidate) {
    const std::optional<MentionQuery> q = activeMentionQuery();
    if (!q) return;
    const int caret = field_->textCursor().position();
    const auto it = std::find_if(mentions_.begin(), mentions_.end(), [&](const auto& e) { return e.first == candidate.name; });
    // Picks are kept by name, so choosing another person with the same name replaces the id. This
    // comes before the text change, so the draft reported by it holds the new pick.
    if (it != mentions_.end()) it->second = candidate.id;
    else mentions_.emplace_back(candidate.name, candidate.id);
    // A space already after the caret is the one that follows the name, not a second one.
    const QString t = text();
    const int end = caret < t.size() && t.at(caret) == QLatin1Char(' ') ? caret + 1 : caret;
    // The candidate may be a reference into the model's rows, and this call changes them through
    // rebuild(). Its name is copied into the argument beforehand; the candidate must not be read
    // after this line.
    replaceRange(q->at, end, QLatin1Char('@') + candidate.name + QLatin1Char(' '));
    field_->setFocus(Qt::OtherFocusReason);
}

void Composer::setMentionCandidates(std::vector<UserRow> candidates) {
    if (candidates == options_.mentionCandidates) return;
    options_.mentionCandidates = std::move(candidates);
    rebuild();
}

// No name means no reply, and rebuild() hides the bar. An unchanged reply returns early, so the
// owner may call this freely with the current state.
void Composer::setReply(const std::optional<QString>& name, const QString& preview) {
    if (name == replyName_ && preview == replyPreview_) return;
    replyName_ = name;
    replyPreview_ = preview;
    rebuild();
}

// Runs for text and caret changes alike. An emptied field is reported as a change, but not as
// typing.
void Composer::onControllerChanged() {
    const QString t = text();
    if (t != lastText_) {
        // Stored before the callbacks, so a caret signal or a nested call during them does not
        // report the same text a second time.
        lastText_ = t;
        if (!t.isEmpty() && options_.onTyping) options_.onTyping();
        if (options_.onChanged) options_.onChanged(t, mentions_);
    }
    rebuild();
}

// Derives everything visible from the text, the caret, the candidates and the reply. It does not
// edit the text, so calling it from the text's own signals does not loop.
void Composer::rebuild() {
    overLimit_ = isOverLimit();
    sendButton_->setEnabled(!lastText_.trimmed().isEmpty() && !overLimit_);
    limitNote_->parentWidget()->setVisible(overLimit_);

    std::vector<UserRow> shown = mentionCandidates();
    const int before = mentionList_->currentIndex().row();
    // The id is copied out before setRows(), because the row number may mean someone else
    // afterwards.
    const QString highlighted = before >= 0 && before < mentionModel_->rowCount() ? mentionModel_->rows()[size_t(before)].id : QString();
    mentionModel_->setRows(std::move(shown));
    const bool listShown = !mentionModel_->rows().empty();
    if (listShown) {
        // The highlighted person stays highlighted while still listed; else the first one.
        const int kept = highlighted.isEmpty() ? -1 : mentionModel_->rowOfKey(QStringLiteral("mention-") + highlighted);
        highlightMention(std::max(0, kept));
    }
    if (listShown) {
        // One person with a department and two without give 8 + 48 + 36 + 36 = 128. Above the
        // maximum height the list scrolls.
        int h = 8;
        for (int i = 0; i < mentionModel_->rowCount(); ++i)
            h += mentionModel_->rows()[size_t(i)].departmentName ? kRowTwoLines : kRowOneLine;
        mentionList_->setFixedHeight(std::min(h, kMentionListMaxHeight));
    }
    mentionList_->setVisible(listShown);

    mention_->setVisible(!options_.mentionCandidates.empty());
    replyBar_->setVisible(bool(replyName_));
    // The shared holder has a top margin of its own, so it is hidden when neither the list nor the
    // reply bar shows.
    mentionList_->parentWidget()->setVisible(listShown || replyName_);
    if (replyName_) replyText_->setText(*replyName_ + QStringLiteral("에게 답장: ") + replyPreview_);
}

void Composer::updateHint() {
    hint_->setText(sendKey_ == ComposerSendKey::ctrlEnter ? QStringLiteral("Ctrl+Enter 보내기 · Enter 줄바꿈")
                                                          : QStringLiteral("Enter 보내기 · Shift+Enter 줄바꿈"));
}

// Moves the one field and the one send button into the row for this width, so the text, caret and
// undo history survive a switch. laidOut_ lets the first call through even when the width matches
// the initial value of phone_.
void Composer::applyLayout(bool phone) {
    if (laidOut_ && phone == phone_) return;
    laidOut_ = true;
    phone_ = phone;
    QBoxLayout* target = static_cast<QBoxLayout*>((phone ? phoneRow_ : desktopRow_)->layout());
    // Adding a widget to another layout takes it out of its old one and gives it the new parent.
    // The order counts: on phones the attach button is already in the row, so the field and then
    // the send button follow it.
    target->addWidget(fieldFrame_, 1, Qt::AlignBottom);
    target->addWidget(sendButton_, 0, Qt::AlignBottom);
    sendButton_->setBox(phone ? 48 : 36);
    fieldFrame_->setPill(phone);
    field_->setPlaceholderText(phone ? QStringLiteral("메시지 입력") : QStringLiteral("메시지를 입력하세요"));
    // One "attach" at a time: the toolbar's on the desktop, the row's on phones.
    attach_->setObjectName(phone ? QString() : QStringLiteral("attach"));
    phoneAttach_->setObjectName(phone ? QStringLiteral("attach") : QString());
    box_->parentWidget()->setVisible(!phone);
    phoneRow_->setVisible(phone);
    // The least height differs between the layouts, so the same text may need another height.
    fitFieldHeight();
    update();
}

// For a plain text edit the document's height is a number of lines, not pixels. With a line
// spacing of 20, three lines give 3 * 20 + 4 + 8 = 72. One line gives 32, which phones keep and
// the desktop raises to 36; eight lines count as six and give 132.
void Composer::fitFieldHeight() {
    // One to six lines, then the field scrolls.
    const QFontMetricsF fm(field_->font());
    const double lines = std::clamp(field_->document()->documentLayout()->documentSize().height(), 1.0, 6.0);
    const double margin = 2 * field_->document()->documentMargin();
    const int least = phone_ ? 32 : 36;
    const int h = std::max(least, int(std::ceil(lines * fm.lineSpacing() + margin + 8)));
    // Setting the height can lead to another size signal and back here; an unchanged height ends
    // that round.
    if (field_->height() != h || field_->minimumHeight() != h) field_->setFixedHeight(h);
}

void Composer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyLayout(isPhoneWidth(this));
    // No layout manages the tint, so it follows the composer's size here.
    tint_->setGeometry(rect());
}

void Composer::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The width is judged again when the composer appears; applyLayout() returns at once if the
    // answer is the same.
    applyLayout(isPhoneWidth(this));
}

void Composer::paintEvent(QPaintEvent*) {
    // On the desktop the Box paints the surface and the border.
    if (!phone_) return;
    // Phones: the surface with a line on top (accent and 2 wide while files hover).
    const AppPalette& pal = AppPalette::of(this);
    QPainter p(this);
    p.fillRect(rect(), pal.surface);
    p.fillRect(QRect(0, 0, width(), dragHover_ ? 2 : 1), dragHover_ ? pal.accent : pal.border);
}

// Having URLs is not enough: at least one must come out as a local path, and there must be a
// callback to receive it.
bool Composer::acceptsDrag(const QMimeData* mime) const {
    return options_.onFilesDropped && mime && mime->hasUrls() && !droppedLocalPaths(mime).isEmpty();
}

// Changes the tint, the border or top line, and the emphasis together. When the files leave, the
// emphasis stays at 1 if the field still has the focus.
void Composer::setDragHover(bool hover) {
    if (hover == dragHover_) return;
    dragHover_ = hover;
    tint_->setVisible(hover);
    // Raised each time, since applyLayout() may have moved other widgets about in the meantime.
    tint_->raise();
    emphasis_->animateTo(focused_ || dragHover_ ? 1 : 0);
    box_->update();
    update();
}

void Composer::dragEnterEvent(QDragEnterEvent* event) {
    if (!acceptsDrag(event->mimeData())) return;
    event->acceptProposedAction();
    setDragHover(true);
}

void Composer::dragMoveEvent(QDragMoveEvent* event) {
    if (acceptsDrag(event->mimeData())) event->acceptProposedAction();
}

void Composer::dragLeaveEvent(QDragLeaveEvent*) { setDragHover(false); }

void Composer::dropEvent(QDropEvent* event) {
    // A drop is not followed by a leave event, so the hover ends here. It ends before the paths
    // are checked, so a refused drop clears it too.
    setDragHover(false);
    const QStringList paths = options_.onFilesDropped ? droppedLocalPaths(event->mimeData()) : QStringList();
    if (paths.isEmpty()) return;
    event->acceptProposedAction();
    options_.onFilesDropped(paths);
}

// Returns true for file drags, which keeps the field from inserting their addresses as text. For
// the rest, the break leads to the base class and the event goes on to the field.
bool Composer::eventFilter(QObject* watched, QEvent* event) {
    // Files dragged onto the field are the composer's; dragged text stays the field's.
    if (watched == field_->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter: {
            auto* e = static_cast<QDragEnterEvent*>(event);
            if (!acceptsDrag(e->mimeData())) break;
            dragEnterEvent(e);
            return true;
        }
        case QEvent::DragMove: {
            auto* e = static_cast<QDragMoveEvent*>(event);
            // The enter event has already checked the files, so the moves rely on the hover flag
            // and do not read the paths again.
            if (!dragHover_) break;
            e->acceptProposedAction();
            return true;
        }
        case QEvent::DragLeave:
            if (!dragHover_) break;
            setDragHover(false);
            return true;
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(event);
            // Checked again from the drop's own data, because dropEvent() takes its paths from
            // there.
            if (!acceptsDrag(e->mimeData())) break;
            dropEvent(e);
            return true;
        }
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace kesto
