/*
 * Fills the whole status block in one refresh, which is bound to the session, the chat session,
 * the presence holders and the organisation tree. The profile comes from shownProfile and the
 * presence from currentUserPresence; with no profile the card hides itself. The message line and
 * its pencil are widgets local to this code, so the card stores them as base pointers and casts
 * them back. The gradient flag lives in the message line: setOnGradient writes it there, and
 * refresh reads it when choosing colours.
 */
#include "settings/my_status_control.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "chat/presence.h"
#include "chat/presence_menu_button.h"
#include "core/bind.h"
#include "core/section_events.h"
#include "link/chat_session.h"
#include "people/org_tree.h"
#include "session/session_notifier.h"
#include "ui/avatar.h"
#include "ui/buttons.h"
#include "ui/paint_utils.h"
#include "ui/text_block.h"
#include "ui/theme.h"

namespace kesto {

namespace {

// The pencil after the status message, in the line's colour.
class PencilMark : public QWidget {
public:
    // Lets the mouse through, so a click on the pencil presses the line it sits in.
    explicit PencilMark(QWidget* parent) : QWidget(parent) {
        setFixedSize(16, 16);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Takes a pointer to a palette member instead of a colour, so each paint looks the colour up
    // in the palette then in force.
    void setColor(QColor AppPalette::*color) {
        color_ = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintGlyph(p, QRectF(rect()), glyph::pencil, AppPalette::of(this).*color_, 13);
    }

private:
    QColor AppPalette::*color_ = &AppPalette::textTertiary;
};

// The pressable status-message line: a soft rounded layer on hover and press.
class StatusLine : public HoverButton {
public:
    // The Maximum policy keeps the line from growing past its content, so the hover layer hugs the
    // text and pencil.
    explicit StatusLine(QWidget* parent) : HoverButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    }
    // Setting this does not repaint by itself; MyStatusCard::setOnGradient calls refresh
    // afterwards.
    bool onGradient = false;
    // The size functions pass on what the child layout says, since text and pencil are child
    // widgets the button does not measure itself.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(); }
    bool hasHeightForWidth() const override { return layout() && layout()->hasHeightForWidth(); }
    // The message may wrap to a second line, so the height depends on the width given; -1 means no
    // preference.
    int heightForWidth(int w) const override { return layout() ? layout()->totalHeightForWidth(w) : -1; }

protected:
    void paintEvent(QPaintEvent*) override {
        // At rest nothing is painted, and the card's background shows through.
        if (!isHovered() && !isDown() && !hasFocus()) return;
        const AppPalette& pal = AppPalette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        QColor fill = onGradient ? pal.gradientGlassFill : pal.hoverFill;
        // A press strengthens the hover colour: alpha 0.5 becomes 0.8, while 0.7 would give 1.12
        // and is capped at 1.0, the largest value setAlphaF takes.
        if (isDown()) fill.setAlphaF(std::min(1.0, fill.alphaF() * 1.6));
        // Keyboard focus alone draws only the outline below, without the fill.
        if (isHovered() || isDown()) p.fillPath(path, fill);
        if (hasFocus()) p.strokePath(path, QPen(onGradient ? pal.onGradient : pal.accent, 1.5));
    }
};

// The signed-in profile, else the chat session's account.
std::optional<UserProfile> shownProfile(Container& container) {
    // The session comes first even when a chat session exists too. The user is copied into the
    // result, so callers hold no reference into the container.
    if (const auto* in = std::get_if<SessionSignedIn>(&container.read(sessionProvider))) return in->user;
    if (const std::shared_ptr<ChatSession> chat = container.read(chatSessionProvider)) return chat->account;
    return std::nullopt;
}

}  // namespace

// Without a position, title "Manager" and department "Sales" give "Manager · Sales". With an empty
// position the title is not used and only "Sales" remains.
QString myStatusSubtitle(const UserProfile& profile) {
    QStringList parts;
    // A present position, even an empty one, stands in front of the title.
    const QString rank = (profile.position ? *profile.position : profile.title.value_or(QString())).trimmed();
    if (!rank.isEmpty()) parts << rank;
    const QString department = profile.departmentName.value_or(QString()).trimmed();
    if (!department.isEmpty()) parts << department;
    return parts.join(QStringLiteral(" · "));
}

MyStatusCard::MyStatusCard(Container& container, bool compact, const QString& keyPrefix, QWidget* parent)
    : QWidget(parent), container_(container), compact_(compact) {
    // The prefix keeps object names apart where several cards exist: "home" gives "home-status",
    // "home-status-name" and so on.
    setObjectName(keyPrefix + QStringLiteral("-status"));
    const AppTheme& theme = themeOf(this);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 4, 0, 4);
    col->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    avatar_ = new PersonAvatar({QString(), std::nullopt, compact ? 40 : 48, std::nullopt}, this);
    avatar_->setContainer(&container);
    row->addWidget(avatar_, 0, Qt::AlignVCenter);
    auto* who = new QVBoxLayout;
    who->setSpacing(2);
    name_ = new TextBlock(QString(), theme.font(compact ? TextRole::titleSmall : TextRole::titleMedium), &AppPalette::textPrimary, this);
    name_->setObjectName(keyPrefix + QStringLiteral("-status-name"));
    name_->setMaximumLines(1);
    subtitle_ = new TextBlock(QString(), theme.font(TextRole::bodySmall), &AppPalette::textSecondary, this);
    subtitle_->setObjectName(keyPrefix + QStringLiteral("-status-line"));
    subtitle_->setMaximumLines(2);
    who->addWidget(name_);
    who->addWidget(subtitle_);
    row->addLayout(who, 1);
    col->addLayout(row);

