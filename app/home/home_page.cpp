/*
 * Builds the home page (greeting, to-do line, four summary cards, status panel, recent chats and
 * today's agenda) and plays its opening. The sections bind themselves to container providers and
 * refresh their own widgets. One MotionController drives the page, and applyValues turns its value
 * into a value for each item. Openings are recorded in the shared homeOpeningProvider: the first
 * showing goes through firstShown and enter, while later focus, restore, unlock and navigation go
 * through requestFor and come back through onOpening. An entry blocked at the first showing waits
 * in deferred_ until tryDeferred can play it.
 */
#include "home/home_page.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "calendar/calendar_counts.h"
#include "calendar/today_agenda.h"
#include "chat/room_list_view.h"
#include "core/bind.h"
#include "core/clock.h"
#include "core/router.h"
#include "frame_model/badge_counts.h"
#include "frame_model/frame_holders.h"
#include "home/home_charts.h"
#include "connections/sample_data_flags.h"
#include "people/favorites.h"
#include "people/people_views.h"
#include "session/app_lock_state.h"
#include "session/session_notifier.h"
#include "settings/my_status_control.h"
#include "link/chat_session.h"
#include "ui/avatar.h"
#include "ui/buttons.h"
#include "ui/effects.h"
#include "ui/icons/icon_motion_trigger_region.h"
#include "ui/marks.h"
#include "ui/motion.h"
#include "ui/paint_utils.h"
#include "ui/panes.h"
#include "ui/progress_ring.h"
#include "ui/scaffolding.h"
#include "ui/text_block.h"
#include "ui/theme.h"

namespace kesto {

namespace {

const QString kHomePath = QStringLiteral("/home");

// The timer is bound to the source widget, so a widget destroyed before the next event-loop turn
// cancels the navigation. A std::logic_error from the router is swallowed, and the click then does
// nothing.
void goTo(QWidget* from, const QString& path) {
    QPointer<QWidget> self = from;
    // Leave the click's handling first; the page may go with the navigation.
    QTimer::singleShot(0, from, [self, path] {
        if (!self) return;
        try {
            routerOf(self).go(path);
        } catch (const std::logic_error&) {
        }
    });
}

QVBoxLayout* bareColumn(QWidget* w, int spacing = 0) {
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(spacing);
    return col;
}

AppButton* textButton(const QString& label, const QString& key, QWidget* parent) {
    auto* b = new AppButton(ButtonKind::text, label, parent);
    b->setObjectName(key);
    return b;
}

// False when either side is absent or when the chat session's account is not the signed-in user,
// so a session of another user counts as no session.
bool sessionMatchesUser(const std::shared_ptr<ChatSession>& session, const std::optional<QString>& userId) {
    return session && userId && session->account.id == *userId;
}

}  // namespace

// The limit is inclusive: a page 900 wide gets the wide layout and one 899 wide does not. A
// phone-width window never gets it, whatever the page width.
bool isHomeWide(bool phoneWidth, int pageWidth) { return !phoneWidth && pageWidth >= 900; }

// ---- greeting and to-do line ----------------------------------------------------------------

HomeGreeting::HomeGreeting(Container& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("home-greeting"));
    bareColumn(this);
    // The greeting depends on the clock as well as on the user's name, but nothing here watches
    // the time. A change of window focus is what brings a new time of day onto the page.
    bindViewAll(this, [this] { refresh(); }, on(container, mainWindowFocusedProvider), on(container, sessionProvider));
}

void HomeGreeting::refresh() {
    const auto* signedIn = std::get_if<SessionSignedIn>(&container_.read(sessionProvider));
    const QString text = homeGreetingText(container_.read(clockProvider)->now(), signedIn ? signedIn->user.name : QString());
    // Runs often and mostly finds the same text, so an unchanged head is kept. The test of head_
    // lets the first run build one even if the text equals the initial text_.
    if (text == text_ && head_) return;
    text_ = text;
    // deleteLater leaves the old head in the layout until the event loop runs. Hiding it first
    // makes the layout skip it, so the two heads never take space together. The other swaps of
    // widgets below do the same.
    if (head_) {
        head_->hide();
        head_->deleteLater();
    }
    head_ = new PageHead(text, {}, this);
    layout()->addWidget(head_);
}

HomeTodoLine::HomeTodoLine(Container& container, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("home-todo"));
    text_ = new TextBlock({}, themeOf(this).font(TextRole::bodyLarge), &AppPalette::textSecondary, this);
    text_->setMaximumLines(1);
    bareColumn(this)->addWidget(text_);
    bindView(this, container, railCountsProvider, [this](const RailCounts& c) { text_->setText(homeTodoText(homeTodoCount(c))); });
}

QString HomeTodoLine::text() const { return text_->text(); }

// ---- summary card ---------------------------------------------------------------------------

class HomeSummaryCard::Icon : public QWidget {
public:
    Icon(HomeSummaryKind kind, QWidget* parent) : QWidget(parent), kind_(kind) {
        setFixedSize(36, 36);
        repaintOnPaletteChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppPalette& pal = AppPalette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const bool violet = kind_ == HomeSummaryKind::notices || kind_ == HomeSummaryKind::todayEvents;
        p.setBrush(violet ? pal.violetSoft : pal.accentSoft);
        p.drawEllipse(QRectF(rect()));
        paintGlyph(p, QRectF(9, 9, 18, 18), homeSummaryIcon(kind_), violet ? pal.violet : pal.accent, 18);
    }

private:
    HomeSummaryKind kind_;
};

