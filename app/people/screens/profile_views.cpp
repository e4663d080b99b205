/*
 * Builds a person's profile as a page or a popover card, both drawn by one ProfileBody that
 * switches on its form. The body binds to its providers and, when one changes, replaces its whole
 * content with a profile, an error or a spinner, so state that must survive a rebuild lives on the
 * body. Clicks go to runAction, to a notifier or to the router, and slow work runs in the body's
 * task scope. The card passes on its outcome by closing its popover with a value, where the page
 * opens the room itself.
 */
#include "people/screens/profile_views.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "calendar/busy_week_dialog.h"
#include "chat/frame_services.h"
#include "chat/presence.h"
#include "chat/presence_menu_button.h"
#include "chat/room_actions.h"
#include "core/api_error.h"
#include "core/bind.h"
#include "core/chat_records.h"
#include "core/helpers.h"
#include "core/router.h"
#include "core/snack.h"
#include "frame_model/frame_holders.h"
#include "link/chat_session.h"
#include "mail/mail_compose_draft.h"
#include "people/favorites.h"
#include "people/org_tree.h"
#include "people/people_views.h"
#include "people/presence_label.h"
#include "people/screens/favorites_list.h"
#include "people/screens/org_tree_view.h"
#include "ui/anchored_popover.h"
#include "ui/buttons.h"
#include "ui/icons/favorite_star_toggle.h"
#include "ui/pane_activity.h"
#include "ui/paint_utils.h"
#include "ui/progress_ring.h"
#include "ui/rows.h"
#include "ui/scaffolding.h"
#include "ui/text_block.h"
#include "ui/theme.h"
#include "ui/window_size_watch.h"
#include "ui/wrap_layout.h"

namespace kesto {

namespace {
// The switch has no default, so the last return covers a value outside the enumerators. The
// presence button in buildActions is made without this lookup.
char32_t actionIcon(ProfileAction a) {
    switch (a) {
    case ProfileAction::edit: return glyph::pencil;
    case ProfileAction::presence: return glyph::circleUser;
    case ProfileAction::chat: return glyph::messageCircle;
    case ProfileAction::schedule: return glyph::calendarDays;
    case ProfileAction::call: return glyph::user;
    case ProfileAction::mail: return glyph::mail;
    }
    return glyph::user;
}

// Rethrows the stored exception to tell its type: an ApiError speaks for itself, anything else
// gets a general text worded for the form. `error` must not be null, which rebuild ensures by
// asking hasError() first.
QString loadErrorText(const std::exception_ptr& error, bool card) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiError& e) {
        return e.message();
    } catch (...) {
        return card ? QStringLiteral("프로필을 불러오지 못했어요") : QStringLiteral("프로필을 불러오지 못했습니다");
    }
}

// Starts at `w` itself and climbs the parents to the nearest PopoverRoute; without one, nothing
// happens. The value is what the popover closes with: none from the close button, "#full" for the
// whole profile, or a room path after a chat was opened.
void closePopoverOf(QWidget* w, std::optional<QString> value) {
    for (QWidget* at = w; at; at = at->parentWidget())
        if (auto* route = qobject_cast<PopoverRoute*>(at)) return route->close(std::move(value));
}

QWidget* divider() {
    auto* line = new QWidget;
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground);
    bindTheme(line, [line] { line->setStyleSheet(QStringLiteral("background: %1;").arg(AppPalette::of(line).divider.name())); });
    return line;
}
}  // namespace

ProfileFieldList::ProfileFieldList(const UserProfile& profile, const std::vector<ProfileField>& fields,
                                   const std::optional<QString>& departmentLabel, bool compact, QWidget* parent)
    : QWidget(parent) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(compact ? 0 : 2);
    // Which rows appear is decided in profileFieldRows. The rows and the no-contact note are
    // handled independently, so a department row can still stand above the note. The list does not
    // follow later changes; the body makes a new one.
    const ProfileFieldRows rows = profileFieldRows(profile, fields, departmentLabel);
    for (const ProfileFieldRow& r : rows.rows) col->addWidget(new CopyableValueRow(r.field, r.value, compact));
    if (rows.noContact) {
        auto* none = new TextBlock(QStringLiteral("등록된 연락처가 없어요"), themeOf(this).font(compact ? KitText::note : KitText::panelRow),
                                   &AppPalette::textTertiary);
        none->setObjectName(QStringLiteral("profile-no-contact"));
        none->setContentsMargins(4, 8, 4, 8);
        col->addWidget(none);
    }
}

