/*
 * Turns the state of one message provider into widgets and sends the user's actions on that
 * message to the mail server. refresh() is the hub: provider changes, busy changes and a crossing
 * of the phone width end there, and it picks the pane, then brings the wide header bar or the
 * phone buttons up to date. Star and trash go through runAction, which raises busy_, awaits the
 * call and clears busy_ again, notifying changes_ both times. Code after an await holds the reader
 * by QPointer and the container by LifeGuard, since either may be gone by then. Attachments take a
 * separate path: a card holds a FileRowItem whose callbacks stream the part through the session's
 * file service.
 */
#include "mail/mail_reader.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>

#include "core/api_client.h"
#include "core/api_error.h"
#include "core/config.h"
#include "core/helpers.h"
#include "core/log.h"
#include "core/section_events.h"
#include "files/downloads.h"
#include "link/chat_session.h"
#include "link/file_service.h"
#include "mail/html/html_body_view.h"
#include "mail/mail_inline_image.h"
#include "mail/mail_list_pane.h"
#include "ui/buttons.h"
#include "ui/content_header.h"
#include "ui/dialogs.h"
#include "ui/format.h"
#include "ui/icons/filled_star.h"
#include "ui/paint_utils.h"
#include "ui/progress_ring.h"
#include "ui/scaffolding.h"
#include "ui/text_block.h"
#include "ui/theme.h"
#include "ui/toast.h"
#include "ui/window_size_watch.h"
#include "ui/wrap_layout.h"