// The visible card is nested: content_ sits in contentEntrance_, that in a ContentCard, and that
// in a HoverLift which fills the button. The opening can so move the content while the card's own
// surface stays in place.
HomeSummaryCard::HomeSummaryCard(HomeSummaryKind kind, MotionController* countProgress, QWidget* parent)
    : QAbstractButton(parent), kind_(kind), countProgress_(countProgress) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);  // as tall as the row's tallest card
    const AppTheme& theme = themeOf(this);

    content_ = new QWidget;
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(16, 16, 16, 14);
    column_->setSpacing(6);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(new Icon(kind, content_), 0, Qt::AlignVCenter);
    top->addStretch(1);
    chipSlot_ = new QWidget(content_);
    bareColumn(chipSlot_);
    top->addWidget(chipSlot_, 0, Qt::AlignVCenter);
    column_->addLayout(top);
    countSlot_ = new QWidget(content_);
    bareColumn(countSlot_);
    column_->addWidget(countSlot_);
    auto* label = new TextBlock(homeSummaryLabel(kind), theme.font(KitText::secondary), &AppPalette::textSecondary, content_);
    label->setMaximumLines(1);
    column_->addWidget(label);
    // This stretch must remain the last item of the column: setData places the sparkline just
    // before it by counting from the end.
    column_->addStretch(1);

    contentEntrance_ = new StaggeredEntrance(content_, 8);
    auto* card = new ContentCard(contentEntrance_);
    card->setBackdrop(&AppPalette::surface);  // the frame's surface shows through the page
    new IconMotionTriggerRegion(card);
    auto* lift = new HoverLift(card);
    auto* outer = bareColumn(this);
    outer->addWidget(lift);
    // Puts the card in its unknown state at once, so that it has a dash and an accessible name
    // before the first data arrives.
    setData(0, false, std::nullopt);
}

// An absent count means unknown and shows a dash; zero is a real count and shows as a number.
// After each call exactly one of number_ and unknown_ is set.
void HomeSummaryCard::setData(std::optional<std::int64_t> count, bool sample, std::optional<std::vector<double>> series) {
    const AppTheme& theme = themeOf(this);
    const QFont numberFont = theme.font(KitText::display);
    if (count) {
        if (unknown_) {
            unknown_->hide();
            unknown_->deleteLater();
            unknown_ = nullptr;
        }
        // The number widget is kept while the count stays known, so a change reaches it through
        // setCount and an equal count leaves it alone. Going from unknown to known builds a new
        // one that starts with the given count.
        if (!number_) {
            number_ = new CountUpNumber(*count, countProgress_, numberFont, &AppPalette::textPrimary, countSlot_);
            number_->setObjectName(QStringLiteral("home-quick-count"));
            static_cast<QVBoxLayout*>(countSlot_->layout())->addWidget(number_, 0, Qt::AlignLeft);
        } else if (count != count_) {
            number_->setCount(*count);
        }
    } else {
        if (number_) {
            number_->hide();
            number_->deleteLater();
            number_ = nullptr;
        }
        if (!unknown_) {
            unknown_ = new TextBlock(QStringLiteral("—"), numberFont, &AppPalette::textPrimary, countSlot_);
            unknown_->setObjectName(QStringLiteral("home-quick-unknown"));
            unknown_->setLineHeight(1.15);
            countSlot_->layout()->addWidget(unknown_);
        }
    }
    count_ = count;
    if (sample != sample_ || (sample && !chip_)) {
        sample_ = sample;
        if (sample && !chip_) {
            chip_ = new SampleDataChip(chipSlot_);
            chipSlot_->layout()->addWidget(chip_);
        } else if (!sample && chip_) {
            chip_->hide();
            chip_->deleteLater();
            chip_ = nullptr;
        }
    }
    // The sparkline is rebuilt on each call, even for an equal series. A new one would lose its
    // place in a running opening, which is why it is given seriesValue_ below.
    if (spark_) {
        spark_->hide();
        spark_->deleteLater();
        spark_ = nullptr;
    }
    hasSeries_ = series.has_value();
    if (series) {
        spark_ = new Sparkline(*series, &AppPalette::violet, content_);
        spark_->setObjectName(QStringLiteral("home-spark-") + homeSummaryKindName(kind_));
        spark_->setProgress(seriesValue_);
        // Index count() - 1 is the trailing stretch. With the chip row, count, label and stretch
        // there are 4 items, so the sparkline goes in at 3, under the label. An old sparkline
        // still awaiting deletion only shifts both numbers by one.
        column_->insertWidget(column_->count() - 1, spark_);
    }
    setAccessibleName(spokenLabel());
}

QString HomeSummaryCard::spokenLabel() const { return homeSummarySpokenLabel(kind_, count_, sample_); }

// The value arrives already eased. At t = 0.6 the content has opacity 0.6 and rise value 0.6 /
// 0.75 = 0.8, so with a rise of 8 it is still 1.6 pixels low; from t = 0.75 on it only fades.
void HomeSummaryCard::setContentValue(double t) { contentEntrance_->setValues(t, std::min(1.0, t / 0.75)); }

// The value is stored even without a sparkline, because the series may load in the middle of the
// opening and must then join at the current point.
void HomeSummaryCard::setSeriesValue(double t) {
    seriesValue_ = t;
    if (spark_) spark_->setProgress(t);
}

// The button paints nothing but its keyboard focus ring, since the child widgets draw the card.
// The inset of 1 keeps the 2-wide stroke inside the widget, where it would otherwise be cut in
// half.
void HomeSummaryCard::paintEvent(QPaintEvent*) {
    if (!hasFocus()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(AppPalette::of(this).accent, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 20, 20);
}

HomeSummaryTile::HomeSummaryTile(Container& container, HomeSummaryKind kind, MotionController* countProgress, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("home-quick-") + homeSummaryKindName(kind));
    card_ = new HomeSummaryCard(kind, countProgress, this);
    bareColumn(this)->addWidget(card_);
    connect(card_, &QAbstractButton::clicked, this, [this, kind] { goTo(this, homeSummaryPath(kind)); });
    // Each kind binds just the providers that refresh reads for it. A new read in refresh needs
    // its provider added here too, or the tile will not follow its changes.
    if (kind == HomeSummaryKind::todayEvents)
        bindViewAll(this, [this] { refresh(); }, on(container, todayRemainingCountProvider), on(container, weekAheadCountsProvider));
    else if (homeSummaryUsesIntranet(kind))
        bindViewAll(this, [this] { refresh(); }, on(container, railCountsProvider), on(container, sampleDataFlagsProvider));
    else
        bindViewAll(this, [this] { refresh(); }, on(container, railCountsProvider));
}