ProfileBody::ProfileBody(Container& container, QString userId, Form form, QWidget* parent)
    : QWidget(parent), container_(container), userId_(std::move(userId)), form_(form) {
    setObjectName(form == Form::page ? QStringLiteral("profile-body") : QStringLiteral("person-card-body"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    Container* c = &container;
    // Asked before the binding below subscribes to the same provider, so the answer is about
    // earlier readers and not about this body.
    const bool cached = c->exists(userProfileProvider(userId_));
    // A change in any of these six inputs reruns rebuild for the whole content. The name, star,
    // presence and department label therefore need no update code of their own, but a widget
    // inside the content must not hold state worth keeping.
    bindViewAll(this, [this] { rebuild(); }, on(container, userProfileProvider(userId_)), on(container, orgTreeProvider),
                on(container, favoriteListsProvider), on(container, presenceMapProvider), on(container, myPresenceProvider),
                on(container, chatSessionProvider));
    // A profile read before shows at once and is read again after the first frame.
    if (form == Form::page && cached) {
        const QString id = userId_;
        // With `this` as the timer's context the call is dropped if the body is destroyed first.
        // The container is reached by plain pointer, hence the separate lifetime check, and the id
        // is a copy.
        QTimer::singleShot(0, this, [c, id, life = container.lifetime()] {
            if (life.alive()) c->invalidate(userProfileProvider(id));
        });
    }
}

void ProfileBody::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (form_ != Form::page) return;
    // A pane coming back reads the profile again.
    const bool active = PaneActivityScope::of(this).active;
    // Compared before the new value is stored, so only a step from inactive to active reads again.
    // Since paneActive_ starts true, a first show in an active pane leaves the load alone; a show
    // in an inactive pane stores false, and the next active one invalidates the profile.
    if (active && !paneActive_) container_.invalidate(userProfileProvider(userId_));
    paneActive_ = active;
}

// Picks one of three contents from the async state and keeps shown_ in step: it is set with a
// profile and cleared for the error and the spinner, so shownProfile() never names a person who is
// not on view.
void ProfileBody::rebuild() {
    const AsyncValue<UserProfile>& state = container_.read(userProfileProvider(userId_));
    QWidget* next = nullptr;
    const bool card = form_ == Form::card;
    // A state can hold an old value and an error together after a failed reload. The card then
    // goes on showing the old profile, while the page turns to the error with its retry button.
    // Without an error, a value still held during a reload stays on view in both.
    if (state.value && (card || !state.hasError())) {
        shown_ = state.value;
        next = buildProfile(*state.value);
    } else if (state.hasError()) {
        shown_.reset();
        auto* retry = new AppButton(ButtonKind::outlined, QStringLiteral("다시 시도"));
        retry->setObjectName(QStringLiteral("profile-retry"));
        Container* c = &container_;
        const QString id = userId_;
        connect(retry, &QAbstractButton::clicked, this, [c, id] { c->invalidate(userProfileProvider(id)); });
        auto* box = new QWidget;
        auto* col = new QVBoxLayout(box);
        col->setContentsMargins(16, 24, 16, 24);
        col->setSpacing(12);
        // The font comes from the body's theme because the new text has no parent yet from which a
        // theme could be found.
        auto* text = new TextBlock(loadErrorText(state.error, card), themeOf(this).font(TextRole::bodyLarge), &AppPalette::textSecondary);
        text->setObjectName(QStringLiteral("profile-error"));
        text->setAlignment(Qt::AlignHCenter);
        col->addWidget(text);
        col->addWidget(retry, 0, Qt::AlignHCenter);
        next = box;
    } else {
        shown_.reset();
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("profile-loading"));
        auto* col = new QVBoxLayout(box);
        col->addWidget(new ProgressRing(card ? 20 : 28), 0, Qt::AlignCenter);
        if (card) box->setFixedHeight(160);
        else box->setMinimumHeight(240);
        next = box;
    }
    // Deleted later, not at once, because the chat button's click reaches this line through
    // startChat: the old content still holds the button whose signal is being delivered.
    if (content_) content_->deleteLater();
    content_ = next;
    layout()->addWidget(next);
}