namespace kesto {

// Built from the arguments alone, so an attachment gets the same key when its card is built again,
// and the folder name keeps equal uids of two folders apart.
QString mailDownloadKey(MailFolderKind folder, std::int64_t uid, const QString& partId) {
    return QStringLiteral("mail:") + mailFolderKindName(folder) + QLatin1Char('/') + QString::number(uid) + QLatin1Char('/') + partId;
}

// Nothing is fetched here: the item only carries closures to be run later. Whatever they need is
// captured by value, as a weak pointer or behind a guard, so the item may outlive the view, the
// session and the container.
FileRowItem mailAttachmentDownload(Container& container, QWidget* view, MailFolderKind folder, std::int64_t uid,
                                   const MailAttachment& attachment) {
    FileRowItem item;
    item.key = mailDownloadKey(folder, uid, attachment.partId);
    item.size = attachment.size;
    // The session's file service as the card was built; a later session never serves it.
    std::weak_ptr<FileService> weak = container.read(fileServiceProvider);
    const bool hadService = !weak.expired();
    const DownloadFolder target = container.read(downloadFolderProvider);
    // The mark names the server address the bytes came from, as every download's does.
    const QString path = mailAttachmentPath(folder, uid, attachment.partId);
    // The bare path stays as the origin when the base URL can't be read or resolved; a missing
    // address must not stop the download.
    QString origin = path;
    try {
        origin = resolveServerUrl(serverBaseUrl(container.read(appConfigProvider)), path).toString(QUrl::FullyEncoded);
    } catch (...) {
    }
    // A coroutine lambda keeps its captures in the closure, not in the coroutine frame. The name,
    // size and origin are read after the first co_await, so the closure has to stay alive until
    // the task ends.
    item.download = [weak, hadService, target, path, origin, attachment](DownloadProgress progress,
                                                                        std::shared_ptr<CancelHandle> cancel) -> QCoro::Task<QString> {
        // The locked pointer stays in the coroutine frame and keeps the service alive for the
        // whole transfer. A service that is gone or disposed is reported as a network error, the
        // same kind a lost connection gives.
        std::shared_ptr<FileService> files = hadService ? weak.lock() : nullptr;
        if (!files || files->disposed()) throw ApiError::network();
        // The folder is asked for at each download, not when the card is built.
        const QString into = target();
        QCoro::Task<HttpResponse> open = files->api()->getStream(path, {}, cancel);
        // Waiting for the reply can be cancelled too; the same handle is then passed on for the
        // writing of the file.
        HttpResponse reply = co_await runCancellable(cancel, std::move(open));
        co_return co_await files->downloadToFile(std::move(reply), attachment.name, attachment.size, into, origin,
                                                 std::move(progress), std::move(cancel));
    };
    // The callbacks may fire after the user has left the message, so a vanished view silently
    // drops the snack. The error path also reads the container and therefore needs the life guard
    // as well.
    QPointer<QWidget> place = view;
    Container* c = &container;
    LifeGuard life = container.lifetime();
    item.onSaved = [place](const QString& path) {
        if (place) showSnackMessage(place, QStringLiteral("저장했습니다: ") + path, std::nullopt);
    };
    item.onError = [place, c, life](std::exception_ptr error) {
        if (place && life.alive()) showMailFileError(place, *c, error);
    };
    return item;
}

// ---- attachments -----------------------------------------------------------------------------

namespace {

// One attachment: a bordered card whose tap runs the same action as its button.
class MailFileCard : public HoverButton {
public:
    // The whole card is a button with a smaller download button inside it. Both are given the same
    // item_, so a click on either works on the same download key.
    MailFileCard(Container& container, MailFolderKind folder, std::int64_t uid, const MailAttachment& a, QWidget* parent)
        : HoverButton(parent), container_(container) {
        setObjectName(QStringLiteral("mail-file-") + a.partId);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(a.name);
        const AppTheme& theme = themeOf(this);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 10, 10);
        row->setSpacing(10);
        auto* tile = new QWidget(this);
        // An empty widget that only reserves the place of the icon in the layout; paintEvent draws
        // the tile at its geometry.
        tile->setFixedSize(36, 36);
        tile->setObjectName(QStringLiteral("mail-file-tile"));
        row->addWidget(tile, 0, Qt::AlignVCenter);
        tile_ = tile;
        auto* col = new QVBoxLayout;
        col->setSpacing(2);
        auto* name = new TextBlock(a.name, theme.font(TextRole::titleSmall), &AppPalette::textPrimary, this);
        name->setMaximumLines(2);
        col->addWidget(name);
        col->addWidget(new TextBlock(formatFileSize(a.size), theme.font(TextRole::bodySmall), &AppPalette::textSecondary, this));
        row->addLayout(col, 1);
        // The card itself is the view for the snacks, so they are shown only while this card
        // exists.
        item_ = mailAttachmentDownload(container, this, folder, uid, a);
        button_ = new FileRowDownloadButton(container, item_, QStringLiteral("mail-file-download-") + a.partId, 32, this);
        row->addWidget(button_, 0, Qt::AlignVCenter);
        // A taller touch target on phone widths: 48 pixels instead of 32, switched when the window
        // crosses the limit.
        watch_ = new WindowSizeWatch(this, [this](QSize size) { button_->setFixedHeight(isPhoneWidth(size.width()) ? 48 : 32); });
        connect(this, &QAbstractButton::clicked, this, [this] { runDetached(runFileRowAction(this, container_, item_), QStringLiteral("첨부 파일")); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppPalette& pal = AppPalette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Moved in by half a pixel so that the 1 pixel pen covers whole pixels instead of blurring
        // over two.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(pal.border, 1));
        p.setBrush(isHovered() ? pal.hoverFill : pal.surface);
        p.drawRoundedRect(box, 10, 10);
        const QRectF tile = QRectF(tile_->geometry());
        p.setPen(Qt::NoPen);
        p.setBrush(pal.accentSoft);
        p.drawRoundedRect(tile, 8, 8);
        paintGlyph(p, tile, glyph::file, pal.accent, 18);
    }

private:
    Container& container_;
    FileRowItem item_;
    QWidget* tile_;
    FileRowDownloadButton* button_;
    WindowSizeWatch* watch_;
};

}  // namespace

// Lays out one card for each attachment that isn't inline. With none left the widget hides itself,
// so it takes no room in the parent's layout.
MailAttachmentList::MailAttachmentList(Container& container, MailFolderKind folder, std::int64_t uid,
                                       std::vector<MailAttachment> attachments, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("mail-files"));
    auto* col = plainColumn(this);
    col->setSpacing(12);
    for (const MailAttachment& a : attachments)
        if (!a.isInline) col->addWidget(new MailFileCard(container, folder, uid, a, this));
    if (col->count() == 0) hide();
}

// ---- the message -----------------------------------------------------------------------------

namespace {

// The result is HTML for a rich text label, so the name and address taken from the mail are
// escaped. Without that, markup in a sender's name would be rendered, and the caller's search for
// the closing bold tag could match more than once.
QString senderLine(const MailSummary& s) {
    if (!s.from) return QStringLiteral("<b>(알 수 없음)</b>");
    QString line = QStringLiteral("<b>") + s.from->displayName().toHtmlEscaped() + QStringLiteral("</b>");
    // The address is added only when there is a name to set it apart from.
    if (!s.from->name.isEmpty()) line += QStringLiteral(" &lt;") + s.from->address.toHtmlEscaped() + QStringLiteral("&gt;");
    return line;
}

QString addressList(const std::vector<MailAddress>& list) {
    QStringList out;
    for (const MailAddress& a : list) out << formatMailAddress(a);
    return out.join(QStringLiteral(", "));
}

// The co_return is unreachable but makes this function a coroutine. The error therefore reaches
// whoever awaits the task, instead of being thrown at the call itself.
QCoro::Task<QByteArray> signedOutPicture(QString) {
    throw ApiError::network();
    co_return QByteArray();
}

// The phone's star button: the outline of the star, filled in the star colour once starred.
class MailStarButton : public AppButton {
public:
    explicit MailStarButton(QWidget* parent) : AppButton(ButtonKind::outlined, QStringLiteral("별표"), parent) { setIcon(glyph::star); }
    // The "starred" property mirrors the flag for outside readers; painting uses starred_ alone.
    void setStarred(bool on) {
        starred_ = on;
        setProperty("starred", on);
        update();
    }

protected:
    // Lets the base class draw the button with its outlined star, then paints the filled star over
    // that glyph. The position is recomputed here, so it must follow the base class's own layout
    // of icon and label.
    void paintEvent(QPaintEvent* event) override {
        AppButton::paintEvent(event);
        if (!starred_) return;
        // Where the button drew the glyph: centred together with the label, 8 pixels before it.
        const ButtonLook look = currentLook();
        const QFontMetricsF fm(themeOf(this).font(TextRole::labelLarge));
        // The 26 is the 18 pixel glyph plus the 8 pixel gap. With a width of 120, a padding of 16
        // and a text of 40, textW is min(40, 88) = 40 and x is 60 - 33 = 27. A label too long for
        // the button is counted at the room it has.
        const double textW = std::min(fm.horizontalAdvance(text()), width() - 2 * look.horizontalPadding);
        const double x = width() / 2.0 - (textW + 26) / 2;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(x, height() / 2.0 - 9);
        FilledStarPainter(AppPalette::of(this).warning).paint(p, QSizeF(18, 18));
    }

private:
    bool starred_ = false;
};

QLabel* headerLine(const QString& text, Qt::TextFormat format, QWidget* parent) {
    auto* label = new QLabel(parent);
    // The format is set explicitly because QLabel otherwise guesses it, and text from a mail that
    // looks like HTML would be rendered as such.
    label->setTextFormat(format);
    label->setText(text);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

// Builds the complete view once for one message and one layout. It isn't updated with a new
// message; the reader replaces it. Star and busy state are left out here and arrive through
// follow().
MailMessageView::MailMessageView(Container& container, MailReader& reader, const MailMessage& m, bool phone, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("mail-message"));
    const AppTheme& theme = themeOf(this);
    const AppPalette& pal = AppPalette::of(theme);
    auto* outer = plainColumn(this);
    auto* scroller = new QScrollArea(this);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    // There is no sideways scrolling, so whatever goes into the column has to wrap or shrink to
    // the window's width.
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->viewport()->setAutoFillBackground(false);
    scroller->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    outer->addWidget(scroller);
    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    auto* pageCol = plainColumn(page, phone ? QMargins(12, 16, 12, 24) : QMargins(24, 16, 24, 24));
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("mail-message-column"));
    pageCol->addWidget(new MaxWidthBox(column, 720, page));
    pageCol->addStretch(1);
    scroller->setWidget(page);
    auto* col = plainColumn(column, QMargins(18, 16, 18, 16));