void HomeSummaryTile::refresh() {
    const HomeSummaryKind kind = card_->kind();
    // The count and the week's series load separately, so either can show while the other is still
    // missing. Only this kind has a series, and it never carries the sample chip.
    if (kind == HomeSummaryKind::todayEvents) {
        const AsyncValue<std::int64_t>& count = container_.read(todayRemainingCountProvider);
        const AsyncValue<std::vector<double>>& series = container_.read(weekAheadCountsProvider);
        card_->setData(count.hasValue() ? std::optional(*count.valueOrNull()) : std::nullopt, false,
                       series.hasValue() ? std::optional(*series.valueOrNull()) : std::nullopt);
        return;
    }
    // The kind is tested first, so the sample flags are read only by tiles that are also bound to
    // them.
    const bool sample = homeSummaryUsesIntranet(kind) &&
                        sampleFlagOf(container_.read(sampleDataFlagsProvider), ConnectedSystem::intranet);
    card_->setData(summaryCountOf(kind, container_.read(railCountsProvider)), sample, std::nullopt);
}

// ---- section cards --------------------------------------------------------------------------

HomeSectionCard::HomeSectionCard(const QString& title, const QString& linkLabel, std::function<void()> onLink, const QString& key,
                                 QWidget* parent)
    : QWidget(parent) {
    setObjectName(key);
    auto* inner = new QWidget;
    column_ = new QVBoxLayout(inner);
    column_->setContentsMargins(16, 8, 12, 12);
    column_->setSpacing(4);
    auto* header = new QWidget(inner);
    header->setFixedHeight(36);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto* t = new TextBlock(title, themeOf(this).font(KitText::cardTitle), &AppPalette::textPrimary, header);
    t->setMaximumLines(1);
    row->addWidget(t, 1);
    // The suffix is part of a contract: the two cards below pass no onLink, look the button up by
    // this name and connect it themselves. With an empty onLink the button otherwise stays
    // unconnected.
    auto* link = textButton(linkLabel, key + QStringLiteral("-link"), header);
    if (onLink) connect(link, &QAbstractButton::clicked, this, std::move(onLink));
    row->addWidget(link);
    column_->addWidget(header);
    auto* card = new ContentCard(inner);
    card->setBackdrop(&AppPalette::surface);
    bareColumn(this)->addWidget(card);
}

// Takes over the new body and retires the old one. Deletion is postponed because a body can be
// replaced in answer to its own retry button, whose click may still be in progress. A caller that
// keeps a pointer into the old body must drop it.
void HomeSectionCard::setBody(QWidget* body) {
    if (body_) {
        body_->hide();
        body_->deleteLater();
    }
    body_ = body;
    column_->addWidget(body);
}

HomeMessageRow::HomeMessageRow(const QString& message, const QString& key, QAbstractButton* action, QWidget* parent)
    : QWidget(parent) {
    setObjectName(key);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 6, 0, 6);
    auto* t = new TextBlock(message, themeOf(this).font(KitText::secondary), &AppPalette::textTertiary, this);
    t->setLineHeight(1.45);
    row->addWidget(t, 1);
    // The action is optional and is created without a parent; the row becomes its owner here.
    if (action) {
        action->setParent(this);
        row->addWidget(action);
    }
}

