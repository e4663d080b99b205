/*
 * Lets the signed-in user see and change their own photo, status message and presence, and paints
 * the tile that leads to that page. Presses on the card go to MyInfoCardState, which runs the
 * server call as a coroutine on the container's scope and puts the returned profile into the
 * session. The card and the tile are bound to the session and redraw from there, so neither copies
 * a server answer into its own labels. Busy flag and message travel separately, through the
 * state's `changes` to refreshState. Presence skips that state object and goes straight to its own
 * provider and back.
 */
#include "settings/my_info_card.h"

#include <QEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include "chat/presence.h"
#include "core/api_facade.h"
#include "core/clock.h"
#include "core/log.h"
#include "core/profile_photo.h"
#include "core/section_events.h"
#include "core/service_holders.h"
#include "files/pickers.h"
#include "session/guest_badge.h"
#include "session/session_notifier.h"
#include "ui/avatar.h"
#include "ui/buttons.h"
#include "ui/field_box.h"
#include "ui/segmented_switch.h"
#include "ui/text_block.h"
#include "ui/theme.h"

namespace kesto {

namespace {

// Null unless the session is in its signed-in state. The pointer leads into the value the
// container holds, so callers copy the user out at once and do not keep it over a session change.
const SessionSignedIn* signedInOf(Container& container) { return std::get_if<SessionSignedIn>(&container.read(sessionProvider)); }

// The presence choices of "내 상태", in order.
std::vector<SegmentedSwitch::Segment> presenceSegments() {
    // The last string of each entry is the value that chosenPresence compares and that the switch
    // hands to setPresence.
    return {{QStringLiteral("my-presence-online"), QStringLiteral("온라인"), QStringLiteral("online")},
            {QStringLiteral("my-presence-away"), QStringLiteral("자리 비움"), QStringLiteral("away")},
            {QStringLiteral("my-presence-busy"), QStringLiteral("다른 용무 중"), QStringLiteral("busy")}};
}

// The switch always shows one choice: another stored state reads as "online".
QString chosenPresence(const QString& state) {
    // Only the display falls back: "away" stays "away", while "offline" shows as "online" and the
    // stored presence is not written.
    for (const auto& s : presenceSegments())
        if (s.value == state) return state;
    return QStringLiteral("online");
}

}  // namespace

// The path is taken by value because the coroutine outlives the caller's expression. The result
// tells failures apart by `kind` and carries bytes only for Kind::bytes; an empty file counts as
// read, with no bytes.
QCoro::Task<ProfilePhotoFile> readProfilePhotoFile(QString path) {
    // Runs on the worker thread, so it holds its own copy of the path and touches no widget,
    // container or other shared state.
    auto read = [path] {
        // Starts as unreadable, so the early returns below need not set a kind.
        ProfilePhotoFile out;
        const QFileInfo info(path);
        if (!info.isFile()) return out;
        if (info.size() > kProfilePhotoLimit) {
            out.kind = ProfilePhotoFile::Kind::tooLarge;
            return out;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return out;
        // The extra byte tells "exactly at the limit" from "over it": 5,242,880 bytes come back as
        // they are and pass, 5,242,881 bytes mean the file is too large.
        out.bytes = file.read(kProfilePhotoLimit + 1);
        // A read that fails midway may have delivered some bytes; they are dropped so that half a
        // photo is not uploaded.
        if (file.error() != QFileDevice::NoError) {
            out.bytes.clear();
            return out;
        }
        out.kind = out.bytes.size() > kProfilePhotoLimit ? ProfilePhotoFile::Kind::tooLarge : ProfilePhotoFile::Kind::bytes;
        if (out.kind == ProfilePhotoFile::Kind::tooLarge) out.bytes.clear();
        return out;
    };
    // Lives in the coroutine's frame, so the worker stays until the awaited read has finished.
    WorkerThread worker;
    co_return co_await worker.run(std::move(read));
}

// ---- the card's state ------------------------------------------------------------------------

MyInfoCardState::MyInfoCardState(Container& container, QObject* parent) : QObject(parent), container_(container) {}

// Notifies on each call, also when the value stays the same; refreshState then sets both buttons.
void MyInfoCardState::setBusy(bool busy) {
    busy_ = busy;
    changes.notify();
}

// Replaces the previous message and leaves the busy flag alone, so a caller that was busy still
// has to call setBusy(false).
void MyInfoCardState::showMessage(const QString& text, bool isError) {
    message_ = text;
    messageIsError_ = isError;
    changes.notify();
}

// Return in the field gets here even while the save button is disabled, so this busy check is what
// holds back a second call. An open photo dialog does not block saving.
void MyInfoCardState::saveStatusMessage(const QString& fieldText) {
    if (busy_) return;
    // Set before the coroutine is started, so a second press finds the flag whatever point the
    // call has reached.
    setBusy(true);
    container_.scope().start(save(container_, this, fieldText.trimmed()), QStringLiteral("status message"));
}

// Static, with the card's state behind a QPointer: the state may be deleted during the wait, so
// `self` is tested before each use. Everything else needed comes in as a parameter or is read from
// the container.
QCoro::Task<void> MyInfoCardState::save(Container& container, QPointer<MyInfoCardState> self, QString text) {
    const LifeGuard alive = container.lifetime();
    std::shared_ptr<ChatApi> api = container.read(chatApiProvider);
    try {
        const UserProfile profile = co_await api->updateMe(text);
        // Stands between the wait and the next use of the container reference; keep that order.
        alive.check();
        // Updating the session is what refreshes the card and the tile. It does not depend on
        // `self`, so it also happens when the card has been closed.
        container.read(sessionProvider.notifier()).updateSignedInProfile(profile);
        if (self) self->showMessage(QStringLiteral("저장했습니다"));
    } catch (const ApiError& e) {
        // An ApiError ends here and is not thrown on, so control reaches the setBusy(false) at the
        // end, as after a success.
        if (self) self->showMessage(e.message(), true);
    } catch (...) {
        if (self) self->setBusy(false);  // an unreadable answer: logged by the scope, the buttons back
        throw;
    }
    if (self) self->setBusy(false);
}

void MyInfoCardState::changeProfilePhoto(QWidget* context) {
    // One dialog at a time; busy is set only once the file is read and fits.
    if (busy_ || picking_) return;
    // Kept apart from busy_ and set without a notify: the photo button stays enabled during the
    // dialog, and a second press simply returns above.
    picking_ = true;
    container_.scope().start(changePhoto(container_, this, context), QStringLiteral("profile photo"));
}

// Runs in two stages. Picking and reading are covered by picking_, the upload by busy_; between
// them the result is checked, and each early end there leaves busy_ untouched.
QCoro::Task<void> MyInfoCardState::changePhoto(Container& container, QPointer<MyInfoCardState> self, QPointer<QWidget> context) {
    const LifeGuard alive = container.lifetime();
    PickPhotoFunction pick = container.read(photoPickerProvider);
    // Called on the normal and on the throwing path; if it were missed on either, picking_ would
    // stay true and the photo button would do nothing from then on.
    auto donePicking = [self] {
        if (self) self->picking_ = false;
    };
    std::optional<PickedPhoto> picked;
    ProfilePhotoFile file;
    try {
        picked = co_await pick(context.data());
        if (picked) file = co_await readProfilePhotoFile(picked->path);
    } catch (...) {
        donePicking();
        throw;
    }
    donePicking();
    // Has to come before the checks of file.kind: with nothing picked, `file` still has its
    // default kind, unreadable, and cancelling would show the read error.
    if (!picked || !self) co_return;  // cancelled: no message
    if (file.kind == ProfilePhotoFile::Kind::tooLarge) {
        self->showMessage(QStringLiteral("사진은 5MB 이하만 올릴 수 있습니다"), true);
        co_return;
    }
    if (file.kind == ProfilePhotoFile::Kind::unreadable) {
        self->showMessage(QStringLiteral("사진을 읽지 못했습니다"), true);
        co_return;
    }
    // Tested again because picking_ does not hold back saveStatusMessage. No wait lies between
    // this test and setBusy(true), so nothing else on the loop thread can start a call in between.
    if (self->busy_) co_return;  // a status message went out meanwhile
    self->setBusy(true);
    alive.check();
    std::shared_ptr<ChatApi> api = container.read(chatApiProvider);
    try {
        const UserProfile profile = co_await api->uploadMyPhoto(file.bytes, imageMimeType(*picked));
        alive.check();
        // Comes before the session update, so that widgets reacting to the new profile do so after
        // the invalidation, even if the photo's address is the same as before.
        if (profile.photoUrl && !profile.photoUrl->isEmpty()) invalidateProfilePhoto(container, *profile.photoUrl);
        container.read(sessionProvider.notifier()).updateSignedInProfile(profile);
        if (self) self->showMessage(QStringLiteral("사진을 바꿨습니다"));
    } catch (const ApiError& e) {
        if (self) self->showMessage(e.message(), true);
    } catch (...) {
        if (self) self->setBusy(false);
        throw;
    }
    if (self) self->setBusy(false);
}

// ---- the card --------------------------------------------------------------------------------

MyInfoCard::MyInfoCard(Container& container, QWidget* parent)
    : SettingsCard(QStringLiteral("내 정보"), {}, parent), container_(container), state_(new MyInfoCardState(container, this)) {
    setObjectName(QStringLiteral("my-info-card"));
    const AppTheme& theme = themeOf(this);
    const SessionSignedIn* in = signedInOf(container);
    // Without a signed-in session the widgets are built from an empty profile, so none of the code
    // below has to test for null.
    const UserProfile profile = in ? in->user : UserProfile{};

    auto* head = new QWidget;
    auto* headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(0, 0, 0, 0);
    headRow->setSpacing(16);
    avatar_ = new PersonAvatar({profile.name, profile.photoUrl, 64, std::nullopt});
    avatar_->setObjectName(QStringLiteral("my-info-avatar"));
    avatar_->setContainer(&container);
    headRow->addWidget(avatar_, 0, Qt::AlignVCenter);
    auto* who = new QVBoxLayout;
    who->setSpacing(4);
    name_ = new TextBlock(QString(), theme.font(KitText::cardTitle), &AppPalette::textPrimary);
    name_->setObjectName(QStringLiteral("my-info-name"));
    department_ = new TextBlock(QString(), theme.font(KitText::secondary), &AppPalette::textSecondary);
    department_->setObjectName(QStringLiteral("my-info-department"));
    guest_ = new GuestBadge(profile, container.read(clockProvider));
    who->addWidget(name_);
    who->addWidget(department_);
    who->addWidget(guest_, 0, Qt::AlignLeft);
    headRow->addLayout(who, 1);
    photoButton_ = new AppButton(ButtonKind::outlined, QStringLiteral("사진 바꾸기"));
    photoButton_->setObjectName(QStringLiteral("my-info-photo"));
    headRow->addWidget(photoButton_, 0, Qt::AlignVCenter);
    addChild(head);

    auto* edit = new QWidget;
    auto* editRow = new QHBoxLayout(edit);
    editRow->setContentsMargins(0, 0, 0, 0);
    editRow->setSpacing(8);
    field_ = new QLineEdit;
    field_->setObjectName(QStringLiteral("my-info-status"));
    field_->setPlaceholderText(QStringLiteral("상태 메시지"));
    field_->setAccessibleName(QStringLiteral("상태 메시지"));
    field_->setFont(theme.font(KitText::reading));
    field_->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    // Text being typed would otherwise be lost whenever the session changes, for example when a
    // photo upload finishes.
    field_->setText(profile.statusMessage.value_or(QString()));  // once: later profiles leave the field alone
    editRow->addWidget(new FieldBox(field_), 1);
    saveButton_ = new AppButton(ButtonKind::solid, QStringLiteral("저장"));
    saveButton_->setObjectName(QStringLiteral("my-info-save"));
    editRow->addWidget(saveButton_, 0, Qt::AlignVCenter);
    addChild(edit);

    note_ = new SettingsNote(QString());
    note_->setObjectName(QStringLiteral("my-info-message"));
    note_->hide();
    addChild(note_);

    auto* label = new TextBlock(QStringLiteral("내 상태"), theme.font(KitText::fieldLabel), &AppPalette::textSecondary);
    addChild(label);
    // The choice goes to the provider, and the binding below sets the switch from the provider
    // again, so a change made elsewhere shows here too. The lambda holds the container by
    // reference, so the container must outlive the card.
    presence_ = new SegmentedSwitch(presenceSegments(), chosenPresence(container.read(myPresenceProvider)),
                                    [&container](const QString& value) { container.read(myPresenceProvider.notifier()).setPresence(value); });
    presence_->setObjectName(QStringLiteral("my-presence"));
    addChild(presence_);

    connect(photoButton_, &QAbstractButton::clicked, this, [this] { state_->changeProfilePhoto(this); });
    connect(saveButton_, &QAbstractButton::clicked, this, [this] { state_->saveStatusMessage(field_->text()); });
    connect(field_, &QLineEdit::returnPressed, this, [this] { state_->saveStatusMessage(field_->text()); });

    bindViewAll(this, [this] { refreshProfile(); }, on(container, sessionProvider));
    bindView(this, container, myPresenceProvider, [this](const QString& state) { presence_->setSelected(chosenPresence(state)); });
    // Connects busy flag and message to the buttons and the note; without it a finished call would
    // leave no trace on the card.
    bindViewAll(this, [this] { refreshState(); }, state_->changes);
}

// Sets everything taken from the session except the status field. Signed out, the empty profile
// blanks the name and hides department and guest badge.
void MyInfoCard::refreshProfile() {
    const SessionSignedIn* in = signedInOf(container_);
    const UserProfile profile = in ? in->user : UserProfile{};
    avatar_->setName(profile.name);
    avatar_->setPhotoAddress(profile.photoUrl);
    name_->setText(profile.name);
    // Trimmed first, so a department of nothing but spaces hides its line instead of leaving a
    // gap.
    const QString department = profile.departmentName.value_or(QString()).trimmed();
    department_->setText(department);
    department_->setVisible(!department.isEmpty());
    guest_->setProfile(profile);
    guest_->setVisible(profile.guestExpiresAt.has_value());
}

// Both buttons follow the one busy flag, since a save and an upload exclude each other. The text
// field and the presence switch stay usable meanwhile.
void MyInfoCard::refreshState() {
    photoButton_->setEnabled(!state_->busy());
    saveButton_->setEnabled(!state_->busy());
    const std::optional<QString>& message = state_->message();
    // The state never resets its message to none, so once shown the note stays until the next
    // message replaces its text.
    note_->setVisible(message.has_value());
    if (message) {
        note_->setText(*message);
        note_->setWarning(state_->messageIsError());
    }
}

// ---- the tile --------------------------------------------------------------------------------

QString settingsProfileRank(const Person& person) {
    // Blank parts are passed over: position "  " with title "Manager" gives "Manager".
    // myStatusSubtitle differs, as there a blank position hides the title.
    for (const std::optional<QString>& part : {person.position, person.title})
        if (part && !part->trimmed().isEmpty()) return part->trimmed();
    return {};
}

SettingsProfileTile::SettingsProfileTile(Container& container, QWidget* parent) : QAbstractButton(parent), container_(container) {
    setObjectName(QStringLiteral("settings-profile"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    const AppTheme& theme = themeOf(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(14);
    avatar_ = new PersonAvatar({QString(), std::nullopt, 56, std::nullopt}, this);
    avatar_->setContainer(&container);
    // The children let the mouse through, so hover, press and click reach the button itself; the
    // labels get the same below.
    avatar_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(avatar_, 0, Qt::AlignVCenter);
    auto* col = new QVBoxLayout;
    col->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    rank_ = new TextBlock(QString(), theme.font(KitText::cardTitle, std::nullopt, 400), &AppPalette::textSecondary, this);
    rank_->setObjectName(QStringLiteral("settings-profile-rank"));
    name_ = new TextBlock(QString(), theme.font(KitText::cardTitle), &AppPalette::textPrimary, this);
    name_->setObjectName(QStringLiteral("settings-profile-name"));
    name_->setMaximumLines(2);
    line->addWidget(rank_, 0, Qt::AlignTop);
    line->addWidget(name_, 1, Qt::AlignTop);
    col->addLayout(line);
    status_ = new TextBlock(QString(), theme.font(TextRole::bodySmall), &AppPalette::textSecondary, this);
    status_->setObjectName(QStringLiteral("settings-profile-status"));
    status_->setMaximumLines(2);
    col->addWidget(status_);
    row->addLayout(col, 1);
    // With the right margin of 16 this keeps the text at least 36 pixels off the right edge; the
    // chevron covers about 19 to 25 pixels from it.
    row->addSpacing(20);  // the chevron, painted
    for (QWidget* w : std::initializer_list<QWidget*>{rank_, name_, status_}) w->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(this, &QAbstractButton::clicked, this, [this] { navigateInShell(this, container_, QStringLiteral("/settings/profile")); });
    bindViewAll(this, [this] { refresh(); }, on(container, sessionProvider));
    // paintEvent takes its colours from the palette while painting, so a theme change needs only a
    // repaint.
    bindTheme(this, [this] { update(); });
}

void SettingsProfileTile::refresh() {
    const SessionSignedIn* in = signedInOf(container_);
    const UserProfile profile = in ? in->user : UserProfile{};
    avatar_->setName(profile.name);
    avatar_->setPhotoAddress(profile.photoUrl);
    const QString rank = settingsProfileRank(profile);
    rank_->setText(rank);
    rank_->setVisible(!rank.isEmpty());
    name_->setText(profile.name);
    const QString status = profile.statusMessage.value_or(QString()).trimmed();
    status_->setText(status.isEmpty() ? QStringLiteral("상태메시지를 설정하세요.") : status);
    // The trim removes the blank that join leaves when there is no rank: "" and "Kim" give " Kim",
    // then "Kim".
    setAccessibleName(QStringList{rank, profile.name}.join(QLatin1Char(' ')).trimmed());
    // Read back from the label after it was set, so the description includes the prompt shown for
    // an empty status.
    setAccessibleDescription(status_->text());
    // Texts and visible lines may have changed the size hint, which the parent's layout has to ask
    // for again.
    updateGeometry();
}

// The size comes from the child layout, as the button has no text or icon of its own to measure.
QSize SettingsProfileTile::sizeHint() const { return layout() ? layout()->sizeHint() : QSize(320, 84); }
QSize SettingsProfileTile::minimumSizeHint() const { return layout() ? layout()->minimumSize() : QSize(200, 84); }

void SettingsProfileTile::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SettingsProfileTile::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void SettingsProfileTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppPalette& pal = AppPalette::of(this);
    // Half a pixel inwards puts the 1-pixel border on pixel centres, which keeps it sharp and
    // inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(pal.border, 1));
    // Pressed wins over hovered, as both hold during a mouse press.
    p.setBrush(isDown() ? pal.selectedFill : hovered_ ? pal.hoverFill : pal.surface);
    p.drawRoundedRect(box, 14, 14);
    // The trailing chevron.
    const double cx = width() - 22, cy = height() / 2.0;
    QPen pen(pal.textTertiary, 1.8);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // At 320 × 84 the centre is (298, 42), and the line runs (295, 36), (301, 42), (295, 48): an
    // arrow to the right.
    const QPointF chevron[3] = {{cx - 3, cy - 6}, {cx + 3, cy}, {cx - 3, cy + 6}};
    p.drawPolyline(chevron, 3);
    // Drawn last and with the brush still off, so the ring lies over the border without covering
    // the fill. One more pixel inwards keeps the 2-pixel pen inside the widget; radius 13 follows
    // the outer 14.
    if (hasFocus()) {
        p.setPen(QPen(pal.accent, 2));
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 13, 13);
    }
}

}  // namespace kesto