    auto* subject = new TextBlock(m.summary.subject.isEmpty() ? QStringLiteral("(제목 없음)") : m.summary.subject,
                                  theme.font(TextRole::titleMedium), &AppPalette::textPrimary, column);
    subject->setObjectName(QStringLiteral("mail-subject"));
    subject->setLineHeight(1.4);
    col->addWidget(subject);
    col->addSpacing(6);
    const QString secondary = pal.textSecondary.name();
    const QString primary = pal.textPrimary.name();
    QFont lineFont = theme.font(KitText::secondary);
    // The returned label is already in the column. The object name is the key by which a line can
    // be found from outside.
    auto addLine = [&](const QString& key, const QString& text, Qt::TextFormat format) {
        QLabel* label = headerLine(text, format, column);
        label->setObjectName(key);
        label->setFont(lineFont);
        label->setStyleSheet(QStringLiteral("color: %1;").arg(secondary));
        col->addWidget(label);
        return label;
    };
    // The colour span opens before the bold name and is closed by extending the closing bold tag,
    // so the name gets the primary colour and the address keeps the label's secondary one. This
    // relies on senderLine returning exactly one closing bold tag.
    addLine(QStringLiteral("mail-from"), QStringLiteral("<span style=\"color:%1\">").arg(primary) + senderLine(m.summary).replace(QStringLiteral("</b>"), QStringLiteral("</b></span>")), Qt::RichText);
    if (!m.summary.to.empty()) addLine(QStringLiteral("mail-to"), QStringLiteral("받는 사람 ") + addressList(m.summary.to), Qt::PlainText);
    if (!m.cc.empty()) addLine(QStringLiteral("mail-cc"), QStringLiteral("참조 ") + addressList(m.cc), Qt::PlainText);
    if (m.summary.date) addLine(QStringLiteral("mail-date"), formatMailDateTime(m.summary.date), Qt::PlainText);
    if (phone) {
        col->addSpacing(12);
        auto* host = new QWidget(column);
        host->setObjectName(QStringLiteral("mail-phone-actions"));
        auto* wrap = new WrapLayout(6, 6, Qt::AlignLeft, host);
        wrap->setContentsMargins(0, 0, 0, 0);
        // Copied into each closure below. The run functions dereference it unchecked, because the
        // click handler has tested it and the busy flag just before.
        QPointer<MailReader> r = &reader;
        auto button = [&](ButtonKind kind, const QString& label, const QString& key, std::function<void()> run,
                          AppButton* made = nullptr) {
            // A caller may pass a ready button in `made`; kind and label are then ignored.
            AppButton* b = made ? made : new AppButton(kind, label, host);
            b->setObjectName(key);
            connect(b, &QAbstractButton::clicked, b, [r, run] {
                if (r && !r->busy()) run();
            });
            wrap->addWidget(b);
            actions_.push_back(b);
            return b;
        };
        button(ButtonKind::solid, QStringLiteral("답장"), QStringLiteral("mail-reply"), [r] { r->openCompose(MailComposeMode::reply); });
        button(ButtonKind::outlined, QStringLiteral("전체 답장"), QStringLiteral("mail-reply-all"),
               [r] { r->openCompose(MailComposeMode::replyAll); });
        button(ButtonKind::outlined, QStringLiteral("전달"), QStringLiteral("mail-forward"), [r] { r->openCompose(MailComposeMode::forward); });
        // star_ must be a MailStarButton, since follow() casts it without a check. The current
        // star is read at the click, not when the button is built.
        star_ = button(ButtonKind::outlined, QStringLiteral("별표"), QStringLiteral("mail-star"),
                       [r] { runDetached(r->toggleFlag(r->starred()), QStringLiteral("별표")); }, new MailStarButton(host));
        if (reader.folder() != MailFolderKind::trash) {
            // No wider gap before it: on a narrow page it wraps, and a gap would indent its line.
            auto* del = new DangerButton(QStringLiteral("삭제"), [r] {
                if (r && !r->busy()) runDetached(r->moveToTrash(), QStringLiteral("휴지통"));
            }, QStringLiteral("mail-delete"), host);
            wrap->addWidget(del);
            actions_.push_back(del);
        }
        col->addWidget(host);
    }
    col->addSpacing(14);
    auto* divider = new QWidget(column);
    divider->setFixedHeight(1);
    divider->setObjectName(QStringLiteral("mail-divider"));
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(pal.divider.name()));
    col->addWidget(divider);
    col->addSpacing(14);
    // HTML wins when a message has both forms; a body of nothing but white space counts as none
    // and falls back to the plain text.
    if (!m.html.trimmed().isEmpty()) {
        HtmlBodySettings settings;
        settings.html = m.html;
        if (std::shared_ptr<FileService> files = container.read(fileServiceProvider)) {
            // The view holds the service weakly, so an open message doesn't keep an ended
            // session's service alive. A picture asked for after that fails like a network error.
            std::weak_ptr<FileService> weak = files;
            settings.ownImages = [weak](QString source) -> QCoro::Task<QByteArray> {
                std::shared_ptr<FileService> f = weak.lock();
                if (!f || f->disposed()) throw ApiError::network();
                co_return co_await fetchMailInlineImage(std::move(f), std::move(source));
            };
        } else {
            settings.ownImages = signedOutPicture;
        }
        settings.remoteImages = container.read(externalImageLoaderProvider);
        settings.openLink = container.read(linkOpenerProvider);
        auto* html = new HtmlBodyView(std::move(settings), column);
        html->setObjectName(QStringLiteral("mail-body"));
        body_ = html;
    } else {
        auto* text = headerLine(m.text, Qt::PlainText, column);
        text->setObjectName(QStringLiteral("mail-body"));
        text->setFont(theme.font(TextRole::bodyLarge));
        text->setStyleSheet(QStringLiteral("color: %1; line-height: 160%;").arg(primary));
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        body_ = text;
    }
    col->addWidget(body_);
    // Filtered here as well as in the list, because the gap above the cards should appear only if
    // there is a card to show.
    std::vector<MailAttachment> files;
    for (const MailAttachment& a : m.attachments)
        if (!a.isInline) files.push_back(a);
    if (!files.empty()) {
        col->addSpacing(16);
        col->addWidget(new MailAttachmentList(container, reader.folder(), m.summary.uid, std::move(files), column));
    }
}