HomeLoadingSpinner::HomeLoadingSpinner(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("home-loading"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(12, 12, 12, 12);
    col->addWidget(new ProgressRing(20, this), 0, Qt::AlignCenter);
}

HomeRecentChatsCard::HomeRecentChatsCard(Container& container, QWidget* parent)
    : HomeSectionCard(QStringLiteral("최근 대화"), QStringLiteral("사내대화"), nullptr, QStringLiteral("home-recent"), parent),
      container_(container) {
    if (auto* link = findChild<QAbstractButton*>(QStringLiteral("home-recent-link")))
        connect(link, &QAbstractButton::clicked, this, [this] { goTo(this, QStringLiteral("/talk")); });
    bindViewAll(this, [this] { refresh(); }, on(container, sessionProvider), on(container, chatSessionProvider),
                on(container, roomListProvider));
}

// Picks one of four bodies: error, loading, empty or list. Without a session for the signed-in
// user it shows loading even if rooms are present, so rooms are not shown under the wrong user.
void HomeRecentChatsCard::refresh() {
    const std::optional<QString> me = container_.read(currentUserIdProvider);
    const bool session = sessionMatchesUser(container_.read(chatSessionProvider), me);
    const AsyncValue<RoomList>& rooms = container_.read(roomListProvider);
    // An error shows only when there are no rooms at all. If a reload fails while earlier rooms
    // are still held, the list stays.
    if (session && !rooms.hasValue() && rooms.hasError()) {
        auto* retry = textButton(QStringLiteral("다시 시도"), QStringLiteral("home-recent-retry"), nullptr);
        connect(retry, &QAbstractButton::clicked, this, [this] { container_.invalidate(roomListProvider); });
        // setBody is about to retire the list, so the pointer goes first; otherwise the next
        // refresh with rooms would call setRows on a widget that is hidden and on its way out.
        list_ = nullptr;
        setBody(new HomeMessageRow(QStringLiteral("대화 목록을 불러오지 못했어요"), QStringLiteral("home-recent-error"), retry));
        return;
    }
    if (!session || !rooms.hasValue()) {
        list_ = nullptr;
        setBody(new HomeLoadingSpinner);
        return;
    }
    const QDateTime now = container_.read(clockProvider)->now();
    std::vector<RoomListRow> rows;
    for (const RoomList::Row& room : rooms.valueOrNull()->shared()) {
        // Hidden rooms are skipped before the limit is tested, so they don't use up places: with 2
        // hidden rooms at the front, the rows are the third to the seventh room.
        if (room->room.hidden) continue;
        if (rows.size() == 5) break;
        RoomListRow row;
        row.room = room;
        row.myId = me.value_or(QString());
        row.now = now;
        row.previewLines = 1;
        rows.push_back(std::move(row));
    }
    if (rows.empty()) {
        list_ = nullptr;
        setBody(new HomeMessageRow(QStringLiteral("아직 대화가 없어요"), QStringLiteral("home-recent-empty")));
        return;
    }
    // The map is refilled in place, not replaced, because the tap handler of a kept list holds
    // this same map. It is filled before the rows are set, so that a shown row finds its room
    // type.
    types_->clear();
    for (const RoomListRow& r : rows) types_->insert(r.room->room.id, r.room->room.type);
    // The existing list takes the new rows and keeps its widget; it is built again only after
    // another body has taken its place.
    if (list_) {
        list_->setRows(std::move(rows));
        return;
    }
    RoomListView::Options o;
    o.key = QStringLiteral("home-recent-list");
    o.spaceBelow = 0;
    o.scrolls = false;
    o.pulseEnabled = false;  // the list is kept across changes, but its badges never pulsed
    Container* c = &container_;
    // The tap handler needs the list, but the options are handed over before the list exists. It
    // therefore holds a shared slot that is filled right after construction. The slot is a
    // QPointer, so it doesn't keep the list alive and reads as null once the list is gone.
    auto view = std::make_shared<QPointer<RoomListView>>();
    o.onTap = [view, c, types = types_](const QString& roomId, const QRect& rowRect) {
        if (!*view) return;
        // The origin is recorded before the path opens, while the tapped row is still in its place
        // on the screen.
        recordRoomOpenOrigin(*c, (*view)->viewport(), rowRect, roomId);
        openPathInBody(*view, *c, roomRoutePath(roomId, types->value(roomId)));
    };
    auto* list = new RoomListView(std::move(o));
    *view = list;
    list->setRows(std::move(rows));
    setBody(list);
    list_ = list;
}

HomeAgendaCard::HomeAgendaCard(Container& container, QWidget* parent)
    : HomeSectionCard(QStringLiteral("오늘 남은 일정"), QStringLiteral("캘린더"), nullptr, QStringLiteral("home-agenda"), parent),
      container_(container) {
    if (auto* link = findChild<QAbstractButton*>(QStringLiteral("home-agenda-link")))
        connect(link, &QAbstractButton::clicked, this, [this] { goTo(this, QStringLiteral("/calendar")); });
    bindView(this, container, todayAgendaProvider, [this](const TodayAgenda&) { refresh(); });
}

void HomeAgendaCard::refresh() {
    const TodayAgenda& agenda = container_.read(todayAgendaProvider);
    // As with the chats, held events win over an error. With neither a value nor an error the card
    // shows the spinner.
    if (!agenda.events.hasValue()) {
        if (agenda.events.hasError()) {
            auto* retry = textButton(QStringLiteral("다시 시도"), QStringLiteral("home-agenda-retry"), nullptr);
            connect(retry, &QAbstractButton::clicked, this, [this] { refreshCalendarEventsAction(container_); });
            setBody(new HomeMessageRow(QStringLiteral("일정을 불러오지 못했어요"), QStringLiteral("home-agenda-error"), retry));
        } else {
            setBody(new HomeLoadingSpinner);
        }
        return;
    }
    const std::vector<CalendarEvent>& events = *agenda.events.valueOrNull();
    if (events.empty()) {
        setBody(new HomeMessageRow(QStringLiteral("오늘 남은 일정이 없어요"), QStringLiteral("home-agenda-empty")));
        return;
    }
    auto* list = new QWidget;
    auto* col = bareColumn(list);
    for (std::size_t i = 0; i < events.size() && i < 5; ++i) {
        // The row's callback watches the list and not the card, since a refresh may replace the
        // list while the card lives on.
        QPointer<QWidget> self = list;
        col->addWidget(new HomeAgendaRow(
            events[i], agenda.today, [self] { if (self) goTo(self, QStringLiteral("/calendar")); }, QStringLiteral("home-agenda"),
            list));
    }
    // At most five rows are shown and the rest are only counted: 8 events give 5 rows and a line
    // for the other 3, while exactly 5 give no extra line.
    if (events.size() > 5) {
        auto* more = new TextBlock(QStringLiteral("그 밖에 %1개").arg(events.size() - 5), themeOf(list).font(TextRole::bodySmall),
                                   &AppPalette::textTertiary, list);
        more->setObjectName(QStringLiteral("home-agenda-more"));
        more->setContentsMargins(8, 4, 0, 0);
        col->addWidget(more);
    }
    setBody(list);
}

// ---- status panel ---------------------------------------------------------------------------

HomeRingText homeRingText(std::optional<std::pair<std::int64_t, std::int64_t>> pt) {
    // No value means the day is unknown, which differs from a known day with no events. Both leave
    // the ring at 0, but with different centre and spoken texts; the longer "no events" text uses
    // the smaller size 13.
    if (!pt) return {QStringLiteral("—"), 16, QStringLiteral("오늘 일정 알 수 없음"), 0};
    const auto [past, total] = *pt;
    if (total == 0) return {QStringLiteral("일정 없음"), 13, QStringLiteral("오늘 일정 없음"), 0};
    // For 2 past events of 5 the centre reads 2/5 and the fraction is 0.4. The spoken sentence
    // names the total first, hence the reversed order of its arguments.
    return {QString::number(past) + QLatin1Char('/') + QString::number(total), 16,
            QStringLiteral("오늘 일정 %1개 중 %2개 지남").arg(total).arg(past), total > 0 ? double(past) / double(total) : 0};
}

namespace {
// A favourite's face on the ring: the avatar inside a thin on-gradient ring.
class RingFace : public QWidget {
public:
    RingFace(Container& container, const Person& person, QWidget* parent = nullptr) : QWidget(parent) {
        setFixedSize(HomeProgressRing::kDotSize, HomeProgressRing::kDotSize);
        auto* avatar = new PersonAvatar({person.name, person.photoUrl, 21, std::nullopt}, this);
        avatar->setContainer(&container);
        avatar->setGeometry(1, 1, 21, 21);
        setAccessibleName({});
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The stroke is 1.5 wide, so half of it, 0.75, is taken in on each side to keep the circle
        // within the widget.
        p.setPen(QPen(AppPalette::of(this).onGradient, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75));
    }
};
}  // namespace

HomeStatusPanel::HomeStatusPanel(Container& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("home-status"));
    layout_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
    layout_->setContentsMargins(20, 20, 20, 20);
    layout_->setSpacing(20);
    auto* me = new MyStatusCard(container, true, QStringLiteral("home"), this);
    me->setOnGradient(true);
    layout_->addWidget(me, 1, Qt::AlignVCenter);
    ringColumn_ = new QWidget(this);
    ringLayout_ = new QVBoxLayout(ringColumn_);
    ringLayout_->setContentsMargins(0, 0, 0, 0);
    ringLayout_->setSpacing(4);
    auto* caption = new TextBlock(QStringLiteral("오늘 지난 일정"), themeOf(this).font(TextRole::bodySmall), &AppPalette::onGradient, ringColumn_);
    caption->setAlignment(Qt::AlignHCenter);
    // The ring carries the spoken text for both, so the caption is left without a name of its own.
    caption->setAccessibleName({});
    ringLayout_->addWidget(caption, 0, Qt::AlignHCenter);
    layout_->addWidget(ringColumn_, 0, Qt::AlignCenter);
    repaintOnPaletteChange(this);
    // Only the ring is replaced when progress or favourites change; the status card and the
    // caption are built once.
    bindViewAll(this, [this] { rebuildRing(); }, on(container, todayProgressProvider), on(container, favoriteListsProvider));
}

