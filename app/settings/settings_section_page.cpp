/*
 * Builds the page of one settings section from its cards and keeps two of them, password change
 * and layout editing, shown or hidden as state changes. The public constructor has cardsOf()
 * create the widgets first, then delegates to the private one, which hands the list to the base
 * page and keeps pointers to those two cards. Session, layout-edit availability and window size
 * changes all lead to refresh(), which works out visibility afresh from the current state.
 */
#include "settings/settings_section_page.h"

#include <QHBoxLayout>
#include <QPointer>

#include "chat/chat_text_size_sheet.h"
#include "core/bind.h"
#include "core/platform_kind.h"
#include "frame_model/layout_edit.h"
#include "mail/mail_account_section.h"
#include "session/password_change_screen.h"
#include "session/session_notifier.h"
#include "settings/appearance_cards.h"
#include "settings/layout_edit_entry.h"
#include "settings/login_devices_card.h"
#include "settings/notification_settings_card.h"
#include "ui/buttons.h"
#include "ui/paint_utils.h"
#include "ui/scaffolding.h"
#include "ui/text_block.h"
#include "ui/theme.h"
#include "ui/window_size_watch.h"

namespace kesto {

SignOutButton::SignOutButton(Container& container, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    // 24 below it; above it the cards' own gap.
    row->setContentsMargins(0, 0, 0, 24);
    button_ = new AppButton(ButtonKind::outlined, QStringLiteral("로그아웃"), this);
    button_->setObjectName(QStringLiteral("logout-button"));
    button_->setIcon(glyph::logOut);
    row->addWidget(button_, 0, Qt::AlignLeft);
    Container* c = &container;
    // The click handler holds a plain pointer to the container, so it checks this guard first and
    // does nothing once the container is gone.
    const LifeGuard life = container.lifetime();
    connect(button_, &QAbstractButton::clicked, this, [c, life] {
        if (life) runDetached(c->read(sessionProvider.notifier()).logout(), QStringLiteral("로그아웃하지 못했습니다"));
    });
}

namespace {

// A guest is a signed-in user with an expiry set, whatever its date. In any other session state
// get_if gives null and the answer is false, so the password card stays visible there.
bool isGuest(Container& c) {
    const auto* in = std::get_if<SessionSignedIn>(&c.read(sessionProvider));
    return in && in->user.guestExpiresAt.has_value();
}

}  // namespace

// The cards in page order. password and layoutEdit point to widgets that are also in all, and stay
// null in sections without such a card.
struct SettingsSectionPage::Cards {
    std::vector<QWidget*> all;
    QWidget* password = nullptr;
    QWidget* layoutEdit = nullptr;
};

// Static because it runs before the page object is constructed: the base class needs the finished
// list. The cards are therefore created without a parent.
SettingsSectionPage::Cards SettingsSectionPage::cardsOf(Container& c, SettingsSection section) {
    Cards out;
    const PlatformKind platform = c.read(platformKindProvider);
    switch (section) {
    case SettingsSection::account: {
        // The card's one line of success, under the form.
        auto* done = new SettingsNote(QStringLiteral("비밀번호를 변경했습니다"));
        done->setObjectName(QStringLiteral("password-change-done"));
        // Hidden explicitly, so that showing the page does not bring the note up along with its
        // parents.
        done->hide();
        PasswordChangeForm::Options o;
        // The form keeps this callback. The QPointer turns it into a no-op if the note has been
        // deleted before the form.
        o.onChanged = [done = QPointer<SettingsNote>(done)] {
            if (done) done->show();
        };
        auto* form = new PasswordChangeForm(c, std::move(o));
        auto* card = new SettingsCard(QStringLiteral("비밀번호 변경"), {form, done});
        card->setObjectName(QStringLiteral("password-change-card"));
        out.password = card;
        out.all = {card, new LoginDevicesCard(c), new SignOutButton(c)};
        break;
    }
    case SettingsSection::chat: {
        out.all.push_back(new NotificationSettingsCard(c));
        if (platform != PlatformKind::android) out.all.push_back(new SendKeyCard(c));
        auto* size = new SettingsCard(QStringLiteral("대화 글자 크기"), {new ChatTextSizeControl(c)});
        size->setObjectName(QStringLiteral("chat-text-size-card"));
        out.all.push_back(size);
        out.all.push_back(new ThemeCard(c));
        // Pop-out windows show only rooms, so a settings page is always the main window's.
        out.all.push_back(new ScreenShapeCard(c));
        out.layoutEdit = new LayoutEditEntrySection(c);
        out.all.push_back(out.layoutEdit);
        out.all.push_back(new AccessibilityCard(c));
        break;
    }
    case SettingsSection::mail: {
        auto* card = new SettingsCard(QString(), {new MailAccountSection(c)});
        card->setObjectName(QStringLiteral("mail-account-card"));
        out.all.push_back(card);
        break;
    }
    case SettingsSection::background: out.all.push_back(new ChatBackgroundCard(c)); break;
    case SettingsSection::login: {
        // No page exists yet to take the theme from, hence the null widget.
        auto* note = new TextBlock(QStringLiteral("이 기기에서 바꿀 로그인 설정이 없습니다"), themeOf(nullptr).font(TextRole::bodyLarge),
                                   &AppPalette::textSecondary);
        note->setObjectName(QStringLiteral("login-settings-note"));
        auto* card = new SettingsCard(QStringLiteral("로그인"), {note});
        card->setObjectName(QStringLiteral("login-settings-card"));
        out.all.push_back(card);
        break;
    }
    case SettingsSection::system: out.all.push_back(new SystemSectionBody(c)); break;
    }
    return out;
}

SettingsSectionPage::SettingsSectionPage(Container& container, SettingsSection section, QWidget* parent)
    : SettingsSectionPage(container, section, cardsOf(container, section), parent) {}

SettingsSectionPage::SettingsSectionPage(Container& container, SettingsSection section, Cards cards, QWidget* parent)
    : SettingsPage(settingsSectionLabel(section), cards.all, parent),
      container_(container),
      section_(section),
      passwordCard_(cards.password),
      layoutEditCard_(cards.layoutEdit) {
    // Each binding is made only for a card this section has. cardsOf() sets at most one of the two
    // pointers, so a page follows either the session or the layout state, and the other sections
    // follow neither.
    setObjectName(QStringLiteral("settings-page-") + settingsSectionName(section));
    if (passwordCard_) bindView(this, container, sessionProvider, [this](const SessionState&) { refresh(); });
    if (layoutEditCard_) {
        // Set before the binding below, because refresh() reads watch_ whenever layoutEditCard_ is
        // set.
        watch_ = new WindowSizeWatch(this, [this](QSize) { refresh(); });
        bindView(this, container, layoutEditAvailableProvider, [this](const bool&) { refresh(); });
    }
    refresh();
}

// Must run after the base constructor has received the cards: setVisible(true) on a widget without
// a parent would open it as a window of its own.
void SettingsSectionPage::refresh() {
    if (passwordCard_) passwordCard_->setVisible(!isGuest(container_));
    if (layoutEditCard_) {
        const QSize window = watch_->windowSize();
        // A window size that is not known yet is invalid and counts as not phone width, so
        // availability alone decides until a real size arrives.
        const bool phone = window.isValid() && isPhoneWidth(window.width());
        layoutEditCard_->setVisible(container_.read(layoutEditAvailableProvider) && !phone);
    }
}

}  // namespace kesto