QWidget* ProfileBody::favouriteStar(const UserProfile& profile, const QString& key) {
    // Read once, when the star is built. The click sends the opposite of what was drawn, so a
    // starred person is sent as false; a change in the lists rebuilds the body and with it this
    // star.
    const bool fav = container_.read(favoriteListsProvider.notifier()).currentLists().containsPerson(profile.id);
    auto* star = new FavoriteStarToggle;
    star->setObjectName(key);
    star->setStarred(fav);
    star->setRowActive(true);  // always shown here
    star->setToolTipText(fav ? QStringLiteral("즐겨찾기 해제") : QStringLiteral("즐겨찾기"));
    star->button()->setCheckable(true);
    star->button()->setChecked(fav);
    const AppPalette& pal = AppPalette::of(this);
    star->setColors(pal.accent, pal.textSecondary);
    Container* c = &container_;
    // The click comes after this call has ended, so it carries its own Person instead of the
    // reference.
    const Person person = profile;
    connect(star, &FavoriteStarToggle::activated, this, [this, c, person, fav] {
        QCoro::Task<void> change = c->read(favoriteListsProvider.notifier()).setPerson(person, !fav);
        scope_.start(runWithErrorSnack(this, std::move(change)), QStringLiteral("즐겨찾기를 바꾸지 못했습니다"));
    });
    return star;
}

