/*
 * Serves a calendar from memory: it fills events_ with sample entries placed around today's Korean
 * date, then registers the routes that list, create, change and delete them. Times are held as UTC
 * instants and turned into Korean wall time for date arithmetic and for output. A repeating event
 * is stored once as a series, and occurrences expands it for the requested window whenever events
 * or busy times are read. Department membership and subscriptions decide what a user sees,
 * mayChange what a user may edit. The server's users and departments must be loaded before
 * construction.
 */
#include "calendar_routes.h"

#include <QHttpServer>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrlQuery>
#include <algorithm>

#include "dev_server.h"
#include "encoded_path_rule.h"

namespace kesto::dev {

namespace {

using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponse::StatusCode;

// Group 1 is the event id, a single path segment without a slash. The object serves as a template
// argument of the route rule below, so it has to stay at namespace scope.
const QRegularExpression kEventPath(QStringLiteral("^/api/calendar/events/([^/]+)$"));
// Korea keeps UTC+9 all year, so a fixed offset is enough and no time zone data is needed.
constexpr int kKstSeconds = 9 * 3600;
constexpr int kMaxOccurrences = 1000;  // of one series in one answer

// Shifts the clock nine hours and reads the date off it: 20:00 UTC on 4 March is already 5 March
// here.
QDate kstToday() { return QDateTime::currentDateTimeUtc().addSecs(kKstSeconds).date(); }
// Builds the wall time as if it were UTC and takes the nine hours off: 09:00 gives 00:00 UTC of
// the same day, while midnight gives 15:00 UTC of the day before.
QDateTime kstAt(QDate day, int hour, int minute = 0, int second = 0) {
    return QDateTime(day, QTime(hour, minute, second), Qt::UTC).addSecs(-kKstSeconds);
}
// Writes the same instant with a +09:00 offset, so clients read Korean wall time directly.
QString isoKst(const QDateTime& t) { return t.toOffsetFromUtc(kKstSeconds).toString(Qt::ISODate); }
// Anything but a readable ISO date-time string gives an invalid QDateTime, which callers test with
// isValid. Qt takes a text without an offset as the machine's local time.
QDateTime parseInstant(const QJsonValue& v) {
    if (!v.isString()) return {};
    QDateTime t = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    return t.isValid() ? t.toUTC() : QDateTime();
}
// Unset texts are empty strings in memory and null in the JSON.
QJsonValue textOrNull(const QString& s) { return s.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(s); }

QHttpServerResponse badRequest(const QString& message) {
    return DevServer::error(Status::BadRequest, QStringLiteral("bad_request"), message);
}

}  // namespace

// seed reads the server's users and departments, so they have to exist by now. The routes capture
// this, so the object must neither move nor go away while the server can still call them.
DevCalendar::DevCalendar(DevServer& server) : server_(server) {
    seed();
    addRoutes();
}

// The pointer leads into events_, so do not keep it across a create or delete.
const DevCalendarEvent* DevCalendar::find(const QString& id) const {
    auto it = std::find_if(events_.begin(), events_.end(), [&](const DevCalendarEvent& e) { return e.id == id; });
    return it == events_.end() ? nullptr : &*it;
}

// A user who never chose any gets an empty list, and reading adds no entry to the map.
QStringList DevCalendar::subscriptions(const QString& userId) const {
    auto it = subscriptions_.find(userId);
    return it == subscriptions_.end() ? QStringList() : it->second;
}

// Empty both for an unknown user and for one without a department; callers that compare
// departments have to rule out the empty case.
QString DevCalendar::departmentOf(const QString& userId) const {
    const DemoUser* user = server_.data().userById(userId);
    return user ? user->profile.value(QStringLiteral("departmentId")).toString() : QString();
}

// Without the isEmpty test, a user who has no department would match an event that has none, as
// two empty strings are equal.
bool DevCalendar::mayChange(const DevCalendarEvent& e, const QString& userId) const {
    if (e.kind == QLatin1String("personal")) return e.ownerId == userId;
    if (e.kind == QLatin1String("department")) return !e.departmentId.isEmpty() && e.departmentId == departmentOf(userId);
    return false;  // company days are the intranet's
}

// Lists the start and end of each occurrence that touches the window from (included) to to
// (excluded), in ascending order. A single event yields one pair or none, a series at most
// kMaxOccurrences.
std::vector<std::pair<QDateTime, QDateTime>> DevCalendar::occurrences(const DevCalendarEvent& e, const QDateTime& from,
                                                                      const QDateTime& to) {
    std::vector<std::pair<QDateTime, QDateTime>> out;
    const qint64 length = e.startsAt.secsTo(e.endsAt);
    // An event that ends exactly at from or starts exactly at to is outside. One of zero length
    // needs its own test: starting at from, it would fail end > from although it lies in the
    // window.
    const auto meets = [&](const QDateTime& s, const QDateTime& end) {
        if (end > s) return end > from && s < to;
        return s >= from && s < to;
    };
    if (e.repeat.isEmpty()) {
        if (meets(e.startsAt, e.endsAt)) out.emplace_back(e.startsAt, e.endsAt);
        return out;
    }
    // An empty repeatUntil parses to an invalid date, which the loop takes as a series without
    // end.
    const QDate until = QDate::fromString(e.repeatUntil, Qt::ISODate);
    // Steps are taken in Korean wall time. An event at 08:00 on the 1st is 23:00 UTC on the last
    // day of the month before, so adding months to the UTC value could land on the wrong day.
    const QDateTime wall = e.startsAt.addSecs(kKstSeconds);
    // Each step counts from the first start, not from the previous occurrence: a monthly event on
    // 31 January gives the last day of February and then 31 March again, where chained steps would
    // stay on the 28th. Occurrences before the window use up k but not the output limit.
    for (int k = 0; k < 100000 && int(out.size()) < kMaxOccurrences; ++k) {
        const QDateTime startWall = e.repeat == QLatin1String("weekly") ? wall.addDays(7 * k) : wall.addMonths(k);
        // The last day is included and is compared with the start date, so an occurrence that
        // begins on it and runs past midnight still counts.
        if (until.isValid() && startWall.date() > until) break;
        const QDateTime s = startWall.addSecs(-kKstSeconds);
        // Starts only grow with k, so nothing after this one can reach the window.
        if (s >= to) break;
        const QDateTime end = s.addSecs(length);
        if (meets(s, end)) out.emplace_back(s, end);
    }
    return out;
}

// startsAt and endsAt describe the stored event, occurrenceStart and occurrenceEnd the repetition
// being listed. For a weekly meeting the first pair stays the same in every entry while the second
// moves by seven days.
QJsonObject DevCalendar::eventJson(const DevCalendarEvent& e, bool readOnly, const QDateTime& occStart,
                                   const QDateTime& occEnd) const {
    return QJsonObject{{QStringLiteral("id"), e.id},
                       {QStringLiteral("kind"), e.kind},
                       {QStringLiteral("ownerId"), textOrNull(e.ownerId)},
                       {QStringLiteral("departmentId"), textOrNull(e.departmentId)},
                       {QStringLiteral("title"), e.title},
                       {QStringLiteral("startsAt"), isoKst(e.startsAt)},
                       {QStringLiteral("endsAt"), isoKst(e.endsAt)},
                       {QStringLiteral("allDay"), e.allDay},
                       {QStringLiteral("location"), textOrNull(e.location)},
                       {QStringLiteral("memo"), textOrNull(e.memo)},
                       {QStringLiteral("repeat"), textOrNull(e.repeat)},
                       {QStringLiteral("repeatUntil"), textOrNull(e.repeatUntil)},
                       {QStringLiteral("occurrenceStart"), isoKst(occStart)},
                       {QStringLiteral("occurrenceEnd"), isoKst(occEnd)},
                       {QStringLiteral("holiday"), e.holiday},
                       {QStringLiteral("readOnly"), readOnly}};
}

// An id that matches no department is still returned, with an empty name.
QJsonObject DevCalendar::departmentJson(const QString& id) const {
    QString name;
    for (const DemoDepartment& d : server_.data().departments)
        if (d.id == id) name = d.name;
    return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}};
}