bool HomeStatusPanel::stacked() const { return layout_->direction() == QBoxLayout::TopToBottom; }

// No value means that no long opening is running, and the ring then stands at its full value. The
// value is kept because rebuildRing may make a new ring while the opening plays.
void HomeStatusPanel::setRingValue(std::optional<double> a) {
    ringValue_ = a;
    if (ring_) ring_->setAnimationValue(a.value_or(1.0));
}

void HomeStatusPanel::rebuildRing() {
    const AsyncValue<PastAndTotal>& pt = container_.read(todayProgressProvider);
    const HomeRingText text = homeRingText(pt.hasValue() ? std::optional(*pt.valueOrNull()) : std::nullopt);
    const QFont font = themeOf(this).font(text.centreSize, 700);
    auto* centre = new QWidget;
    auto* cc = new QVBoxLayout(centre);
    cc->setContentsMargins(0, 0, 0, 0);
    auto* label = new TextBlock(text.centre, font, &AppPalette::onGradient, centre);
    label->setObjectName(QStringLiteral("home-ring-center"));
    label->setAlignment(Qt::AlignCenter);
    label->setMaximumLines(1);
    cc->addWidget(label, 0, Qt::AlignCenter);
    std::vector<QWidget*> dots;
    const AsyncValue<FavoriteLists>& favs = container_.read(favoriteListsProvider);
    // The ring takes the first four favourites as dots. While the favourites are missing it is
    // built without any, and it is built again when they arrive.
    if (const FavoriteLists* lists = favs.valueOrNull(); lists && favs.hasValue())
        for (std::size_t i = 0; i < lists->people.size() && i < 4; ++i) dots.push_back(new RingFace(container_, lists->people[i]));
    auto* ring = new HomeProgressRing(text.fraction, std::move(dots), centre, text.spoken, ringColumn_);
    ring->setObjectName(QStringLiteral("home-ring"));
    ring->setAnimationValue(ringValue_.value_or(1.0));
    if (ring_) {
        ring_->hide();
        ring_->deleteLater();
    }
    ring_ = ring;
    // Index 0 keeps the new ring above the caption, which was added first.
    ringLayout_->insertWidget(0, ring, 0, Qt::AlignHCenter);
}

void HomeStatusPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool row = width() >= kRowWidth;
    const QBoxLayout::Direction d = row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // Direction and spacing are touched only when the width crosses kRowWidth. The constructor
    // starts with the row and spacing 20, so a panel that is wide from the beginning needs no
    // change.
    if (layout_->direction() != d) {
        layout_->setDirection(d);
        layout_->setSpacing(row ? 20 : 12);
    }
}

void HomeStatusPanel::paintEvent(QPaintEvent*) {
    const AppPalette& pal = AppPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 20, 20);
    p.setClipPath(clip);
    QLinearGradient g(QPointF(0, 0), QPointF(width(), height()));
    g.setColorAt(0, pal.gradientStart);
    g.setColorAt(1, pal.gradientEnd);
    p.fillPath(clip, g);
    // The spots hang over the corners and the clip cuts them to the rounded panel. At a width of
    // 600 the first spans x from 460 to 640, thus 40 past the right edge, and starts 60 above the
    // top.
    GlowSpot::paintSpot(p, QRectF(width() + 40 - 180, -60, 180, 180), pal.gradientStart.lighter(130));
    GlowSpot::paintSpot(p, QRectF(-30, height() + 70 - 160, 160, 160), pal.gradientEnd.lighter(125));
}

// ---- the page -------------------------------------------------------------------------------