QWidget* ProfileBody::buildHeader(const UserProfile& profile, bool isMe) {
    const bool card = form_ == Form::card;
    const AppTheme& theme = themeOf(this);
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(14);
    h->addWidget(new PresenceAvatar(container_, profile, card ? 56 : 72), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    // The page adds position or title to the name through appendTitleToName; the card shows the
    // bare name.
    const QString name = card ? profile.name : appendTitleToName(profile.name, profile.position, profile.title);
    auto* nameText = new TextBlock(name, theme.font(card ? TextRole::titleMedium : TextRole::titleLarge), &AppPalette::textPrimary);
    nameText->setMaximumLines(1);
    nameText->setObjectName(QStringLiteral("profile-name"));
    texts->addWidget(nameText);
    if (const auto sub = profileSubLine(profile)) {
        auto* subText = new TextBlock(*sub, theme.font(KitText::secondary), &AppPalette::textSecondary);
        subText->setMaximumLines(2);
        if (!card) subText->setObjectName(QStringLiteral("profile-sub"));
        texts->addWidget(subText);
    }
    // The condition groups as (!card && isMe): only my own page takes the current user's presence.
    // The card looks my presence up in the shared map like anyone else's, passing along the value
    // from the profile record.
    const QString presence = !card && isMe ? currentUserPresence(container_)
                                           : watchUserPresence(container_.read(presenceMapProvider), profile.id, profile.presence);
    auto* label = new PresenceLabel(presence, theme.font(card ? KitText::note : KitText::secondary));
    label->setObjectName(card ? QStringLiteral("profile-card-presence") : QStringLiteral("profile-presence-label"));
    texts->addWidget(label);
    // Trimmed before the test, so a message of blanks counts as none and adds no empty line.
    const QString status = profile.statusMessage.value_or(QString()).trimmed();
    if (!card && !status.isEmpty()) {
        auto* statusText = new TextBlock(status, theme.font(KitText::secondary), &AppPalette::textPrimary);
        statusText->setMaximumLines(3);
        statusText->setObjectName(QStringLiteral("profile-status"));
        texts->addWidget(statusText);
    }
    h->addLayout(texts, 1);
    // The star is left out for my own profile in both forms. The card ends with a close button for
    // everybody; the page has the pencil for me and the star for others.
    if (card) {
        if (!isMe) h->addWidget(favouriteStar(profile, QStringLiteral("profile-card-star")), 0, Qt::AlignTop);
        auto* close = new AppIconButton(glyph::close, QStringLiteral("닫기"), 36, 18, &AppPalette::textSecondary);
        close->setObjectName(QStringLiteral("profile-card-close"));
        connect(close, &QAbstractButton::clicked, this, [this] { closePopoverOf(this, std::nullopt); });
        h->addWidget(close, 0, Qt::AlignTop);
    } else if (isMe) {
        auto* edit = new AppIconButton(glyph::pencil, QStringLiteral("내 정보 수정"), 40, 20, &AppPalette::textSecondary);
        edit->setObjectName(QStringLiteral("profile-edit-icon"));
        connect(edit, &QAbstractButton::clicked, this, [this] { routerOf(this).go(QStringLiteral("/settings/profile")); });
        h->addWidget(edit, 0, Qt::AlignTop);
    } else {
        h->addWidget(favouriteStar(profile, QStringLiteral("profile-favorite")), 0, Qt::AlignTop);
    }
    return row;
}

QWidget* ProfileBody::buildActions(const UserProfile& profile, bool isMe) {
    auto* box = new QWidget;
    box->setObjectName(form_ == Form::card ? QStringLiteral("profile-card-actions") : QStringLiteral("profile-actions"));
    auto* wrap = new WrapLayout(8, 8);
    box->setLayout(wrap);
    wrap->setContentsMargins(0, 0, 0, 0);
    // Makes one button from a spec. The click handler copies the action and the profile, since
    // both references are gone by the time it runs.
    auto add = [&](const ProfileActionSpec& spec) {
        auto* b = new AppButton(spec.primary ? ButtonKind::solid : ButtonKind::outlined, spec.label);
        b->setIcon(actionIcon(spec.action));
        b->setObjectName(spec.key);
        b->setAccessibleName(spec.label);
        // startChat sets busy_ and then rebuilds, so the button drawn during the wait is a new,
        // disabled one; the rebuild after the wait enables it again.
        if (spec.action == ProfileAction::chat) b->setEnabled(!busy_);
        const ProfileAction action = spec.action;
        connect(b, &QAbstractButton::clicked, this, [this, action, profile] { runAction(action, profile); });
        wrap->addWidget(b);
    };
    if (form_ == Form::card) {
        if (!isMe) add({ProfileAction::chat, QStringLiteral("대화하기"), QStringLiteral("profile-card-chat"), true});
        auto* full = new AppButton(ButtonKind::outlined, QStringLiteral("프로필 전체"));
        full->setIcon(glyph::user);
        full->setObjectName(QStringLiteral("profile-card-full"));
        // The card does not navigate: it closes with "#full" as the value and leaves the move to
        // the receiver of that value.
        connect(full, &QAbstractButton::clicked, this, [this] { closePopoverOf(this, QStringLiteral("#full")); });
        wrap->addWidget(full);
        return box;
    }
    for (const ProfileActionSpec& spec : profileActions(isMe, profile, container_.read(platformKindProvider))) {
        if (spec.action == ProfileAction::presence) {
            auto* face = new AppButton(ButtonKind::outlined, spec.label);
            // The button only gives the menu its looks. Mouse events pass through it to the
            // PresenceMenuButton around it; without this the inner button would take the clicks.
            face->setAttribute(Qt::WA_TransparentForMouseEvents);
            auto* menu = new PresenceMenuButton(container_, currentUserPresence(container_), spec.key, face);
            menu->setObjectName(spec.key);
            wrap->addWidget(menu);
            continue;
        }
        add(spec);
    }
    return box;
}

QWidget* ProfileBody::buildProfile(const UserProfile& profile) {
    const std::shared_ptr<ChatSession> session = container_.read(chatSessionProvider);
    // Without a session nobody counts as me, so the profile is drawn as another person's, with a
    // star and no pencil.
    const bool isMe = session && session->account.id == profile.id;
    const bool card = form_ == Form::card;
    const AsyncValue<OrgTree>& tree = container_.read(orgTreeProvider);
    // While the organisation tree has no value, an empty tree stands in. The body is bound to the
    // tree too, so the label is worked out again when it arrives.
    const std::optional<QString> department = profileDepartmentLabel(tree.value.value_or(OrgTree{}), profile);
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(card ? 12 : 16);
    col->addWidget(buildHeader(profile, isMe));
    col->addWidget(buildActions(profile, isMe));
    col->addWidget(divider());
    const std::vector<ProfileField> fields =
        card ? std::vector<ProfileField>{ProfileField::department, ProfileField::mobile, ProfileField::email}
             : std::vector<ProfileField>{ProfileField::employeeNo, ProfileField::department, ProfileField::extension,
                                         ProfileField::mobile, ProfileField::email};
    auto* list = new ProfileFieldList(profile, fields, department, card);
    if (!card) list->setObjectName(QStringLiteral("profile-card"));
    col->addWidget(list);
    if (!card) col->addStretch(1);
    return box;
}

void ProfileBody::runAction(ProfileAction action, const UserProfile& profile) {
    switch (action) {
    case ProfileAction::edit: routerOf(this).go(QStringLiteral("/settings/profile")); break;
    // startChat handles an ApiError itself; the text given here goes with the task for what it
    // rethrows.
    case ProfileAction::chat: scope_.start(startChat(), QStringLiteral("대화를 열지 못했습니다")); break;
    case ProfileAction::schedule: showBusyWeekDialog(container_, this, profile.id, profile.name); break;
    case ProfileAction::mail: {
        MailComposeDraft draft;
        draft.to = {profile.email.value_or(QString()).trimmed()};
        routerOf(this).go(QStringLiteral("/mail/compose"), draft);
        break;
    }
    case ProfileAction::call:
    case ProfileAction::presence: break;  // the call is the phone build's; the status has its own menu
    }
}

QCoro::Task<void> ProfileBody::startChat() {
    const std::shared_ptr<ChatSession> session = container_.read(chatSessionProvider);
    // Without a session, or with a chat already being opened, the call ends quietly. This check
    // keeps to one request at a time even when startChat is called directly and not through the
    // button.
    if (!session || busy_) co_return;
    // Taken before the first wait, because the body may be destroyed while the room is being
    // opened. After each resume, `self` is tested before a member is touched.
    QPointer<ProfileBody> self = this;
    busy_ = true;
    rebuild();
    const QString id = userId_;
    // Copied before the wait, as a rebuild in between may replace or clear shown_. With no profile
    // on view the name is empty.
    const QString name = shown_ ? shown_->name : QString();
    std::optional<RoomRef> room;
    try {
        room = co_await openDirectRoom(session, id);
    } catch (const ApiError& e) {
        if (self) {
            busy_ = false;
            rebuild();
            showSnackMessage(self, e.message());
        }
        co_return;
    } catch (...) {
        // busy_ is reset before the rethrow; otherwise the body would stay busy and refuse every
        // later chat.
        if (self) {
            busy_ = false;
            rebuild();
        }
        throw;
    }
    if (!self) co_return;
    busy_ = false;
    const QString path = roomRoutePath(room->id, QStringLiteral("direct"));
    // The card closes its popover with the room's path and skips the rebuild, as its content is
    // going away. The page stays, so it must rebuild to enable its chat button before it opens the
    // room.
    if (form_ == Form::card) {
        closePopoverOf(this, path);
        co_return;
    }
    rebuild();
    RoomDetail detail;
    detail.id = room->id;
    detail.type = QStringLiteral("direct");
    detail.name = name;
    openRoomPreferWindow(this, container_, detail);
}

// The page comes back without a parent, so the caller takes it over. Its user id is also set as a
// dynamic property, readable without knowing the body inside.
QWidget* makeProfilePage(Container& container, const QString& userId) {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("profile-page"));
    page->setProperty("userId", userId);
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    auto* inner = new QWidget;
    auto* innerCol = new QVBoxLayout(inner);
    auto* body = new ProfileBody(container, userId, ProfileBody::Form::page);
    body->setMaximumWidth(560);
    innerCol->addWidget(body, 0, Qt::AlignLeft | Qt::AlignTop);
    innerCol->addStretch(1);
    auto* scroll = makeClearScrollArea(inner, page);
    col->addWidget(scroll);
    // Wider margins beside the phone layout.
    new WindowSizeWatch(page, [innerCol](QSize size) {
        // The top margin is 8 less than the others: a phone width gives 16 at the sides and bottom
        // and 8 on top, a wider window 32 and 24. The layout pointer stays valid because the watch
        // and the layout both belong to the page.
        const int m = isPhoneWidth(double(size.width())) ? 16 : 32;
        innerCol->setContentsMargins(m, m - 8, m, m);
    });
    return page;
}

// Unlike the page, the card has no scroll area or width watch. It has to be placed under a
// PopoverRoute, or its close and full-profile buttons find nothing to close.
QWidget* makePersonCardContent(Container& container, const QString& userId) {
    auto* card = new QWidget;
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(18, 18, 18, 14);
    col->addWidget(new ProfileBody(container, userId, ProfileBody::Form::card));
    return card;
}

void givePeopleViews(Container& container) {
    // The factories capture nothing and get their container at each call. They must be in place
    // before a view asks the registry for them; a second call simply replaces them.
    const std::shared_ptr<FrameRegistry> registry = container.read(frameRegistryProvider);
    registry->favoritesList = [](Container& c, std::function<void(const QString&)> choose, QWidget* parent) -> QWidget* {
        return new FavoritesList(c, std::move(choose), parent);
    };
    registry->personCard = [](Container& c, const QString& userId) { return makePersonCardContent(c, userId); };
}

}  // namespace kesto