// Dates are relative to the current Korean month, so the calendar looks filled whenever the server
// starts. The entries depend on the order of departments and users through the counters i and u.
void DevCalendar::seed() {
    const QDate today = kstToday();
    const QDate first(today.year(), today.month(), 1);
    // Day n of this month, counted from 1. The highest n used below is 26, so the result stays
    // inside the month even in February.
    const auto day = [&](int n) { return first.addDays(n - 1); };
    // Takes the event by value, so callers can go on changing one template object after each add.
    // Ids are padded to four digits, 7 becoming ev0007, and the counter is shared with the create
    // route.
    auto add = [this](DevCalendarEvent e) {
        e.id = QStringLiteral("ev%1").arg(nextId_++, 4, 10, QLatin1Char('0'));
        events_.push_back(std::move(e));
    };
    // An all-day event ends at 23:59:59 of its last day, not at the next midnight, so a window
    // starting the following day does not pick it up.
    auto allDay = [](DevCalendarEvent e, QDate from, QDate last) {
        e.allDay = true;
        e.startsAt = kstAt(from, 0);
        e.endsAt = kstAt(last, 23, 59, 59);
        return e;
    };
    auto timed = [](DevCalendarEvent e, QDate d, int h, int m, int minutes) {
        e.startsAt = kstAt(d, h, m);
        e.endsAt = e.startsAt.addSecs(60 * minutes);
        return e;
    };

    // The company's days: holidays and events.
    DevCalendarEvent company;
    // One object is reused for all company entries, so each field set for one stays until it is
    // reset. That is why holiday is switched off and location cleared between them.
    company.kind = QStringLiteral("company");
    company.title = QStringLiteral("창립기념일");
    company.holiday = true;
    add(allDay(company, day(9), day(9)));
    company.title = QStringLiteral("회사 휴무일");
    add(allDay(company, day(20), day(21)));
    company.holiday = false;
    company.title = QStringLiteral("사내 체육대회");
    company.location = QStringLiteral("본사 운동장");
    add(allDay(company, day(26), day(26)));
    company.location.clear();
    company.title = QStringLiteral("전사 타운홀");
    company.location = QStringLiteral("본관 대강당");
    add(timed(company, day(14), 16, 0, 90));
    company.location.clear();
    company.title = QStringLiteral("전사 보안 점검");
    add(timed(company, today, 14, 0, 60));

    // Each department's calendar: a weekly meeting without end, a monthly review that ends, a
    // two-day workshop.
    const QDate monday = first.addDays(-28 - (first.dayOfWeek() - 1));
    // Varies the floor and the workshop days from one department to the next.
    int i = 0;
    for (const DemoDepartment& d : server_.data().departments) {
        DevCalendarEvent e;
        e.kind = QStringLiteral("department");
        e.departmentId = d.id;
        e.title = d.name + QStringLiteral(" 주간 회의");
        // Floors run from 3 to 8 and then start over.
        e.location = QStringLiteral("%1층 회의실").arg(3 + i % 6);
        e.repeat = QStringLiteral("weekly");
        // monday is four weeks before the Monday of the week that holds the 1st: if the 1st is a
        // Thursday, day 4, that is 28 + 3 = 31 days back. The series therefore already has past
        // meetings.
        add(timed(e, monday, 10, 0, 60));
        e.location.clear();
        e.title = d.name + QStringLiteral(" 월간 회고");
        e.repeat = QStringLiteral("monthly");
        // The 28th exists in every month, so the monthly steps never get clamped.
        const QDate monthly = first.addMonths(-2).addDays(27);
        // Last day of the month two months ahead. In March the series starts on 28 January and
        // ends on 31 May, which gives five reviews.
        e.repeatUntil = first.addMonths(3).addDays(-1).toString(Qt::ISODate);
        add(timed(e, monthly, 16, 0, 60));
        // The workshop is a single event, so what the review left behind has to go first.
        e.repeat.clear();
        e.repeatUntil.clear();
        e.title = d.name + QStringLiteral(" 워크숍");
        e.memo = QStringLiteral("준비물: 노트북");
        // Department 0 gets days 2 and 3, department 11 days 24 and 25, and department 12 starts
        // again at 2.
        const int start = 2 + (i * 2) % 24;
        add(allDay(e, day(start), day(start + 1)));
        ++i;
    }

    // Every user's own: today's lunch and wrap-up, a weekly one-to-one that ends next month,
    // a crowded day, a trip over three days for some and a night job into tomorrow for others.
    int u = 0;
    for (const DemoUser& user : server_.data().users) {
        // Skipped before u is advanced, so guests do not shift the pattern of the users after
        // them.
        if (user.guest) continue;
        DevCalendarEvent e;
        e.kind = QStringLiteral("personal");
        e.ownerId = user.id();
        e.title = QStringLiteral("점심 약속");
        e.location = QStringLiteral("본관 식당");
        add(timed(e, today, 12, 0, 60));
        e.location.clear();
        e.title = QStringLiteral("업무 정리");
        add(timed(e, today, 17, 30, 30));
        e.title = QStringLiteral("1:1 면담");
        e.repeat = QStringLiteral("weekly");
        // Last day of next month.
        e.repeatUntil = first.addMonths(2).addDays(-1).toString(Qt::ISODate);
        // The first Thursday on or after the 1st, moved back two weeks. If the 1st is a Sunday,
        // day 7, the remainder is 4 and the start lies 10 days before it; adding 7 keeps the
        // remainder from going negative.
        add(timed(e, first.addDays(-14 + (4 - first.dayOfWeek() + 7) % 7), 15, 0, 30));
        e.repeat.clear();
        e.repeatUntil.clear();
        const QDate busy = today.addDays(2);
        // Start times in minutes after midnight: 10 * 60 + 30 is 630, split below into hour 10 and
        // minute 30. Each entry lasts an hour and none overlaps the next.
        const std::pair<const char*, int> crowded[] = {{"고객 미팅", 9 * 60},       {"코드 리뷰", 10 * 60 + 30},
                                                       {"팀 점심", 12 * 60},        {"기획 회의", 13 * 60 + 30},
                                                       {"보고서 작성", 15 * 60},    {"저녁 약속", 18 * 60 + 30}};
        for (const auto& [title, at] : crowded) {
            e.title = QString::fromUtf8(title);
            add(timed(e, busy, at / 60, at % 60, 60));
        }
        // Users take turns: u = 0 gets the trip, 1 the night job, 2 neither, 3 the trip again.
        // Both have set hours but cross midnight, one over three days and the other from 22:00 to
        // 02:00.
        if (u % 3 == 0) {
            e.title = QStringLiteral("부산 출장");
            e.location = QStringLiteral("부산 지사");
            e.startsAt = kstAt(day(16), 14);
            e.endsAt = kstAt(day(18), 11);
            add(e);
            e.location.clear();
        } else if (u % 3 == 1) {
            e.title = QStringLiteral("야간 배포");
            e.startsAt = kstAt(today, 22);
            e.endsAt = kstAt(today.addDays(1), 2);
            add(e);
        }
        // One all-day entry between the 23rd and the 26th, spread by u. allDay works on a copy, so
        // the flag does not stay on e.
        e.title = QStringLiteral("연차");
        add(allDay(e, day(23 + u % 4), day(23 + u % 4)));
        ++u;
    }

    // These two users start with followed departments; the rest start with none.
    subscriptions_[QStringLiteral("u001")] = {QStringLiteral("d-dev"), QStringLiteral("d-sales")};
    subscriptions_[QStringLiteral("u007")] = {QStringLiteral("d-dev-srv"), QStringLiteral("d-design")};
}