HomePage::HomePage(Container& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("home-page"));
    controller_ = new MotionController(std::chrono::milliseconds(kLongOpeningMs), this);
    // An idle page rests at the end value, with everything fully shown. This comes before the
    // connections because applyValues uses widgets that are created further down.
    controller_->setValue(1);
    countProgress_ = new MotionController(std::chrono::milliseconds(kLongOpeningMs), this);
    countProgress_->setFollowsReducedMotion(false);  // a value holder; the controller follows the setting
    countProgress_->setValue(1);
    connect(controller_, &MotionController::valueChanged, this, [this] { applyValues(); });
    connect(controller_, &MotionController::statusChanged, this, [this](MotionController::Status s) {
        if (s == MotionController::Status::completed) finishOpening();
    });

    column_ = new QWidget;
    column_->setObjectName(QStringLiteral("home-column"));
    auto* col = new QVBoxLayout(column_);
    col->setSpacing(0);
    greeting_ = new StaggeredEntrance(new HomeGreeting(container), 8);
    col->addWidget(greeting_);
    col->addSpacing(2);
    todo_ = new StaggeredEntrance(new HomeTodoLine(container), 8);
    col->addWidget(todo_);
    col->addSpacing(16);

    cards_ = new QWidget;
    cards_->setObjectName(QStringLiteral("home-cards"));
    cardGrid_ = new QGridLayout(cards_);
    cardGrid_->setContentsMargins(0, 0, 0, 0);
    cardGrid_->setHorizontalSpacing(12);
    cardGrid_->setVerticalSpacing(12);
    for (HomeSummaryKind kind : kHomeSummaryKinds) {
        // The position indexes both arrays and also sets the grid cell and the delay in the
        // opening. The positions must therefore be distinct and run from 0 to 3.
        const int i = homeSummaryPosition(kind);
        tiles_[std::size_t(i)] = new HomeSummaryTile(container, kind, countProgress_);
        // The tile has no rise of its own and only fades; the movement comes from the content
        // inside the card.
        tileEntrances_[std::size_t(i)] = new StaggeredEntrance(tiles_[std::size_t(i)], 0, cards_);
    }
    col->addWidget(cards_);
    col->addSpacing(16);

    status_ = new HomeStatusPanel(container);
    statusEntrance_ = new StaggeredEntrance(status_, 8);
    col->addWidget(statusEntrance_);
    col->addSpacing(16);

    sections_ = new QWidget;
    sectionGrid_ = new QGridLayout(sections_);
    sectionGrid_->setContentsMargins(0, 0, 0, 0);
    sectionGrid_->setSpacing(12);
    recent_ = new StaggeredEntrance(new HomeRecentChatsCard(container), 8, sections_);
    agenda_ = new StaggeredEntrance(new HomeAgendaCard(container), 8, sections_);
    col->addWidget(sections_);
    col->addStretch(1);

    scroll_ = makeClearScrollArea(column_, this);
    scroll_->setObjectName(QStringLiteral("home-scroll"));
    bareColumn(this)->addWidget(scroll_);
    repaintOnPaletteChange(this);

    // Transitions, not values: each reacts to a change it has seen since the last turn.
    bindViewTransitions(this, container, homeOpeningProvider,
                        [this](const std::optional<HomeOpening>&, const std::optional<HomeOpening>& next) { onOpening(next); });
    bindViewTransitions(this, container, mainWindowFocusedProvider, [this](bool before, bool now) {
        if (!(!before && now)) return;
        // Coming back to the window also retries an agenda that failed to load, apart from any
        // opening.
        if (isAtHome() && container_.read(todayAgendaProvider).events.hasError()) refreshCalendarEventsAction(container_);
        // A waiting entry goes before a new request. If it is still waiting after this call it
        // remains blocked or away from home, and the test of deferred_ below keeps another trigger
        // from taking its place.
        if (tryDeferred(true)) return;
        if (!deferred_ && !isAppLockCovering(container_.read(appLockProvider))) requestFor(HomeOpeningTrigger::focused);
    });
    bindViewTransitions(this, container, mainWindowRestoreCountProvider, [this](int, int) {
        if (tryDeferred(true)) return;
        if (!deferred_ && !isAppLockCovering(container_.read(appLockProvider))) requestFor(HomeOpeningTrigger::restored);
    });
    // Becoming visible can only release a waiting entry; it never asks for an opening of its own.
    bindViewTransitions(this, container, mainWindowVisibleProvider, [this](bool before, bool now) {
        if (!before && now) tryDeferred(true);
    });
    bindViewTransitions(this, container, appLockProvider, [this](const AppLockState& before, const AppLockState& now) {
        // Only the step from covered to uncovered counts. Changes of the lock's state within
        // either side are ignored.
        if (!(isAppLockCovering(before) && !isAppLockCovering(now))) return;
        if (tryDeferred(true)) return;
        if (!deferred_) requestFor(HomeOpeningTrigger::unlocked);
    });
    bindLocation(this, [this](const QString& location) { locationMoved(location); });
    relayout();
}

HomePage::~HomePage() = default;

std::vector<StaggeredEntrance*> HomePage::entrances() const {
    return {greeting_, todo_, tileEntrances_[0], tileEntrances_[1], tileEntrances_[2], tileEntrances_[3], statusEntrance_, recent_, agenda_};
}

// Runs the step on the next event-loop turn. The timer belongs to the page, so pending steps are
// dropped when it is destroyed; that is why they may capture this.
void HomePage::later(std::function<void()> step) { QTimer::singleShot(0, this, std::move(step)); }

