/*
 * Builds the notification card and keeps its controls in step with the container. The switches and
 * time buttons write to providers or to the server, and refresh copies the stored values back into
 * the widgets. Do not disturb runs through coroutines: one asks for a time, the other sends both
 * times, puts the answered profile into the session and refreshes, while busy_ holds off a second
 * save. The card can be destroyed during a wait, so the coroutines keep guards in their own frames
 * and test them before touching members again.
 */
#include "settings/notification_settings_card.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QStringList>

#include "calendar/calendar_pickers.h"
#include "core/api_error.h"
#include "core/api_facade.h"
#include "core/bind.h"
#include "core/log.h"
#include "core/person.h"
#include "core/platform_kind.h"
#include "core/service_holders.h"
#include "platform/notification_service.h"
#include "session/session_notifier.h"
#include "settings/appearance_cards.h"
#include "settings_model/appearance_settings.h"
#include "settings_model/user_prefs.h"
#include "ui/buttons.h"
#include "ui/rows.h"
#include "ui/scaffolding.h"
#include "ui/text_block.h"
#include "ui/theme.h"

namespace kesto {

// 8 and 5 give "08:05". The numbers are not range-checked, so 25 and 99 would give "25:99".
QString formatTimeOfDay(int hour, int minute) {
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}

// QStringList::value answers an empty string for a missing piece and toInt then gives 0, so "22"
// reads as 22:00 and an empty text as 0:00. Pieces after the second are ignored.
ClockTime parseTimeOfDay(const QString& text) {
    const QStringList pieces = text.split(QLatin1Char(':'));
    ClockTime t;
    t.hour = pieces.value(0).trimmed().toInt();
    t.minute = pieces.value(1).trimmed().toInt();
    return t;
}

void setNotificationsEnabled(Container& container, bool enabled) {
    container.read(notificationsEnabledProvider.notifier()).set(enabled);
}

namespace {

// The pointer leads into the state the container holds, so use it at once and do not keep it
// across a co_await or a session change. Null when nobody is signed in.
const UserProfile* signedInProfile(Container& c) {
    const auto* in = std::get_if<SessionSignedIn>(&c.read(sessionProvider));
    return in ? &in->user : nullptr;
}

// Both times must be present; a profile with just one of them counts as off, which lets refresh
// dereference the two without further checks.
bool dndOn(const UserProfile* user) { return user && user->dndStart && user->dndEnd; }

// The row starts off; its real value comes from refresh. The parent also supplies the theme, so it
// is needed before the texts are made.
SwitchRow* switchRow(const QString& key, const QString& title, const QString& subtitle, std::function<void(bool)> onChange,
                     QWidget* parent) {
    const AppTheme& theme = themeOf(parent);
    auto* t = new TextBlock(title, theme.font(TextRole::bodyLarge), &AppPalette::textPrimary, parent);
    auto* s = new TextBlock(subtitle, theme.font(TextRole::bodySmall), &AppPalette::textSecondary, parent);
    return new SwitchRow(key, false, std::move(onChange), t, s, parent);
}

}  // namespace

NotificationSettingsCard::NotificationSettingsCard(Container& container, QWidget* parent)
    : SettingsCard(QStringLiteral("알림"), {}, parent), container_(container), life_(container.lifetime()) {
    setObjectName(QStringLiteral("notification-settings-card"));
    const PlatformKind platform = container.read(platformKindProvider);
    // The callbacks capture the container by raw pointer, so it has to outlive the clicks on this
    // card.
    Container* c = &container;
    QPointer<NotificationSettingsCard> self = this;

    notify_ = switchRow(QStringLiteral("notify-switch"), QStringLiteral("새 메시지 알림 받기"),
                        platform == PlatformKind::web ? QStringLiteral("이 브라우저에서만 적용됩니다") : QStringLiteral("이 PC에서만 적용됩니다"),
                        [c](bool on) { setNotificationsEnabled(*c, on); }, this);
    // On Android the row is hidden rather than left out, so refresh can write to notify_ on every
    // platform without a null check.
    notify_->setVisible(platform != PlatformKind::android);
    addChild(notify_);

    unavailable_ = new SettingsNote(
        QStringLiteral("이 PC에서 알림을 띄울 수 없습니다. Windows 설정 > 알림에서 KESTO v2이(가) 켜져 있는지 확인하고 앱을 다시 켜 주세요."), true, this);
    unavailable_->setObjectName(QStringLiteral("notify-unavailable"));
    unavailable_->textBlock()->setTextFont(themeOf(this).font(KitText::secondary));
    addChild(unavailable_);

    arrival_ = new ArrivalMotionChoice(container, this);
    addChild(arrival_);

    cardSound_ = switchRow(QStringLiteral("card-sound-switch"), QStringLiteral("창이 앞에 있을 때 카드 소리"),
                           platform == PlatformKind::android
                               ? QStringLiteral("앱을 보고 있을 때 새 메시지 카드와 함께 알림 소리를 냅니다")
                               : QStringLiteral("창을 보고 있을 때 새 메시지 카드와 함께 알림 소리를 냅니다. Windows 알림이 꺼져 있거나 집중 중이면 내지 않습니다"),
                           [c](bool on) { c->read(userPrefsProvider.notifier()).setChatValue(QStringLiteral("cardSound"), on); }, this);
    addChild(cardSound_);

    // Turning on sends "22:00" and "08:00"; turning off sends two empty optionals, which
    // saveDoNotDisturb turns into a clear request.
    dnd_ = switchRow(QStringLiteral("dnd-switch"), QStringLiteral("방해 금지 시간"), QStringLiteral("이 시간에는 알림을 띄우지 않습니다"),
                     [self](bool on) {
                         if (!self) return;
                         std::optional<QString> start, end;
                         if (on) {
                             start = QString::fromLatin1(kDefaultDndStart);
                             end = QString::fromLatin1(kDefaultDndEnd);
                         }
                         runDetached(self->saveDoNotDisturb(std::move(start), std::move(end)), QStringLiteral("방해 금지 시간"));
                     },
                     this);
    addChild(dnd_);

    times_ = new QWidget(this);
    times_->setObjectName(QStringLiteral("dnd-times"));
    auto* row = new QHBoxLayout(times_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The buttons start without text; refresh fills in the profile's times. Their text later
    // serves as the input of the picker, so it must stay in the "HH:mm" form.
    const auto timeButton = [this, row](const QString& label, const QString& key) {
        row->addWidget(new TextBlock(label, themeOf(this).font(TextRole::bodyLarge), &AppPalette::textSecondary, times_), 0, Qt::AlignVCenter);
        auto* b = new AppButton(ButtonKind::outlined, {}, times_);
        b->setObjectName(key);
        row->addWidget(b, 0, Qt::AlignVCenter);
        return b;
    };
    start_ = timeButton(QStringLiteral("시작"), QStringLiteral("dnd-start"));
    row->addSpacing(8);
    end_ = timeButton(QStringLiteral("끝"), QStringLiteral("dnd-end"));
    row->addStretch(1);
    // Each button hands over its own time first and the other button's time last, since a save
    // sends the pair.
    connect(start_, &QAbstractButton::clicked, this, [self] {
        if (self) runDetached(self->pickDoNotDisturbTime(self->start_->text(), true, self->end_->text()), QStringLiteral("방해 금지 시작"));
    });
    connect(end_, &QAbstractButton::clicked, this, [self] {
        if (self) runDetached(self->pickDoNotDisturbTime(self->end_->text(), false, self->start_->text()), QStringLiteral("방해 금지 끝"));
    });
    addChild(times_);

    errorNote_ = new SettingsNote({}, true, this);
    errorNote_->setObjectName(QStringLiteral("notify-error"));
    addChild(errorNote_);

    // Bound last because refresh writes to the widgets made above, whose pointers have no initial
    // value.
    bindViewAll(this, [this] { refresh(); }, on(container, sessionProvider), on(container, notificationsEnabledProvider),
                on(container, notificationsUnavailableProvider), on(container, cardSoundProvider));
}

void NotificationSettingsCard::refresh() {
    if (!life_) return;
    Container& c = container_;
    notify_->setValue(c.read(notificationsEnabledProvider));
    unavailable_->setVisible(c.read(platformKindProvider) == PlatformKind::windows && c.read(notificationsUnavailableProvider));
    cardSound_->setValue(c.read(cardSoundProvider));
    const UserProfile* user = signedInProfile(c);
    const bool on = dndOn(user);
    // The switch shows what the session holds, not what was just clicked. Turned on from off, it
    // reads off again while the save runs and turns on once the profile is stored, so a failed
    // save needs no rollback.
    dnd_->setValue(on);
    dnd_->setEnabled(!busy_);
    times_->setVisible(on);
    // While off, the buttons keep their old texts, hidden along with the row.
    if (on) {
        start_->setText(*user->dndStart);
        end_->setText(*user->dndEnd);
    }
    start_->setEnabled(!busy_);
    end_->setEnabled(!busy_);
    errorNote_->setText(error_.value_or(QString()));
    errorNote_->setVisible(error_.has_value());
}

QCoro::Task<void> NotificationSettingsCard::saveDoNotDisturb(std::optional<QString> start, std::optional<QString> end) {
    if (busy_ || !life_) co_return;
    // These copies live in the coroutine frame and stay readable after the card, with its own
    // life_, is gone.
    QPointer<NotificationSettingsCard> self = this;
    const LifeGuard life = life_;
    Container* c = &container_;
    busy_ = true;
    error_.reset();
    // Disables the switch and both buttons and takes away the last error before the request
    // starts.
    refresh();
    std::optional<QString> failure;
    try {
        std::shared_ptr<ChatApi> api = c->read(chatApiProvider);
        // Start alone decides: no start means clear, "22:00" with "08:00" means set. Callers
        // therefore pass both times or neither.
        const bool clear = !start;
        UserProfile profile = co_await api->updateMe(std::nullopt, start, end, clear);
        // Tests the container's life but not the card: a card closed during the request still
        // leaves the new profile in the session.
        if (life) c->read(sessionProvider.notifier()).updateSignedInProfile(profile);
    } catch (const ApiError& e) {
        failure = e.message();
    } catch (const std::exception&) {
        // An answer that does not read as a profile: the save ends all the same, so the switch
        // is not left disabled.
        failure = QStringLiteral("알 수 없는 오류가 발생했습니다");
    }
    // From here on members are touched, so both the card and the container must still be there.
    // The outcome waited in a local until this check.
    if (!self || !life) co_return;
    self->error_ = failure;
    self->busy_ = false;
    self->refresh();
}

// The texts are taken by value because the frame must own them while the picker is open.
QCoro::Task<void> NotificationSettingsCard::pickDoNotDisturbTime(QString fieldText, bool isStart, QString otherText) {
    QPointer<NotificationSettingsCard> self = this;
    const std::optional<ClockTime> chosen = co_await pickTime(this, parseTimeOfDay(fieldText));
    // A picker closed without a choice saves nothing.
    if (!self || !chosen) co_return;
    const QString text = formatTimeOfDay(chosen->hour, chosen->minute);
    // Puts the pair back in start, end order. With 22:00 to 08:00, picking 07:30 for the end calls
    // saveDoNotDisturb("22:00", "07:30").
    if (isStart) co_await self->saveDoNotDisturb(text, otherText);
    else co_await self->saveDoNotDisturb(otherText, text);
}

}  // namespace kesto