// Called at the end of every refresh that shows a message. In the wide layout actions_ is empty
// and star_ is null, so it changes nothing there.
void MailMessageView::follow(bool starred, bool busy) {
    for (AppButton* b : actions_) b->setEnabled(!busy);
    if (star_) {
        star_->setText(starred ? QStringLiteral("별표 해제") : QStringLiteral("별표"));
        if (starred) star_->setForeground(&AppPalette::warning, &AppPalette::warning);
        else star_->setForeground(nullptr, nullptr);
        static_cast<MailStarButton*>(star_)->setStarred(starred);
    }
}

// ---- the reader ------------------------------------------------------------------------------

MailReader::MailReader(Container& container, MailFolderKind folder, std::int64_t uid, QWidget* parent)
    : QWidget(parent), container_(container), folder_(folder), uid_(uid) {
    // The layout is decided before the provider is bound, so a refresh started by the binding
    // already builds the right form. A window size that isn't valid yet counts as wide. changes_
    // is bound beside the provider, which is how runAction gets its busy and star changes drawn.
    setObjectName(QStringLiteral("mail-view"));
    column_ = plainColumn(this);
    auto* watch = new WindowSizeWatch(this, [this](QSize size) { setPhone(isPhoneWidth(size.width())); });
    phone_ = watch->windowSize().isValid() && isPhoneWidth(watch->windowSize().width());
    bindViewAll(this, [this] { refresh(); }, changes_, on(container, mailMessageProvider(MailMessageKey{folder, uid})));
}