// Handlers registered through addAuthorizedRoute receive the caller's claims. The route for a
// single event is registered on the HTTP server directly and checks the token itself.
void DevCalendar::addRoutes() {
    // Fills from and to and tells whether they form a window; an empty or reversed one is refused.
    // FullyDecoded turns %3A and %2B back into the colon and plus sign of an ISO time.
    const auto range = [](const QHttpServerRequest& request, QDateTime& from, QDateTime& to) {
        const QUrlQuery query(request.url());
        from = parseInstant(query.queryItemValue(QStringLiteral("from"), QUrl::FullyDecoded));
        to = parseInstant(query.queryItemValue(QStringLiteral("to"), QUrl::FullyDecoded));
        return from.isValid() && to.isValid() && from < to;
    };

    server_.addAuthorizedRoute(QStringLiteral("/api/calendar/events"), Method::Get, [this, range](const QHttpServerRequest& request,
                                                                                                 const AccessClaims& claims) {
        QDateTime from, to;
        if (!range(request, from, to)) return badRequest(QStringLiteral("기간이 올바르지 않습니다"));
        const QString mine = departmentOf(claims.userId);
        const QStringList followed = subscriptions(claims.userId);
        // Holds a pointer into events_, which is fine because the list is built and answered
        // within this one call.
        struct Item {
            const DevCalendarEvent* event;
            bool readOnly;
            QDateTime start, end;
        };
        std::vector<Item> items;
        for (const DevCalendarEvent& e : events_) {
            bool readOnly = false;
            if (e.kind == QLatin1String("personal")) {
                if (e.ownerId != claims.userId) continue;
            } else if (e.kind == QLatin1String("department")) {
                // The user's own department stays editable, a followed one is marked read-only,
                // and the others are left out.
                if (e.departmentId != mine) {
                    if (!followed.contains(e.departmentId)) continue;
                    readOnly = true;
                }
            }
            for (const auto& [s, end] : occurrences(e, from, to)) items.push_back({&e, readOnly, s, end});
        }
        // Stable, so events with the same start keep their order in events_ and repeated requests
        // list them alike.
        std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.start < b.start; });
        QJsonArray list;
        for (const Item& it : items) list.append(eventJson(*it.event, it.readOnly, it.start, it.end));
        return QHttpServerResponse(QJsonObject{{QStringLiteral("events"), list}});
    });

    server_.addAuthorizedRoute(QStringLiteral("/api/calendar/events"), Method::Post, [this](const QHttpServerRequest& request,
                                                                                           const AccessClaims& claims) {
        const QJsonObject body = QJsonDocument::fromJson(request.body()).object();
        DevCalendarEvent e;
        // A request without a kind creates a personal event.
        e.kind = body.value(QStringLiteral("kind")).toString(QStringLiteral("personal"));
        if (e.kind == QLatin1String("personal")) {
            // The owner comes from the token, never from the body, so nobody can create an entry
            // in another user's name.
            e.ownerId = claims.userId;
        } else if (e.kind == QLatin1String("department")) {
            e.departmentId = body.value(QStringLiteral("departmentId")).toString();
            if (e.departmentId.isEmpty() || e.departmentId != departmentOf(claims.userId))
                return DevServer::error(Status::Forbidden, QStringLiteral("forbidden"), QStringLiteral("이 부서 일정을 만들 수 없습니다"));
        } else {
            return DevServer::error(Status::Forbidden, QStringLiteral("forbidden"), QStringLiteral("회사 일정은 만들 수 없습니다"));
        }
        e.title = body.value(QStringLiteral("title")).toString().trimmed();
        e.startsAt = parseInstant(body.value(QStringLiteral("startsAt")));
        e.endsAt = parseInstant(body.value(QStringLiteral("endsAt")));
        if (e.title.isEmpty()) return badRequest(QStringLiteral("제목이 없습니다"));
        // An end equal to the start is accepted; occurrences has a rule for such events.
        if (!e.startsAt.isValid() || !e.endsAt.isValid() || e.endsAt < e.startsAt)
            return badRequest(QStringLiteral("일정 시간이 올바르지 않습니다"));
        e.allDay = body.value(QStringLiteral("allDay")).toBool();
        e.location = body.value(QStringLiteral("location")).toString();
        e.memo = body.value(QStringLiteral("memo")).toString();
        e.repeat = body.value(QStringLiteral("repeat")).toString();
        if (!e.repeat.isEmpty() && e.repeat != QLatin1String("weekly") && e.repeat != QLatin1String("monthly"))
            return badRequest(QStringLiteral("반복 방식이 올바르지 않습니다"));
        // An end date without a repetition would mean nothing, so it is dropped.
        if (!e.repeat.isEmpty()) e.repeatUntil = body.value(QStringLiteral("repeatUntil")).toString();
        e.id = QStringLiteral("ev%1").arg(nextId_++, 4, 10, QLatin1Char('0'));
        events_.push_back(e);
        // The new event is reported with its first occurrence, also when it repeats.
        return QHttpServerResponse(eventJson(e, false, e.startsAt, e.endsAt), Status::Created);
    });

    // The path is left open here because the rule matches against kEventPath. No method is named,
    // so the handler tells DELETE and PATCH apart itself and answers 405 to the rest.
    server_.http().route<EncodedPathRule<kEventPath>>(
        QStringLiteral(".*"), [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            const QString id = encodedPathPart(kEventPath, request, 1);
            // Called on the spot, so each check can return its answer early while the responder is
            // written to in one place.
            QHttpServerResponse response = [&]() -> QHttpServerResponse {
                // This route bypasses addAuthorizedRoute, so without this check it would accept
                // requests that carry no token.
                const auto claims = server_.auth().verify(request.value("Authorization"));
                if (!claims) return DevServer::invalidToken();
                auto it = std::find_if(events_.begin(), events_.end(), [&](const DevCalendarEvent& e) { return e.id == id; });
                if (it == events_.end())
                    return DevServer::error(Status::NotFound, QStringLiteral("not_found"), QStringLiteral("일정을 찾을 수 없습니다"));
                // Follows the lookup, so an unknown id gives 404 and an event the user may see but
                // not edit gives 403.
                if (!mayChange(*it, claims->userId))
                    return DevServer::error(Status::Forbidden, QStringLiteral("forbidden"), QStringLiteral("이 일정을 바꿀 수 없습니다"));
                if (request.method() == Method::Delete) {
                    // A series is one stored record, so this removes all its occurrences.
                    events_.erase(it);
                    return QHttpServerResponse(QJsonObject{{QStringLiteral("ok"), true}});
                }
                if (request.method() != Method::Patch)
                    return DevServer::error(Status::MethodNotAllowed, QStringLiteral("method_not_allowed"),
                                            QStringLiteral("허용되지 않는 요청입니다"));
                const QJsonObject body = QJsonDocument::fromJson(request.body()).object();
                // Changes go into a copy that is stored after the last check, so a refused PATCH
                // leaves the event as it was.
                DevCalendarEvent e = *it;
                if (body.contains(QStringLiteral("title"))) e.title = body.value(QStringLiteral("title")).toString().trimmed();
                if (body.contains(QStringLiteral("startsAt"))) e.startsAt = parseInstant(body.value(QStringLiteral("startsAt")));
                if (body.contains(QStringLiteral("endsAt"))) e.endsAt = parseInstant(body.value(QStringLiteral("endsAt")));
                if (e.title.isEmpty()) return badRequest(QStringLiteral("제목이 없습니다"));
                // Checked on the merged event, not on the body alone. For a meeting from 10:00 to
                // 11:00, sending just a startsAt of 11:30 is refused, because the stored end now
                // comes first.
                if (!e.startsAt.isValid() || !e.endsAt.isValid() || e.endsAt < e.startsAt)
                    return badRequest(QStringLiteral("일정 시간이 올바르지 않습니다"));
                // A key that is absent keeps its value, while null or an empty string clears it,
                // since toString gives an empty string for null.
                for (const char* key : {"location", "memo", "repeat", "repeatUntil"}) {
                    const QString k = QString::fromLatin1(key);
                    if (!body.contains(k)) continue;
                    const QString v = body.value(k).toString();
                    if (k == QLatin1String("location")) e.location = v;
                    else if (k == QLatin1String("memo")) e.memo = v;
                    else if (k == QLatin1String("repeat")) e.repeat = v;
                    else e.repeatUntil = v;
                }
                if (body.contains(QStringLiteral("allDay"))) e.allDay = body.value(QStringLiteral("allDay")).toBool();
                // Keeps the rule of the create route that a single event has no end date: a PATCH
                // with repeat set to null also drops repeatUntil.
                if (e.repeat.isEmpty()) e.repeatUntil.clear();
                *it = e;
                return QHttpServerResponse(eventJson(e, false, e.startsAt, e.endsAt));
            }();
            response.write(std::move(responder));
        });

    // Any signed-in user may ask about any colleague, so the answer holds just start and end
    // times, no titles or places. Company days are not counted as busy.
    server_.addAuthorizedRoute(QStringLiteral("/api/calendar/busy"), Method::Get, [this, range](const QHttpServerRequest& request,
                                                                                               const AccessClaims&) {
        const QString userId = QUrlQuery(request.url()).queryItemValue(QStringLiteral("userId"), QUrl::FullyDecoded);
        if (!server_.data().userById(userId))
            return DevServer::error(Status::NotFound, QStringLiteral("not_found"), QStringLiteral("직원을 찾을 수 없습니다"));
        QDateTime from, to;
        if (!range(request, from, to)) return badRequest(QStringLiteral("기간이 올바르지 않습니다"));
        const QString department = departmentOf(userId);
        std::vector<std::pair<QDateTime, QDateTime>> busy;
        for (const DevCalendarEvent& e : events_) {
            // The isEmpty test keeps a user without a department from matching events that have
            // none.
            const bool theirs = (e.kind == QLatin1String("personal") && e.ownerId == userId) ||
                                (e.kind == QLatin1String("department") && !department.isEmpty() && e.departmentId == department);
            if (!theirs) continue;
            for (const auto& o : occurrences(e, from, to)) busy.push_back(o);
        }
        // Orders by start and then by end. Overlapping times are not merged: 10:00 to 11:00 and
        // 10:30 to 11:30 stay two entries.
        std::sort(busy.begin(), busy.end());
        QJsonArray list;
        for (const auto& [s, e] : busy) list.append(QJsonObject{{QStringLiteral("start"), isoKst(s)}, {QStringLiteral("end"), isoKst(e)}});
        return QHttpServerResponse(QJsonObject{{QStringLiteral("busy"), list}});
    });

    // The other teams' calendars a user may follow: every department but the user's own.
    server_.addAuthorizedRoute(QStringLiteral("/api/calendar/departments"), Method::Get,
                               [this](const QHttpServerRequest&, const AccessClaims& claims) {
                                   const QString mine = departmentOf(claims.userId);
                                   QJsonArray list;
                                   // A user without a department has an empty id here and is
                                   // offered every department.
                                   for (const DemoDepartment& d : server_.data().departments)
                                       if (d.id != mine) list.append(departmentJson(d.id));
                                   return QHttpServerResponse(list);
                               });

    // Shared by GET and PUT, so both answer in the same shape. The handlers capture it by value
    // because they outlive this function.
    const auto subscriptionsJson = [this](const QString& userId) {
        QJsonArray list;
        for (const QString& id : subscriptions(userId)) list.append(departmentJson(id));
        return QJsonObject{{QStringLiteral("departments"), list}};
    };
    server_.addAuthorizedRoute(QStringLiteral("/api/calendar/subscriptions"), Method::Get,
                               [subscriptionsJson](const QHttpServerRequest&, const AccessClaims& claims) {
                                   return QHttpServerResponse(subscriptionsJson(claims.userId));
                               });
    // The list sent replaces the old one as a whole, so an empty array ends all subscriptions. It
    // is stored after the checks, so a refused request changes nothing.
    server_.addAuthorizedRoute(QStringLiteral("/api/calendar/subscriptions"), Method::Put,
                               [this, subscriptionsJson](const QHttpServerRequest& request, const AccessClaims& claims) {
                                   const QJsonValue ids = QJsonDocument::fromJson(request.body()).object().value(QStringLiteral("departmentIds"));
                                   if (!ids.isArray()) return badRequest(QStringLiteral("구독할 팀 목록이 없습니다"));
                                   QStringList list;
                                   for (const QJsonValue& v : ids.toArray()) {
                                       if (!v.isString()) return badRequest(QStringLiteral("팀 id가 올바르지 않습니다"));
                                       // Duplicates are dropped before the limit is tested, so an
                                       // id sent twice counts once. The order of first mention is
                                       // kept.
                                       if (!list.contains(v.toString())) list << v.toString();
                                   }
                                   if (list.size() > kMaxSubscriptions)
                                       return DevServer::error(Status::BadRequest, QStringLiteral("too_many_subscriptions"),
                                                               QStringLiteral("다른 팀 캘린더는 %1개까지 볼 수 있습니다").arg(kMaxSubscriptions));
                                   subscriptions_[claims.userId] = list;
                                   return QHttpServerResponse(subscriptionsJson(claims.userId));
                               });
}

}  // namespace kesto::dev