void HomePage::relayout() {
    // Phone width is judged by the window, not by the page. A page that is its own window, as
    // before it gets a parent, counts as not a phone.
    const bool phone = window() && window() != this ? isPhoneWidth(double(window()->width())) : false;
    wide_ = isHomeWide(phone, width());
    auto* col = static_cast<QVBoxLayout*>(column_->layout());
    if (phone) col->setContentsMargins(16, 12, 16, 16);
    else col->setContentsMargins(20, 4, 20, 20);
    // The margins above follow the phone test and can change alone, so they are set each time. The
    // grids depend only on wide_ and are left as they are until it flips.
    if (laidOutWide_ == wide_) return;
    laidOutWide_ = wide_;
    for (StaggeredEntrance* e : tileEntrances_) cardGrid_->removeWidget(e);
    // A column keeps its stretch after its items are removed. Without this reset, columns 2 and 3
    // would still claim width in the narrow layout of two columns.
    for (int c = 0; c < 4; ++c) cardGrid_->setColumnStretch(c, 0);
    if (wide_) {
        for (int i = 0; i < 4; ++i) cardGrid_->addWidget(tileEntrances_[std::size_t(i)], 0, i);
        for (int c = 0; c < 4; ++c) cardGrid_->setColumnStretch(c, 1);
    } else {
        // Fills the cells row by row: tile 2 goes to row 1, column 0, and tile 3 to row 1, column
        // 1.
        for (int i = 0; i < 4; ++i) cardGrid_->addWidget(tileEntrances_[std::size_t(i)], i / 2, i % 2);
        for (int c = 0; c < 2; ++c) cardGrid_->setColumnStretch(c, 1);
    }
    sectionGrid_->removeWidget(recent_);
    sectionGrid_->removeWidget(agenda_);
    sectionGrid_->setColumnStretch(0, 0);
    sectionGrid_->setColumnStretch(1, 0);
    if (wide_) {
        // Side by side, the top alignment lets the shorter card keep its own height instead of
        // stretching to match the other.
        sectionGrid_->addWidget(recent_, 0, 0, Qt::AlignTop);
        sectionGrid_->addWidget(agenda_, 0, 1, Qt::AlignTop);
        sectionGrid_->setColumnStretch(0, 1);
        sectionGrid_->setColumnStretch(1, 1);
    } else {
        sectionGrid_->addWidget(recent_, 0, 0);
        sectionGrid_->addWidget(agenda_, 1, 0);
        sectionGrid_->setColumnStretch(0, 1);
    }
}

void HomePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void HomePage::paintEvent(QPaintEvent*) {
    if (window() && isPhoneWidth(double(window()->width()))) QPainter(this).fillRect(rect(), AppPalette::of(this).background);
}

void HomePage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    relayout();
    // Only the first showing starts an entry; later showings just lay the page out again.
    // Returning to the page by navigation is handled in locationMoved.
    if (firstDependencies_) {
        atHome_ = isAtHome();
        firstDependencies_ = false;
        firstShown();
    }
}

void HomePage::locationMoved(const QString& location) {
    const bool was = atHome_;
    // atHome_ holds the last known answer, which makes it possible to tell an arrival from a
    // repeated notice of the same path.
    atHome_ = location == kHomePath;
    // Before its first showing the page only notes where it is: the showing starts it.
    if (firstDependencies_ || was || !atHome_) return;
    // By the next turn the location may have moved on, so it is asked for again. A waiting entry
    // released here does not replay the frame's entrance, unlike one released by focus, restore or
    // unlock.
    later([this] {
        if (!isAtHome()) return;
        if (tryDeferred(false)) return;
        if (!deferred_) requestFor(HomeOpeningTrigger::shown);
    });
}

// Asks the router directly instead of using atHome_. A std::logic_error from the lookup counts as
// not being at home.
bool HomePage::isAtHome() const {
    try {
        return routerOf(this).location() == kHomePath;
    } catch (const std::logic_error&) {
        return false;
    }
}

bool HomePage::blocked() const { return container_.read(homeOpeningBlockedProvider); }

void HomePage::firstShown() {
    HomeOpeningNotifier& holder = container_.read(homeOpeningProvider.notifier());
    if (const std::optional<HomeOpening> current = holder.state()) {
        // Requested before this page existed: another page plays it.
        applyOpening(HomeOpeningKind::none, false);
        const int id = current->id;
        // Remembering the id makes onOpening ignore this record if it is announced to this page as
        // well.
        openingId_ = id;
        later([this, id] { container_.read(homeOpeningProvider.notifier()).clearIf(id); });
        return;
    }
    // While blocked, the page stands fully shown and no opening is requested. Any later focus,
    // restore, visibility, unlock or navigation event tries the entry again.
    if (blocked()) {
        applyOpening(HomeOpeningKind::none, false);
        deferred_ = true;
        return;
    }
    applyOpening(holder.peekKind(), false);  // the first frame already starts from the right point
    // The kind was only peeked at so far; the real request follows on the next turn, and enter
    // corrects the animation if the answer differs.
    later([this] { enter(); });
}

void HomePage::enter(bool replay) {
    deferred_ = false;
    // The page listens to the holder it is about to change. This flag stops onOpening if the
    // notice arrives during the request, and openingId_ stops it if the notice arrives afterwards.
    entering_ = true;
    const std::optional<HomeOpening> opening =
        container_.read(homeOpeningProvider.notifier()).request(HomeOpeningTrigger::entered, replay);
    entering_ = false;
    openingId_ = opening ? std::optional(opening->id) : std::nullopt;
    if (opening) {
        const bool isLong = opening->kind == HomeOpeningKind::long_;
        // If the peeked kind was right, its animation runs on without a restart. Another kind
        // starts now, except a long one that is already marked as started. After a deferred entry
        // playing_ is none, so the opening starts here.
        if (opening->kind != playing_ && (!isLong || !opening->started)) applyOpening(opening->kind);
        if (isLong) {
            replayFrame(*opening);
            container_.read(homeOpeningProvider.notifier()).markStarted(opening->id);
        }
        // With reduced motion or kind none nothing is running, so no completion will arrive to
        // clear the record; it is finished by hand.
        if (!controller_->isAnimating()) finishOpening();
    } else if (playing_ != HomeOpeningKind::none) {
        // No opening was granted, so whatever the peeked kind had set going is ended and the page
        // shown in full.
        applyOpening(HomeOpeningKind::none);
    }
}