MailReader::~MailReader() = default;

// The override wins even over a message that is loaded again later. With neither an override nor a
// message the answer is false.
bool MailReader::starred() const {
    if (flagOverride_) return *flagOverride_;
    return shown_ && shown_->summary.flagged;
}

// Resizing within one layout must return early: a rebuild throws away the message view, and with
// it the scroll position and the text selection.
void MailReader::setPhone(bool phone) {
    if (phone == phone_) return;
    phone_ = phone;
    shown_.reset();  // the message view is built again for the other layout
    shownState_.clear();
    refresh();
}

// Swaps the pane below the bar. The old one is hidden at once but deleted later, because the swap
// can be started by a button inside it, such as the error pane's retry. A caller that replaces a
// message view has to change messageView_ itself, or it would dangle.
void MailReader::showContent(const QString& state, QWidget* content) {
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    content_ = content;
    shownState_ = state;
    column_->addWidget(content, 1);
    content->show();
}

// An error is tested first and so hides a value the provider may still hold. With neither an error
// nor a value the spinner is shown, and it is built only once while loading lasts.
void MailReader::refresh() {
    if (!container_.lifetime()) return;
    const MailMessageKey key{folder_, uid_};
    const AsyncValue<MailMessage>& v = container_.read(mailMessageProvider(key));
    if (v.hasError()) {
        Container* c = &container_;
        LifeGuard life = container_.lifetime();
        messageView_ = nullptr;
        // Forgetting the message makes a successful retry build the view anew, even if the content
        // is equal to what was shown before.
        shown_.reset();
        showContent(QStringLiteral("error"), makeMailErrorPane(container_, v.error, [c, life, key] {
            if (life.alive()) c->invalidate(mailMessageProvider(key));
        }));
    } else if (v.value) {
        const MailMessage& m = *v.value;
        if (!m.summary.seen && !seenRequested_) {
            // Set in the build that first sees it: one mark per reader, whatever becomes of it.
            seenRequested_ = true;
            QPointer<MailReader> self = this;
            // Deferred to the event loop, since the task runs at once up to its first suspension
            // and would otherwise start in the middle of this build.
            QTimer::singleShot(0, this, [self] {
                if (self) runDetached(self->markSeen(), QStringLiteral("읽음 표시"));
            });
        }
        // An equal message keeps its view, so a refresh for a star or busy change doesn't reload
        // the body. The state is compared too: shown_ survives the loading pane, and the same
        // message coming back after it needs a new view.
        if (!shown_ || *shown_ != m || shownState_ != QLatin1String("message")) {
            shown_ = m;
            messageView_ = new MailMessageView(container_, *this, m, phone_);
            showContent(QStringLiteral("message"), messageView_);
        }
    } else if (shownState_ != QLatin1String("loading")) {
        auto* centre = new QWidget;
        auto* col = plainColumn(centre);
        col->addStretch(1);
        col->addWidget(new ProgressRing(32), 0, Qt::AlignHCenter);
        col->addStretch(1);
        messageView_ = nullptr;
        showContent(QStringLiteral("loading"), centre);
    }
    // The bar reads shownState_, so it comes after the pane is chosen. A newly built message view
    // gets its star and busy state from the line below.
    rebuildActionBar();
    if (messageView_) messageView_->follow(starred(), busy_);
}

