#include "approval_routes.h"

#include <QFile>
#include <QHttpServer>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrlQuery>
#include <algorithm>
#include <random>
#include <tuple>

#include "chat_routes.h"
#include "dev_server.h"
#include "encoded_path_rule.h"
#include "frame_routes.h"
#include "intranet_routes.h"
#include "notice_routes.h"

namespace kesto::dev {

namespace {

using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponse::StatusCode;

// Both patterns are passed to EncodedPathRule as template arguments, so they must stay objects
// with static storage. Group 1 is the document id, a single path segment; in the action pattern
// group 2 is the verb, which can only be approve or reject.
const QRegularExpression kDocumentPath(QStringLiteral("^/api/approvals/([^/]+)$"));
const QRegularExpression kActionPath(QStringLiteral("^/api/approvals/([^/]+)/(approve|reject)$"));

const QString kPictureId = QStringLiteral("appr-chart");
// The list route answers 400 for a box outside this list. The first letter of a box name goes into
// the seeded document ids, so the letters must differ: t, m, c and d.
const QStringList kBoxes{QStringLiteral("todo"), QStringLiteral("mine"), QStringLiteral("cc"), QStringLiteral("done")};

// Entries are drawn by list length, so adding or removing one changes which title the seeded
// documents get.
const QStringList kTitles{
    QStringLiteral("3월 부산 출장비 정산"),  QStringLiteral("법인카드 사용 내역 보고"), QStringLiteral("개발용 노트북 구매 요청"),
    QStringLiteral("2분기 마케팅 예산 집행"), QStringLiteral("신입 사원 교육비 지원"),   QStringLiteral("사무용품 구입"),
    QStringLiteral("팀 워크숍 진행비"),       QStringLiteral("외부 디자인 용역 계약"),   QStringLiteral("서버 증설 비용 승인"),
    QStringLiteral("복리후생비 집행 보고"),   QStringLiteral("전시회 참가비 지원 요청"), QStringLiteral("회의실 장비 교체"),
    QStringLiteral("고객사 방문 교통비"),     QStringLiteral("소프트웨어 라이선스 갱신"), QStringLiteral("채용 광고 게재"),
    QStringLiteral("야근 식대 정산"),         QStringLiteral("보안 점검 외주 견적서"),   QStringLiteral("연간 유지보수 계약서"),
};
const QStringList kItemLabels{QStringLiteral("숙박비"),     QStringLiteral("교통비"),   QStringLiteral("식대"),
                              QStringLiteral("장비 구입"),  QStringLiteral("라이선스"), QStringLiteral("교육비"),
                              QStringLiteral("회의비"),     QStringLiteral("부가세"),   QStringLiteral("기타 경비")};
// The last entry has no text; orNull() turns it into null, so some approved steps carry no
// comment.
const QStringList kApproveComments{QStringLiteral("확인했습니다."), QStringLiteral("예산 범위 안입니다. 진행해 주세요."),
                                   QStringLiteral("증빙 확인 완료"), QString()};
const QStringList kRejectReasons{QStringLiteral("증빙 자료를 보완해 주세요."), QStringLiteral("예산을 넘습니다. 금액을 다시 확인해 주세요."),
                                 QStringLiteral("이번 분기에는 진행하지 않습니다.")};

QJsonValue orNull(const QString& s) { return s.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(s); }

// The server writes most times in its own zone and some in UTC.
QString isoTime(const QDateTime& t, bool utc) {
    // The offset is fixed at nine hours, so the zone of the host does not matter. A time of 00:30
    // UTC is written as 09:30 with +09:00, or as 00:30 with Z when utc is set. Both name the same
    // instant, but they do not compare as text.
    return utc ? t.toUTC().toString(Qt::ISODate) : t.toOffsetFromUtc(9 * 3600).toString(Qt::ISODate);
}

QByteArray resourceBytes(const QString& path) {
    QFile f(path);
    // A resource that cannot be opened gives an empty array and no error; an attachment made from
    // it would then have size 0.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The same documents on every run: the generator is seeded from the user id alone.
std::uint32_t stableSeed(const QString& text) {
    // Mixes in each UTF-16 unit with an exclusive or and a multiplication, in the manner of
    // FNV-1a. The arithmetic is unsigned, so overflow simply wraps and the same text gives the
    // same seed.
    std::uint32_t h = 2166136261u;
    for (const QChar c : text) h = (h ^ c.unicode()) * 16777619u;
    return h;
}

// The step keeps its default status "waiting" with no time or comment; callers set those
// afterwards.
DevApprovalStep stepOf(const DemoUser& u) {
    DevApprovalStep s;
    s.employeeNo = u.employeeNo();
    s.name = u.profile.value(QStringLiteral("name")).toString();
    s.position = u.profile.value(QStringLiteral("position"));
    s.title = u.profile.value(QStringLiteral("title"));
    // A key absent from the profile reads as undefined, and QJsonObject does not store undefined
    // values. Turning it into null keeps the key in the JSON that clients receive.
    if (s.position.isUndefined()) s.position = QJsonValue::Null;
    if (s.title.isUndefined()) s.title = QJsonValue::Null;
    return s;
}

// Goes through stepOf() so that a missing position or title becomes null here as well. A missing
// department becomes an empty string instead.
QJsonObject drafterOf(const DemoUser& u) {
    const DevApprovalStep s = stepOf(u);
    return QJsonObject{{QStringLiteral("employeeNo"), s.employeeNo},
                       {QStringLiteral("name"), s.name},
                       {QStringLiteral("position"), s.position},
                       {QStringLiteral("title"), s.title},
                       {QStringLiteral("department"), u.profile.value(QStringLiteral("departmentName")).toString()}};
}

// Returns the index of the first pending step. An optional is needed because 0 is a valid index;
// an empty line, or one that is fully approved, gives none.
std::optional<qsizetype> pendingStep(const DevApprovalDocument& d) {
    for (std::size_t i = 0; i < d.line.size(); ++i)
        if (d.line[i].status == QLatin1String("pending")) return qsizetype(i);
    return std::nullopt;
}

// How a seeded line ends up: in progress at a step, approved by all, or rejected at a step.
struct Outcome {
    enum Kind { inProgress, approved, rejected } kind = inProgress;
    // Index from 0 of the step that is waiting for an answer or that rejected. It has no meaning
    // for approved, where callers pass 0.
    int at = 0;
};

}  // namespace

// A default QJsonValue is null, so a step nobody has acted on still sends actedAt and comment,
// both as null.
QJsonObject DevApprovalStep::toJson() const {
    return QJsonObject{{QStringLiteral("employeeNo"), employeeNo}, {QStringLiteral("name"), name},
                       {QStringLiteral("position"), position},     {QStringLiteral("title"), title},
                       {QStringLiteral("status"), status},         {QStringLiteral("actedAt"), actedAt},
                       {QStringLiteral("comment"), comment}};
}

// The server's intranet files and HTTP server are used right here, so they must exist before this
// object is made. The handlers keep `this`, so the object must also outlive the routes. The
// picture stored first is the one that seeded bodies point to.
DevApprovals::DevApprovals(DevServer& server) : server_(server) {
    server_.intranetFiles().add(kPictureId, resourceBytes(QStringLiteral(":/devserver/files/photo.jpg")));
    addRoutes();
}

// Returns a reference into a std::map, so it stays valid when lists for other users are added.
// Pointers to single documents are weaker: inserting into the same user's list moves its elements.
std::vector<DevApprovalDocument>& DevApprovals::documents(const QString& userId) {
    auto it = documents_.find(userId);
    if (it != documents_.end()) return it->second;
    // The entry is created before the user is looked up, so an unknown id gets an empty list that
    // is kept and not seeded later.
    std::vector<DevApprovalDocument>& docs = documents_[userId];
    if (const DemoUser* user = server_.data().userById(userId)) {
        seed(*user, docs);
        // The flag is read only while a list is being built. Setting it after a user's first
        // access leaves that list as it is. The layout documents come after seed() so that its
        // sort does not move them.
        if (layoutDocuments_) addLayoutDocuments(*user, docs);
    }
    return docs;
}

// Looks only in this user's own list, so another user's document id gives null. The pointer is
// good until something is inserted into that list.
DevApprovalDocument* DevApprovals::document(const QString& userId, const QString& id) {
    for (DevApprovalDocument& d : documents(userId))
        if (d.id == id) return &d;
    return nullptr;
}

void DevApprovals::setDraftUrlScheme(const QString& scheme) {
    setDraftUrl(QJsonObject{{QStringLiteral("url"), scheme + QStringLiteral("://intranet.kesto.example/approval/draft")}});
}

void DevApprovals::seedApprovals(const QString& userId, const QString& box, int n) {
    const DemoUser* user = server_.data().userById(userId);
    if (!user || n <= 0) return;
    std::vector<const DemoUser*> pool;
    for (const DemoUser& u : server_.data().users)
        if (u.id() != userId && !u.guest) pool.push_back(&u);
    if (pool.empty()) return;
    std::vector<DevApprovalDocument>& docs = documents(userId);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::vector<DevApprovalDocument> added;
    added.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        // Walks the pool in a circle, so any count works with a small pool: with 3 people,
        // document 4 uses the first person again.
        const DemoUser& other = *pool[std::size_t(i) % pool.size()];
        DevApprovalDocument d;
        d.id = QStringLiteral("%1-bench-%2-%3").arg(userId, box).arg(i + 1);
        d.title = QStringLiteral("벤치 문서 %1").arg(i + 1);
        // Each document is an hour older than the one before, so the batch is already newest first
        // and can go in front as one block.
        d.draftedAt = isoTime(now.addSecs(-qint64(i) * 3600), false);
        // Amounts run from 10000 to 970000 and start over at the 98th document.
        d.total = qint64(10000) * (i % 97 + 1);
        d.bodyHtml = QStringLiteral("<p>벤치 문서</p>");
        DevApprovalStep first = stepOf(box == QLatin1String("mine") ? *user : other);
        first.status = QStringLiteral("approved");
        first.actedAt = d.draftedAt;
        d.drafter = drafterOf(box == QLatin1String("mine") ? *user : other);
        DevApprovalStep second = stepOf(box == QLatin1String("mine") || box == QLatin1String("cc") ? other : *user);
        second.status = box == QLatin1String("done") ? QStringLiteral("approved") : QStringLiteral("pending");
        if (box == QLatin1String("done")) d.status = QStringLiteral("approved");
        if (box == QLatin1String("cc")) d.cc = {user->employeeNo()};
        d.line = {first, second};
        added.push_back(std::move(d));
    }
    // One range insert shifts the existing documents once, instead of once for each new document.
    docs.insert(docs.begin(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
}

// documents() seeds the list first, so the added document lands ahead of the seeded ones even when
// this is the first access for the user.
void DevApprovals::add(const QString& userId, DevApprovalDocument document) {
    auto& docs = documents(userId);
    docs.insert(docs.begin(), std::move(document));
}

// Counts from the current list each time and caches nothing, so it follows every approve and
// reject. An unknown user has 0.
int DevApprovals::todoCount(const QString& userId) {
    const DemoUser* user = server_.data().userById(userId);
    if (!user) return 0;
    const QString me = user->employeeNo();
    return int(std::count_if(documents(userId).begin(), documents(userId).end(),
                             [&](const DevApprovalDocument& d) { return inBox(d, QStringLiteral("todo"), me); }));
}

bool DevApprovals::inBox(const DevApprovalDocument& d, const QString& box, const QString& me) const {
    const auto pending = pendingStep(d);
    // The document's own status is checked too, and `pending` must hold a value before it is used
    // as an index; a document with an empty line is nobody's turn.
    const bool myTurn = d.status == QLatin1String("pending") && pending && d.line[std::size_t(*pending)].employeeNo == me;
    if (box == QLatin1String("todo")) return myTurn;
    if (box == QLatin1String("mine")) return d.drafter.value(QStringLiteral("employeeNo")).toString() == me;
    if (box == QLatin1String("cc")) return d.cc.contains(me);
    // Done: the user has acted on it.
    return !myTurn && std::any_of(d.line.begin(), d.line.end(), [&](const DevApprovalStep& s) {
        return s.employeeNo == me && (s.status == QLatin1String("approved") || s.status == QLatin1String("rejected"));
    });
}

QJsonObject DevApprovals::summaryJson(const DevApprovalDocument& d, const QString& me) const {
    QJsonObject o{{QStringLiteral("id"), d.id},
                  {QStringLiteral("title"), d.title},
                  {QStringLiteral("drafter"), d.drafter},
                  {QStringLiteral("draftedAt"), d.draftedAt},
                  {QStringLiteral("status"), d.status},
                  {QStringLiteral("myTurn"), inBox(d, QStringLiteral("todo"), me)}};
    // The key is left out when there is no total, which tells the client to add up the items. A
    // total of 0 is still sent, because the test is for presence and not for the value.
    if (d.total) o.insert(QStringLiteral("total"), double(*d.total));
    return o;
}

// Extends the summary, so a field added there appears in the list and in the single document
// alike.
QJsonObject DevApprovals::documentJson(const DevApprovalDocument& d, const QString& me) const {
    QJsonObject o = summaryJson(d, me);
    QJsonArray line;
    for (const DevApprovalStep& s : d.line) line.append(s.toJson());
    o.insert(QStringLiteral("line"), line);
    o.insert(QStringLiteral("items"), d.items);
    o.insert(QStringLiteral("bodyHtml"), d.bodyHtml);
    o.insert(QStringLiteral("attachments"), d.attachments);
    return o;
}

// Builds 55 documents: 25 for the user to act on and 10 for each other box. People, titles and
// amounts come from the seeded generator, while the dates count back from the current time. Each
// draw moves the generator on, so adding or removing one changes everything drawn after it.
void DevApprovals::seed(const DemoUser& user, std::vector<DevApprovalDocument>& out) {
    std::mt19937 rng(stableSeed(user.id()));
    // The remainder gives 0 to n - 1, so n must be above zero.
    const auto pick = [&rng](int n) { return int(rng() % std::uint32_t(n)); };
    std::vector<const DemoUser*> pool;
    for (const DemoUser& u : server_.data().users)
        if (u.id() != user.id() && !u.guest && u.profile.value(QStringLiteral("active")).toBool(true)) pool.push_back(&u);
    // The longest line has 5 steps and lineOf() takes a different person for each, so fewer than 5
    // would run past the shuffled list. The user's list then stays without these documents.
    if (pool.size() < 5) return;
    static const QByteArray pdf = resourceBytes(QStringLiteral(":/devserver/files/report.pdf"));
    static const QByteArray photo = resourceBytes(QStringLiteral(":/devserver/files/photo.jpg"));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    int serial = 0;

    // `steps` people from the pool, the user at `mine` when it is a position of the line.
    const auto lineOf = [&](int steps, int mine) {
        std::vector<DevApprovalStep> line;
        std::vector<const DemoUser*> left = pool;
        std::shuffle(left.begin(), left.end(), rng);
        for (int i = 0; i < steps; ++i) line.push_back(i == mine ? stepOf(user) : stepOf(*left[std::size_t(i)]));
        return line;
    };
    // Fills in one document and appends it to `out`. The running serial decides the variants, such
    // as item count, total, attachments and time zone, so they are spread over all boxes; the
    // index only numbers the id within its box.
    const auto make = [&](const QString& box, int index, const DemoUser& drafter, std::vector<DevApprovalStep> line, Outcome outcome) {
        DevApprovalDocument d;
        ++serial;
        d.id = QStringLiteral("%1-%2%3").arg(user.id(), box.left(1)).arg(index + 1, 2, 10, QLatin1Char('0'));
        d.title = kTitles[pick(int(kTitles.size()))];
        d.drafter = drafterOf(drafter);
        // Each serial is 7 hours older than the last, while the random part stays below 5 hours,
        // so the dates cannot change places. Serial 1 is between 10 hours and 14 hours 59 minutes
        // old.
        const QDateTime drafted = now.addSecs(-3600 * (3 + serial * 7 + pick(5)) - 60 * pick(60));
        d.draftedAt = isoTime(drafted, serial % 4 == 3);
        // Dividing by one more than the number of steps keeps every action between the draft and
        // now, in line order. A two-step line drafted 10 hours ago has a gap of 12000 seconds, so
        // its steps are acted on 3:20 and 6:40 after the draft.
        const qint64 gap = drafted.secsTo(now) / qint64(line.size() + 1);
        for (std::size_t i = 0; i < line.size(); ++i) {
            DevApprovalStep& s = line[i];
            const int at = int(i);
            // For a line of three with `at` 1, in progress gives approved, pending, waiting, and
            // rejected gives approved, rejected, waiting.
            const bool acted = outcome.kind == Outcome::approved || at < outcome.at ||
                               (outcome.kind == Outcome::rejected && at == outcome.at);
            if (outcome.kind == Outcome::inProgress && at == outcome.at) s.status = QStringLiteral("pending");
            if (!acted) continue;
            const bool rejectedHere = outcome.kind == Outcome::rejected && at == outcome.at;
            s.status = rejectedHere ? QStringLiteral("rejected") : QStringLiteral("approved");
            s.actedAt = isoTime(drafted.addSecs(gap * qint64(i + 1)), false);
            s.comment = rejectedHere ? QJsonValue(kRejectReasons[pick(int(kRejectReasons.size()))])
                                     : orNull(kApproveComments[pick(int(kApproveComments.size()))]);
        }
        d.line = std::move(line);
        d.status = outcome.kind == Outcome::approved   ? QStringLiteral("approved")
                   : outcome.kind == Outcome::rejected ? QStringLiteral("rejected")
                                                       : QStringLiteral("pending");
        // 1 to 7 items; some with a discount below zero, some with a zero line.
        const int count = 1 + serial % 7;
        qint64 sum = 0;
        QString rows;
        for (int i = 0; i < count; ++i) {
            QString label = kItemLabels[pick(int(kItemLabels.size()))];
            qint64 amount = qint64(1 + pick(400)) * 5000;
            // The discount needs a second item. Serial 1 has two items and gets one; serial 21
            // also passes the remainder test but has a single item, so it gets none.
            if (i == 1 && serial % 5 == 1) {
                label = QStringLiteral("할인");
                amount = -qint64(1 + pick(20)) * 1000;
            }
            if (i == count - 1 && serial % 5 == 2) {
                label = QStringLiteral("면세 품목");
                amount = 0;
            }
            sum += amount;
            d.items.append(QJsonObject{{QStringLiteral("label"), label}, {QStringLiteral("amount"), double(amount)}});
            rows += QStringLiteral("<tr><td>%1</td><td>%2원</td></tr>").arg(label).arg(amount);
        }
        // Every third document carries its total; the others leave the sum to the client.
        if (serial % 3 == 0) d.total = sum;
        // The call to arg() with three strings fills all places in one pass, so a percent sign
        // inside the title or the rows is not taken for a marker.
        d.bodyHtml = QStringLiteral("<p>%1 건으로 결재를 요청드립니다.</p>"
                                    "<table><tr><th>항목</th><th>금액</th></tr>%2</table>"
                                    "<p><img src=\"/api/intranet-files/%3\" alt=\"참고 그림\"></p><p>검토 부탁드립니다.</p>")
                         .arg(d.title, rows, kPictureId);
        // Serial 3 gets the PDF alone, serial 4 the PDF and the photo, serial 5 nothing. The id
        // stored with the intranet files must equal the id in the attachment, since clients ask
        // for the file by it.
        if (serial % 3 != 2) {
            const QString pdfId = d.id + QStringLiteral("-f1");
            server_.intranetFiles().add(pdfId, pdf);
            d.attachments.append(QJsonObject{{QStringLiteral("id"), pdfId}, {QStringLiteral("name"), QStringLiteral("견적서.pdf")},
                                             {QStringLiteral("size"), double(pdf.size())}});
            if (serial % 2 == 0) {
                const QString photoId = d.id + QStringLiteral("-f2");
                server_.intranetFiles().add(photoId, photo);
                d.attachments.append(QJsonObject{{QStringLiteral("id"), photoId}, {QStringLiteral("name"), QStringLiteral("현장 사진.jpg")},
                                                 {QStringLiteral("size"), double(photo.size())}});
            }
        }
        out.push_back(std::move(d));
    };
    const auto other = [&]() -> const DemoUser& { return *pool[std::size_t(pick(int(pool.size())))]; };
    // Cycles through the three outcomes. With i = 3 the line has 5 steps and waits at index 3;
    // with i = 2 it has 4 steps and is rejected at index 2.
    const auto outcomeFor = [](int i, int steps) {
        switch (i % 3) {
        case 0: return Outcome{Outcome::inProgress, i % steps};
        case 1: return Outcome{Outcome::approved, 0};
        default: return Outcome{Outcome::rejected, i % steps};
        }
    };

    // The 25 documents exceed the page size of 20, so this box has a second page. The user's
    // position moves with i: at i = 0 it is the first of 2 steps, at i = 3 the fourth of 5, with
    // three approvals before it.
    for (int i = 0; i < 25; ++i) {  // the user's turn
        const int steps = 2 + i % 4;
        const int mine = i % steps;
        make(QStringLiteral("todo"), i, other(), lineOf(steps, mine), Outcome{Outcome::inProgress, mine});
    }
    for (int i = 0; i < 10; ++i) {  // drafted by the user
        const int steps = 2 + i % 4;
        make(QStringLiteral("mine"), i, user, lineOf(steps, -1), outcomeFor(i, steps));
    }
    for (int i = 0; i < 10; ++i) {  // the user reads along
        const int steps = 2 + i % 4;
        make(QStringLiteral("cc"), i, other(), lineOf(steps, -1), outcomeFor(i, steps));
        // make() has just appended the document, so back() is the right one; this must stay
        // directly after the call.
        out.back().cc << user.employeeNo();
    }
    for (int i = 0; i < 10; ++i) {  // the user has acted
        const int steps = 2 + i % 4;
        const int mine = i % steps;
        Outcome outcome{Outcome::approved, 0};
        // The user's own step is settled in each case. i = 3 is rejected by the user, i = 0 waits
        // at the step after the user's, and i = 1 is approved to the end.
        if (i % 4 == 3) outcome = Outcome{Outcome::rejected, mine};
        else if (mine + 1 < steps && i % 2 == 0) outcome = Outcome{Outcome::inProgress, mine + 1};
        make(QStringLiteral("done"), i, other(), lineOf(steps, mine), outcome);
    }
    // Compares parsed times, because some drafts are written in UTC and some with +09:00, and
    // their text order can differ from their time order.
    std::stable_sort(out.begin(), out.end(), [](const DevApprovalDocument& a, const DevApprovalDocument& b) {
        return QDateTime::fromString(a.draftedAt, Qt::ISODate) > QDateTime::fromString(b.draftedAt, Qt::ISODate);
    });
}

void DevApprovals::addLayoutDocuments(const DemoUser& user, std::vector<DevApprovalDocument>& out) {
    std::vector<const DemoUser*> pool;
    for (const DemoUser& u : server_.data().users)
        if (u.id() != user.id() && !u.guest && u.profile.value(QStringLiteral("active")).toBool(true)) pool.push_back(&u);
    // The documents below use pool[0] to pool[2] directly.
    if (pool.size() < 3) return;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Takes the step by value and returns the changed copy, so it can wrap stepOf() inside a
    // line's initializer.
    const auto acted = [&](DevApprovalStep s, const QString& status, qint64 secondsAgo, const QString& comment) {
        s.status = status;
        s.actedAt = isoTime(now.addSecs(-secondsAgo), false);
        s.comment = orNull(comment);
        return s;
    };
    // Returns the JSON items and also appends the matching table rows to the caller's string, so
    // that body and items show the same amounts. It does not clear that string first.
    const auto itemsOf = [](std::vector<std::pair<QString, qint64>> list, QString& rows) {
        QJsonArray items;
        for (const auto& [label, amount] : list) {
            items.append(QJsonObject{{QStringLiteral("label"), label}, {QStringLiteral("amount"), double(amount)}});
            rows += QStringLiteral("<tr><td>%1</td><td>%2원</td></tr>").arg(label).arg(amount);
        }
        return items;
    };
    const auto body = [](const QString& title, const QString& rows) {
        return QStringLiteral("<p>%1 건으로 결재를 요청드립니다.</p>"
                              "<table><tr><th>항목</th><th>금액</th></tr>%2</table>"
                              "<p><img src=\"/api/intranet-files/%3\" alt=\"참고 그림\"></p><p>검토 부탁드립니다.</p>")
            .arg(title, rows, kPictureId);
    };
    static const QByteArray pdf = resourceBytes(QStringLiteral(":/devserver/files/report.pdf"));
    static const QByteArray photo = resourceBytes(QStringLiteral(":/devserver/files/photo.jpg"));
    const qint64 day = 24 * 3600;
    const QString prefix = user.id() + QStringLiteral("-layout-");

    // My turn, drafted three days ago, seven items, comments and three attachments (the last refused).
    DevApprovalDocument wide;
    wide.id = prefix + QStringLiteral("wide");
    wide.title = QStringLiteral("하반기 개발 장비 일괄 구매");
    wide.drafter = drafterOf(*pool[0]);
    wide.draftedAt = isoTime(now.addSecs(-3 * day), false);
    wide.line = {acted(stepOf(*pool[0]), QStringLiteral("approved"), 3 * day, QStringLiteral("장비 목록과 견적서를 첨부합니다.")),
                 acted(stepOf(*pool[1]), QStringLiteral("approved"), day, QStringLiteral("  예산 범위 안입니다. 진행해 주세요.  ")),
                 stepOf(user), stepOf(*pool[2])};
    wide.line[2].status = QStringLiteral("pending");
    QString rows;
    // No total is set, so the client has to reach 11760000 by itself, with the negative and the
    // zero item included.
    wide.items = itemsOf({{QStringLiteral("노트북 6대"), 8400000},
                          {QStringLiteral("모니터 4대"), 1600000},
                          {QStringLiteral("도킹 스테이션"), 720000},
                          {QStringLiteral("키보드와 마우스"), 240000},
                          {QStringLiteral("소프트웨어 라이선스"), 1100000},
                          {QStringLiteral("할인"), -300000},
                          {QStringLiteral("배송비"), 0}},
                         rows);
    wide.bodyHtml = body(wide.title, rows);
    for (const auto& [suffix, name, bytes] : {std::tuple{QStringLiteral("-f1"), QStringLiteral("견적서.pdf"), &pdf},
                                              std::tuple{QStringLiteral("-f2"), QStringLiteral("현장 사진.jpg"), &photo},
                                              std::tuple{QStringLiteral("-f3"), QStringLiteral("구매 요청서.hwp"), &pdf}}) {
        const QString id = wide.id + suffix;
        server_.intranetFiles().add(id, *bytes);
        wide.attachments.append(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("size"), double(bytes->size())}});
    }
    // The fault is tied to the path of one file id, so this suffix must match the third entry of
    // the table above.
    server_.injectFault(DevIntranetFiles::path(wide.id + QStringLiteral("-f3")), DevIntranetFiles::grantMissing());