void HomePage::replayFrame(const HomeOpening& opening) {
    // The local shared_ptr keeps the callback alive for the length of the call. A null one means
    // there is nothing to replay.
    if (!opening.replayFrame || opening.kind != HomeOpeningKind::long_) return;
    // The desktop frame plays it; the phone frame has none.
    if (const std::shared_ptr<FrameRegistry::Callback> replay = container_.read(frameRegistryProvider)->replayEntrance) (*replay)();
}

void HomePage::applyOpening(HomeOpeningKind kind, bool rebuild) {
    // Reduced motion takes the same path as no opening: jump to the end and leave playing_ at
    // none, so that isAnimating is false for the callers that finish by hand.
    if (kind == HomeOpeningKind::none || isReducedMotion()) {
        controller_->stop();
        controller_->setValue(1);
        playing_ = HomeOpeningKind::none;
    } else {
        // playing_ must be set before the controller starts, because each change of its value runs
        // applyValues, which chooses long or short by this field.
        playing_ = kind;
        controller_->setDuration(std::chrono::milliseconds(kind == HomeOpeningKind::long_ ? kLongOpeningMs : kShortOpeningMs));
        controller_->forward(0.0);
    }
    // The items take their values at once; a first application before the first frame only
    // sets where they start.
    (void)rebuild;
    applyValues();
}

void HomePage::finishOpening() {
    // The id stays in openingId_ after the clearing is scheduled, so a late notice of the same
    // opening does not start it again.
    if (openingId_) {
        const int id = *openingId_;
        later([this, id] { container_.read(homeOpeningProvider.notifier()).clearIf(id); });
    }
    // Resetting playing_ before applying puts every item at 1 and removes the fade of a short
    // opening.
    if (playing_ != HomeOpeningKind::none) {
        playing_ = HomeOpeningKind::none;
        applyValues();
    }
}

void HomePage::applyValues() {
    const double t = controller_->value();
    const bool isLong = playing_ == HomeOpeningKind::long_;
    // Gives an item's eased value for its start and length in milliseconds, or 1 unless a long
    // opening runs. Starts and lengths should add up to at most 900, as the latest ones here do
    // (200 + 700 and 600 + 300); an item that ran over would jump when the opening finishes.
    auto item = [&](int start, int length) { return isLong ? openingInterval(t, start, length, easeOutCubic()) : 1.0; };
    greeting_->setValue(item(0, 200));
    todo_->setValue(item(0, 200));
    for (int i = 0; i < 4; ++i) {
        tileEntrances_[std::size_t(i)]->setValue(item(summaryCardStart(i), 150));
        HomeSummaryCard* card = tiles_[std::size_t(i)]->card();
        // The content starts 100 ms after its tile. For tile 2 the tile fades from 250 to 400 ms,
        // the content from 350 to 550 and the series from 350 to 750. At t = 0.5, or 450 ms, the
        // tile is done, the content is halfway and the series a quarter through in time, before
        // easing.
        card->setContentValue(item(250 + 50 * i, 200));
        card->setSeriesValue(item(250 + 50 * i, 400));
    }
    countProgress_->setValue(isLong ? openingInterval(t, 200, 700, easeOutQuart()) : 1.0);
    statusEntrance_->setValue(item(500, 350));
    // The ring gets plain linear progress between 550 and 850 ms, and no value at all outside a
    // long opening.
    status_->setRingValue(isLong ? std::optional(openingInterval(t, 550, 300, QEasingCurve::Linear)) : std::nullopt);
    recent_->setValue(item(550, 300));
    agenda_->setValue(item(600, 300));
    // A short opening fades the whole page.
    const bool fading = playing_ == HomeOpeningKind::short_ && t < 1;
    if (fading) {
        // One effect serves all frames of the fade. The column owns it once it is installed.
        if (!pageFade_) {
            pageFade_ = new QGraphicsOpacityEffect(column_);
            column_->setGraphicsEffect(pageFade_);
        }
        pageFade_->setOpacity(easeOutCubic().valueForProgress(t));
    } else if (pageFade_) {
        // Clearing the effect makes Qt delete it, so the pointer is reset in the same step. The
        // page then paints directly again instead of through an effect.
        column_->setGraphicsEffect(nullptr);
        pageFade_ = nullptr;
    }
}

void HomePage::onOpening(const std::optional<HomeOpening>& opening) {
    // Skips notices caused by this page's own entry, the clearing of a record, and an opening it
    // already knows. What remains is a new opening, such as the answer to requestFor.
    if (entering_ || !opening || opening->id == openingId_) return;
    const HomeOpening o = *opening;
    openingId_ = o.id;
    applyOpening(o.kind);
    if (o.kind == HomeOpeningKind::long_) replayFrame(o);
    // Marking is left to the next turn so that the holder is not changed from within its own
    // notice. The copy of the opening is captured because the reference belongs to the caller.
    later([this, o] {
        if (o.kind == HomeOpeningKind::long_) container_.read(homeOpeningProvider.notifier()).markStarted(o.id);
        if (!controller_->isAnimating()) finishOpening();
    });
}

// Starts no animation itself: the holder decides the kind, and its new record returns through
// onOpening. Away from home or while blocked, the trigger is dropped and not kept for later.
void HomePage::requestFor(HomeOpeningTrigger trigger) {
    if (!isAtHome() || blocked()) return;
    const bool replay = trigger == HomeOpeningTrigger::unlocked || trigger == HomeOpeningTrigger::restored;
    container_.read(homeOpeningProvider.notifier()).request(trigger, replay);
}

// True only if a waiting entry was released. False means either that nothing waits or that it
// still can't play, and callers test deferred_ to tell the two apart.
bool HomePage::tryDeferred(bool replay) {
    if (!deferred_ || !isAtHome() || blocked()) return false;
    enter(replay);
    return true;
}

// The page comes without a parent; the caller has to place it and becomes responsible for its
// lifetime.
QWidget* makeHomePage(Container& container) { return new HomePage(container); }

}  // namespace kesto