void MailReader::rebuildActionBar() {
    if (phone_) {
        if (actionBar_) {
            actionBar_->hide();
            actionBar_->deleteLater();
            actionBar_ = nullptr;
        }
        barFor_.reset();
        return;
    }
    // shown_ alone isn't enough, because it keeps the last message while the loading pane is up.
    const bool hasMessage = shown_.has_value() && shownState_ == QLatin1String("message");
    const std::pair<bool, bool> look{starred(), busy_};
    // Without a message the bar is just a title, so star and busy don't matter. With one, starring
    // moves the pair from (false, false) to (false, true) and then to (true, false), and the bar
    // is rebuilt at both steps.
    if (actionBar_ && barHadMessage_ == hasMessage && (!hasMessage || barFor_ == look)) return;
    if (actionBar_) {
        actionBar_->hide();
        // Deleted later, since the rebuild can be caused by a click on one of this bar's own
        // buttons.
        actionBar_->deleteLater();
        actionBar_ = nullptr;
    }
    barHadMessage_ = hasMessage;
    barFor_ = look;
    ContentHeader::Options o;
    o.title = QStringLiteral("메일");
    if (hasMessage) {
        QPointer<MailReader> self = this;
        const bool idle = !busy_;
        auto action = [&](const QString& key, char32_t icon, const QString& label, std::function<void()> run) {
            // A bar built while busy gets empty actions. One built while idle still tests at the
            // click, as an action may have started since; this test also lets the run functions
            // use self unchecked.
            auto* b = new HeaderIconButton(key, icon, label, idle ? std::function<void()>([self, run] {
                if (self && !self->busy()) run();
            }) : std::function<void()>());
            o.actions.push_back(b);
            return b;
        };
        action(QStringLiteral("mail-reply"), glyph::reply, QStringLiteral("답장"), [self] { self->openCompose(MailComposeMode::reply); });
        action(QStringLiteral("mail-reply-all"), glyph::messagesSquare, QStringLiteral("전체 답장"),
               [self] { self->openCompose(MailComposeMode::replyAll); });
        action(QStringLiteral("mail-forward"), glyph::send, QStringLiteral("전달"), [self] { self->openCompose(MailComposeMode::forward); });
        const bool on = starred();
        HeaderIconButton* star = action(QStringLiteral("mail-star"), glyph::star, on ? QStringLiteral("별표 해제") : QStringLiteral("별표"),
                                        [self] { runDetached(self->toggleFlag(self->starred()), QStringLiteral("별표")); });
        star->setSelected(on);
        if (on) star->setIconComponent(new FilledStarIcon(22, AppPalette::of(this).warning, QStringLiteral("별표 해제")));
        if (folder_ != MailFolderKind::trash) {
            ContentMenuEntry del;
            del.key = QStringLiteral("mail-delete");
            del.label = QStringLiteral("삭제");
            del.icon = glyph::trash;
            del.destructive = true;
            if (idle)
                del.action = [self] {
                    if (self && !self->busy()) runDetached(self->moveToTrash(), QStringLiteral("휴지통"));
                };
            o.menuEntries.push_back(del);
        }
        o.menuKey = QStringLiteral("mail-more");
    }
    actionBar_ = new ContentHeader(o);
    actionBar_->setObjectName(QStringLiteral("mail-action-bar"));
    // The pane may already be in the column, so the bar is inserted at the top rather than
    // appended.
    column_->insertWidget(0, actionBar_);
}