    // My turn at the last step, drafted today, without items.
    DevApprovalDocument last;
    last.id = prefix + QStringLiteral("last");
    last.title = QStringLiteral("회의실 예약 규정 개정안");
    last.drafter = drafterOf(*pool[1]);
    last.draftedAt = isoTime(now.addSecs(-1800), false);
    last.line = {acted(stepOf(*pool[1]), QStringLiteral("approved"), 1800, QString()), stepOf(user)};
    last.line[1].status = QStringLiteral("pending");
    last.bodyHtml = QStringLiteral("<p>회의실 예약 규정을 아래와 같이 바꾸려 합니다.</p><table><tr><th>현행</th><th>개정</th></tr>"
                                   "<tr><td>2주 전 예약</td><td>4주 전 예약</td></tr></table>");

    // Rejected by me.
    DevApprovalDocument rejected;
    rejected.id = prefix + QStringLiteral("rejected");
    rejected.title = QStringLiteral("외부 세미나 참가비 지원");
    rejected.drafter = drafterOf(*pool[2]);
    rejected.draftedAt = isoTime(now.addSecs(-5 * day), false);
    rejected.status = QStringLiteral("rejected");
    rejected.line = {acted(stepOf(*pool[2]), QStringLiteral("approved"), 5 * day, QString()),
                     acted(stepOf(user), QStringLiteral("rejected"), 2 * day, QStringLiteral("증빙 자료를 보완해 주세요.")),
                     stepOf(*pool[0])};
    // itemsOf() appends, so without this the rows of the first document would show up in this body
    // too.
    rows.clear();
    rejected.items = itemsOf({{QStringLiteral("식비"), 300000}, {QStringLiteral("교통비"), 200000}}, rows);
    rejected.bodyHtml = body(rejected.title, rows);

