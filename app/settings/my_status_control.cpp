#include "settings/my_status_control.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "chat/frame_services.h"
#include "chat/presence.h"
#include "core/bind.h"
#include "link/chat_session.h"
#include "people/org_tree.h"
#include "people/presence_label.h"
#include "session/session_notifier.h"
#include "ui/avatar.h"
#include "ui/text_block.h"
#include "ui/theme.h"

namespace kesto {

namespace {
QColor presenceColour(const AppPalette& pal, const QString& presence) {
    if (presence == QLatin1String("online")) return pal.presenceOnline;
    if (presence == QLatin1String("away")) return pal.warning;
    if (presence == QLatin1String("busy")) return pal.danger;
    return pal.textTertiary;
}
}  // namespace

MyStatusControl::MyStatusControl(Container& container, bool onGradient, const QString& keyPrefix, QWidget* parent)
    : QWidget(parent), container_(container), onGradient_(onGradient) {
    setObjectName(keyPrefix + QStringLiteral("-status"));
    const AppTheme& theme = themeOf(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(12);
    avatar_ = new PersonAvatar({QString(), std::nullopt, onGradient ? 48 : 40, std::nullopt}, this);
    avatar_->setContainer(&container);
    row->addWidget(avatar_, 0, Qt::AlignTop);
    auto* col = new QVBoxLayout;
    col->setSpacing(2);
    QColor AppPalette::*primary = onGradient ? &AppPalette::onGradient : &AppPalette::textPrimary;
    QColor AppPalette::*secondary = onGradient ? &AppPalette::onGradient : &AppPalette::textSecondary;
    name_ = new TextBlock(QString(), theme.font(TextRole::titleMedium), primary, this);
    name_->setObjectName(keyPrefix + QStringLiteral("-status-name"));
    line_ = new TextBlock(QString(), theme.font(KitText::note), secondary, this);
    line_->setObjectName(keyPrefix + QStringLiteral("-status-line"));
    status_ = new TextBlock(QString(), theme.font(KitText::note), secondary, this);
    status_->setObjectName(keyPrefix + QStringLiteral("-status-message"));
    presenceText_ = new TextBlock(QString(), theme.font(KitText::secondary), primary, this);
    presenceText_->setObjectName(keyPrefix + QStringLiteral("-status-presence"));
    for (TextBlock* t : {name_, line_, status_}) t->setMaximumLines(2);
    col->addWidget(name_);
    col->addWidget(line_);
    col->addWidget(status_);
    auto* presenceRow = new QHBoxLayout;
    presenceRow->setSpacing(6);
    presenceRow->addSpacing(8);  // the dot, painted by the control
    presenceRow->addWidget(presenceText_, 1);
    col->addLayout(presenceRow);
    row->addLayout(col, 1);
    // My presence is read as the rail's face and the me popover read it, from the same holders.
    bindViewAll(this, [this] { refresh(); }, on(container, sessionProvider), on(container, chatSessionProvider),
                on(container, myPresenceProvider), on(container, presenceMapProvider), on(container, orgTreeProvider));
    bindTheme(this, [this] { update(); });
}

void MyStatusControl::refresh() {
    const SessionState& s = container_.read(sessionProvider);
    const auto* in = std::get_if<SessionSignedIn>(&s);
    empty_ = !in;
    setVisible(in != nullptr);
    if (!in) return;
    const UserProfile& u = in->user;
    avatar_->setName(u.name);
    avatar_->setPhotoAddress(u.photoUrl);
    QStringList parts;
    if (u.position && !u.position->trimmed().isEmpty()) parts << u.position->trimmed();
    if (u.departmentName && !u.departmentName->trimmed().isEmpty()) parts << u.departmentName->trimmed();
    name_->setText(u.name);
    line_->setText(parts.join(QStringLiteral(" · ")));
    line_->setVisible(!parts.isEmpty());
    const QString message = u.statusMessage.value_or(QString()).trimmed();
    status_->setText(message);
    status_->setVisible(!message.isEmpty());
    presence_ = currentUserPresence(container_);
    avatar_->setPresence(presence_);
    presenceText_->setText(presenceWord(presence_));
    update();
}

void MyStatusControl::paintEvent(QPaintEvent*) {
    if (empty_) return;
    // The presence dot in front of its word.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(presenceColour(AppPalette::of(this), presence_));
    const QRect r = presenceText_->geometry();
    p.drawEllipse(QPointF(r.left() - 10, r.center().y() + 0.5), 4, 4);
}

}  // namespace kesto