// Runs beside runAction and leaves busy_ alone, so the buttons stay usable meanwhile. Every
// failure, including a missing session, ends in the debug log, because the user didn't ask for
// this request. After the await only the guarded copies are used, not `this`.
QCoro::Task<void> MailReader::markSeen() {
    QPointer<MailReader> self = this;
    Container* c = &container_;
    LifeGuard life = container_.lifetime();
    try {
        MailApi api = sessionMailApi(container_);
        const std::optional<bool> seen = true, flagged = std::nullopt;
        co_await api.setFlags(folder_, uid_, seen, flagged);
        if (self && life.alive()) resetMailList(*c);
    } catch (...) {
        logDebugLine(QStringLiteral("읽음으로 표시하지 못했습니다: "), mailErrorText(std::current_exception()));
    }
}

// A call made while busy is dropped, not queued. No suspension lies between the test and the set,
// so two quick clicks can't both pass. The two functions are taken by value and so live in the
// coroutine frame across the await.
QCoro::Task<void> MailReader::runAction(std::function<QCoro::Task<void>(MailApi&)> call, std::function<void()> done) {
    if (busy_) co_return;
    busy_ = true;
    changes_.notify();
    QPointer<MailReader> self = this;
    Container* c = &container_;
    LifeGuard life = container_.lifetime();
    std::exception_ptr failure;
    try {
        MailApi api = sessionMailApi(container_);
        co_await call(api);
        // Runs while busy_ is still set, so no second action can start from within it, and the
        // redraw that follows shows the new star and the idle state together.
        if (self && life.alive()) done();
    } catch (const ApiError&) {
        if (self && life.alive()) showMailActionError(self, *c, std::current_exception());
    } catch (...) {
        failure = std::current_exception();
    }
    // Tested again because done() may have navigated away and destroyed the reader.
    if (self) {
        busy_ = false;
        changes_.notify();
    }
    if (failure) std::rethrow_exception(failure);
}