    // Read along, with no line.
    DevApprovalDocument lineless;
    lineless.id = prefix + QStringLiteral("noline");
    lineless.title = QStringLiteral("사내 동호회 지원금 안내");
    lineless.drafter = drafterOf(*pool[0]);
    lineless.draftedAt = isoTime(now.addSecs(-2 * day), false);
    rows.clear();
    lineless.items = itemsOf({{QStringLiteral("지원금"), 1200000}}, rows);
    lineless.bodyHtml = body(lineless.title, rows);
    lineless.cc << user.employeeNo();

    // Each one goes to the front, so the finished list begins with lineless, rejected, last and
    // wide, in that order and regardless of their dates.
    for (DevApprovalDocument* d : {&wide, &last, &rejected, &lineless}) out.insert(out.begin(), std::move(*d));
}

void DevApprovals::addRoutes() {
    server_.addAuthorizedRoute(QStringLiteral("/api/approvals"), Method::Get, [this](const QHttpServerRequest& request,
                                                                                      const AccessClaims& claims) {
        const QUrlQuery query(request.url());
        const QString box = query.queryItemValue(QStringLiteral("box"));
        bool ok = true;
        // A missing page means the first one. A page that is present but empty or not a number
        // clears `ok` and is answered with 400.
        const int page = query.hasQueryItem(QStringLiteral("page")) ? query.queryItemValue(QStringLiteral("page")).toInt(&ok) : 1;
        if (!kBoxes.contains(box) || !ok || page < 1)
            return DevServer::error(Status::BadRequest, QStringLiteral("bad_request"), QStringLiteral("문서함이나 쪽 번호가 올바르지 않습니다"));
        const DemoUser* user = server_.data().userById(claims.userId);
        // For an unknown user the list is empty, so the answer is an empty page and not an error.
        const QString me = user ? user->employeeNo() : QString();
        QJsonArray items;
        int seen = 0;
        bool more = false;
        for (const DevApprovalDocument& d : documents(claims.userId)) {
            if (!inBox(d, box, me)) continue;
            // Counts only documents that are in the box. With 25 matches, page 1 stops at the 21st
            // and reports more; page 2 skips 20, returns 5 and reports none.
            const int at = seen++;
            if (at < (page - 1) * kPageSize) continue;
            if (at >= page * kPageSize) {
                more = true;
                break;
            }
            items.append(summaryJson(d, me));
        }
        return QHttpServerResponse(QJsonObject{{QStringLiteral("items"), items}, {QStringLiteral("hasMore"), more}});
    });
    // Before the documents' rule, which would take "draft-url" for an id.
    server_.addAuthorizedRoute(QStringLiteral("/api/approvals/draft-url"), Method::Get,
                               [this](const QHttpServerRequest&, const AccessClaims&) { return QHttpServerResponse(draftUrl_); });

    // Registered on the HTTP server directly and not through addAuthorizedRoute(), so the handler
    // verifies the token itself. It gets a responder instead of returning a response, so every way
    // out has to write to it.
    server_.http().route<EncodedPathRule<kDocumentPath>>(
        QStringLiteral(".*"), Method::Get, [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            const auto claims = server_.auth().verify(request.value("Authorization"));
            if (!claims) return DevServer::invalidToken().write(std::move(responder));
            const DemoUser* user = server_.data().userById(claims->userId);
            const DevApprovalDocument* d = document(claims->userId, encodedPathPart(kDocumentPath, request, 1));
            if (!d || !user)
                return DevServer::error(Status::NotFound, QStringLiteral("not_found"), QStringLiteral("문서를 찾을 수 없습니다"))
                    .write(std::move(responder));
            QHttpServerResponse(documentJson(*d, user->employeeNo())).write(std::move(responder));
        });

    server_.http().route<EncodedPathRule<kActionPath>>(
        QStringLiteral(".*"), Method::Post, [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            // The inner lambda lets each check simply return its response, and the single write
            // below sends whichever one came out. Checks run in a fixed order: token, document,
            // body, forced failure, turn.
            QHttpServerResponse response = [&]() -> QHttpServerResponse {
                const auto claims = server_.auth().verify(request.value("Authorization"));
                if (!claims) return DevServer::invalidToken();
                const DemoUser* user = server_.data().userById(claims->userId);
                DevApprovalDocument* d = document(claims->userId, encodedPathPart(kActionPath, request, 1));
                if (!d || !user) return DevServer::error(Status::NotFound, QStringLiteral("not_found"), QStringLiteral("문서를 찾을 수 없습니다"));
                const bool approve = encodedPathPart(kActionPath, request, 2) == QLatin1String("approve");
                // The body is optional. No body leaves null and an object without the key gives
                // undefined; both are fine for an approval, while a rejection needs a string.
                QJsonValue comment = QJsonValue::Null;
                if (!request.body().isEmpty()) {
                    const QJsonDocument body = QJsonDocument::fromJson(request.body());
                    if (!body.isObject()) return DevServer::error(Status::BadRequest, QStringLiteral("bad_request"), QStringLiteral("본문은 JSON 객체여야 합니다"));
                    comment = body.object().value(QStringLiteral("comment"));
                }
                if (!comment.isNull() && !comment.isUndefined() && !comment.isString())
                    return DevServer::error(Status::BadRequest, QStringLiteral("bad_request"), QStringLiteral("의견은 글이어야 합니다"));
                if (!approve && !comment.isString())
                    return DevServer::error(Status::BadRequest, QStringLiteral("bad_request"), QStringLiteral("반려 사유가 필요합니다"));
                // Comes before the turn check, so a forced status is answered even when it is not
                // the user's turn. Nothing has been changed yet, and rejections are not affected.
                if (approve && approveFailure_) {
                    switch (*approveFailure_) {
                    case 403: return DevServer::error(Status::Forbidden, QStringLiteral("forbidden"), QStringLiteral("이 문서를 결재할 권한이 없습니다"));
                    case 409: return DevServer::error(Status::Conflict, QStringLiteral("conflict"), QStringLiteral("결재할 차례가 아니거나 이미 처리된 문서입니다"));
                    // Any number other than 403 and 409 ends up here, not only 500.
                    default: return DevServer::error(Status::InternalServerError, QStringLiteral("server_error"), QStringLiteral("서버 오류가 발생했습니다"));
                    }
                }
                const auto pending = pendingStep(*d);
                if (d->status != QLatin1String("pending") || !pending || d->line[std::size_t(*pending)].employeeNo != user->employeeNo())
                    return DevServer::error(Status::Conflict, QStringLiteral("conflict"),
                                            QStringLiteral("결재할 차례가 아니거나 이미 처리된 문서입니다"));
                DevApprovalStep& step = d->line[std::size_t(*pending)];
                step.status = approve ? QStringLiteral("approved") : QStringLiteral("rejected");
                step.actedAt = isoTime(QDateTime::currentDateTimeUtc(), false);
                step.comment = comment.isString() ? comment : QJsonValue(QJsonValue::Null);
                // A rejection ends the document and leaves later steps waiting. An approval hands
                // the turn to the next step, or approves the document at the last one: approving
                // index 1 of 3 makes index 2 pending and the document stays pending.
                if (!approve) d->status = QStringLiteral("rejected");
                else if (std::size_t(*pending) + 1 < d->line.size()) d->line[std::size_t(*pending) + 1].status = QStringLiteral("pending");
                else d->status = QStringLiteral("approved");
                server_.frameData().pushBadges(claims->userId, todoCount(claims->userId), server_.notices().newCount(claims->userId));
                return QHttpServerResponse(documentJson(*d, user->employeeNo()));
            }();
            response.write(std::move(responder));
        });
}

// Only sends the event. The count is whatever the caller passes and is not taken from the
// documents, so adding documents is a separate call.
void DevApprovals::announceRequests(const QString& userId, int count) {
    server_.chat().hub().push(userId, QStringLiteral("approval.requested"), QJsonObject{{QStringLiteral("count"), count}});
}

}  // namespace kesto::dev