    // "offline" is only a starting value; refresh sets the real presence.
    presence_ = new PresenceMenuButton(container, QStringLiteral("offline"), keyPrefix + QStringLiteral("-presence"), nullptr, false, this);
    col->addWidget(presence_, 0, Qt::AlignLeft);

    auto* line = new StatusLine(this);
    // Must point to a StatusLine, as setOnGradient and refresh cast it back with static_cast; the
    // same holds for pencil_ and PencilMark.
    statusLine_ = line;
    line->setObjectName(keyPrefix + QStringLiteral("-status-message"));
    auto* lineRow = new QHBoxLayout(line);
    lineRow->setContentsMargins(6, 4, 6, 4);
    lineRow->setSpacing(6);
    status_ = new TextBlock(QString(), theme.font(KitText::note), &AppPalette::textPrimary, line);
    status_->setObjectName(keyPrefix + QStringLiteral("-status-text"));
    status_->setMaximumLines(2);
    // The text covers most of the line, so without this clicks on it might not reach the button.
    status_->setAttribute(Qt::WA_TransparentForMouseEvents);
    lineRow->addWidget(status_);
    auto* pencil = new PencilMark(line);
    pencil_ = pencil;
    lineRow->addWidget(pencil, 0, Qt::AlignVCenter);
    col->addWidget(line, 0, Qt::AlignLeft);  // the pencil follows the text
    connect(line, &QAbstractButton::clicked, this, [this] { navigateInShell(this, container_, QStringLiteral("/settings/profile")); });

    // My presence is read as the rail's face and the me popover read it, from the same holders.
    bindViewAll(this, [this] { refresh(); }, on(container, sessionProvider), on(container, chatSessionProvider),
                on(container, myPresenceProvider), on(container, presenceMapProvider), on(container, orgTreeProvider));
}

// Name and subtitle have fixed colours per background and are set here. The colours of message and
// pencil also depend on whether there is a message, so they are left to refresh, which must run
// after the flag is set.
void MyStatusCard::setOnGradient(bool onGradient) {
    static_cast<StatusLine*>(statusLine_)->onGradient = onGradient;
    name_->setColor(onGradient ? &AppPalette::onGradient : &AppPalette::textPrimary);
    subtitle_->setColor(onGradient ? &AppPalette::onGradient : &AppPalette::textSecondary);
    refresh();
}

void MyStatusCard::refresh() {
    const std::optional<UserProfile> me = shownProfile(container_);
    // Set before the early return, so isEmpty() is right in both cases. Without a profile the old
    // texts stay in the hidden widgets until a profile comes.
    empty_ = !me;
    setVisible(me.has_value());
    if (!me) return;
    const bool onGradient = static_cast<StatusLine*>(statusLine_)->onGradient;
    avatar_->setName(me->name);
    avatar_->setPhotoAddress(me->photoUrl);
    name_->setText(me->name);
    const QString subtitle = myStatusSubtitle(*me);
    subtitle_->setText(subtitle);
    subtitle_->setVisible(!subtitle.isEmpty());
    // A message of only spaces counts as none and brings up the prompt.
    const QString message = me->statusMessage.value_or(QString()).trimmed();
    status_->setText(message.isEmpty() ? QStringLiteral("상태 메시지를 적어 보세요") : message);
    // Colour for the prompt and the pencil. Off the gradient the prompt is told from a real
    // message by this colour.
    QColor AppPalette::*muted = onGradient ? &AppPalette::onGradient : &AppPalette::textTertiary;
    status_->setColor(message.isEmpty() ? muted : (onGradient ? &AppPalette::onGradient : &AppPalette::textPrimary));
    // On the gradient, prompt and message share one colour, so the prompt is dimmed to 0.75
    // instead. The value is set on each refresh, which brings it back to 1.0 once a message is
    // there.
    status_->setOpacity(onGradient && message.isEmpty() ? 0.75 : 1.0);
    static_cast<PencilMark*>(pencil_)->setColor(muted);
    statusLine_->setAccessibleName(QStringLiteral("상태 메시지: ") + status_->text());
    // Read once and given to both the avatar and the menu button, so the two cannot show different
    // states.
    const QString presence = currentUserPresence(container_);
    avatar_->setPresence(presence);
    presence_->setPresence(presence);
}

}  // namespace kesto