// Sends the opposite of the star the user saw: with starredShown false the server gets flagged =
// true and no value for seen.
QCoro::Task<void> MailReader::toggleFlag(bool starredShown) {
    const MailFolderKind folder = folder_;
    const std::int64_t uid = uid_;
    return runAction(
        [folder, uid, starredShown](MailApi& api) {
            return api.setFlags(folder, uid, std::optional<bool>(), std::optional<bool>(!starredShown));
        },
        [this, starredShown] {
            // Set only after the server has accepted, so a refused change leaves the star as it
            // was. Plain `this` is enough here, as runAction calls it only after checking that the
            // reader lives.
            flagOverride_ = !starredShown;
            resetMailList(container_);
        });
}

QCoro::Task<void> MailReader::moveToTrash() {
    const MailFolderKind folder = folder_;
    const std::int64_t uid = uid_;
    return runAction([folder, uid](MailApi& api) { return api.moveToTrash(folder, uid); },
                     [this] {
                         // Navigation comes last, because it may take this reader away and the two
                         // calls before it still need its members.
                         resetMailList(container_);
                         showSnackMessage(this, QStringLiteral("휴지통으로 옮겼습니다"), std::nullopt);
                         navigateInShell(this, container_, QStringLiteral("/mail"));
                     });
}

// Does nothing until a message has been loaded. The user's own address comes from the mail account
// if that is loaded and has one, else from the session; without either, the draft is built with
// none.
void MailReader::openCompose(MailComposeMode mode) {
    if (!shown_) return;
    std::optional<QString> own;
    const AsyncValue<MailAccount>& account = container_.read(mailAccountProvider);
    if (account.value && account.value->address) own = account.value->address;
    else if (const std::shared_ptr<ChatSession> session = container_.read(chatSessionProvider)) own = session->account.email;
    navigateInShell(this, container_, QStringLiteral("/mail/compose"), buildMailReplyDraft(*shown_, mode, folder_, own));
}

}  // namespace kesto
