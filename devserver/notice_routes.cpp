/*
 * Builds 45 notices in memory when constructed and answers the list, category, seen mark and
 * single notice requests from them. The vector's order is the list's order, so paging is a matter
 * of counting matches from the front. Whether a notice is new is not stored with it: it is worked
 * out for each user by comparing the posting time with that user's mark, or with a common first
 * mark while the user has none. Seeding also registers the pictures and attached files with the
 * intranet files, under the same ids the notices refer to.
 */
#include "notice_routes.h"

#include <QFile>
#include <QHttpServer>
#include <QHttpServerResponder>
#include <QRegularExpression>
#include <QUrlQuery>
#include <algorithm>

#include "dev_server.h"
#include "encoded_path_rule.h"
#include "intranet_routes.h"

namespace kesto::dev {

namespace {

using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponse::StatusCode;

// One path segment after the prefix is the notice id. "/api/notices/categories" fits this pattern
// too, so the route that uses it is added after the fixed paths.
const QRegularExpression kNoticePath(QStringLiteral("^/api/notices/([^/]+)$"));

// The id is what the "category" query is compared with, the name is what people read. The id is
// decoded as Latin-1 and so must stay ASCII; the name is UTF-8.
struct Category {
    const char* id;
    const char* name;
};
// The position here is also the index into kTitles and kDepartments. A new category needs a row in
// both and a change of the "% 3" in seed().
const Category kCategories[] = {{"general", "일반"}, {"hr", "인사"}, {"event", "행사"}};

// One row for each category, in the order of kCategories. seed() takes the title index modulo 5,
// so a row with fewer than five titles would be read past its end.
const QStringList kTitles[] = {
    {QStringLiteral("사내 네트워크 점검 안내"), QStringLiteral("본사 주차장 이용 수칙 변경"), QStringLiteral("보안 교육 이수 안내"),
     QStringLiteral("정기 소방 훈련 실시"), QStringLiteral("사내 메신저 업데이트 안내")},
    {QStringLiteral("하반기 정기 인사 발령"), QStringLiteral("연차 사용 촉진 안내"), QStringLiteral("건강검진 일정 공지"),
     QStringLiteral("신규 입사자 소개"), QStringLiteral("복리후생 제도 개편")},
    {QStringLiteral("창립 기념 행사 안내"), QStringLiteral("사내 동호회 모집"), QStringLiteral("송년회 장소 투표"),
     QStringLiteral("봉사활동 참가 신청"), QStringLiteral("사내 체육대회 일정")},
};
const QString kDepartments[] = {QStringLiteral("경영지원본부"), QStringLiteral("인사팀"), QStringLiteral("개발본부")};

// A resource that can't be opened gives empty bytes and no error; an attachment made from it would
// then show size 0.
QByteArray resourceBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// Seeding hands files to server_.intranetFiles(), so that part of the server must be usable before
// this object is constructed.
DevNotices::DevNotices(DevServer& server) : server_(server) {
    seed();
    addRoutes();
}

void DevNotices::seed() {
    const QByteArray pdf = resourceBytes(QStringLiteral(":/devserver/files/report.pdf"));
    const QByteArray photo = resourceBytes(QStringLiteral(":/devserver/files/photo.jpg"));
    // Read once, so the gaps between the notices are exact and their order can't be upset by the
    // time the loop takes.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // 45 is three categories times five titles times three rounds. For i = 17 the category is 17 %
    // 3 = 2 (event), the title index (17 / 3) % 5 = 0, and the round 17 / 15 + 1 = 2, so notice
    // "n18" is the first event title with "(2차)" added.
    for (int i = 0; i < 45; ++i) {
        const int c = i % 3;
        DevNotice n;
        n.id = QStringLiteral("n%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        n.categoryId = QString::fromLatin1(kCategories[c].id);
        n.title = kTitles[c][(i / 3) % 5];
        if (i >= 15) n.title += QStringLiteral(" (%1차)").arg(i / 15 + 1);
        n.department = kDepartments[c];
        // The age grows by 31 hours a notice: 2 hours for the first, 33 for the second, 1366
        // (about 57 days) for the last. Appending therefore keeps the vector newest first.
        n.postedAt = now.addSecs(-3600 * (2 + i * 31));
        n.bodyHtml = QStringLiteral("<h3>%1</h3><p>임직원 여러분께 알려 드립니다.</p><ul><li>대상: 전 직원</li><li>문의: %2</li></ul>")
                         .arg(n.title, n.department);
        // Nine notices get a picture (n01, n06, up to n41). The id in the image address must equal
        // the one registered, here "n01-img" for the first.
        if (i % 5 == 0) {
            const QString pictureId = n.id + QStringLiteral("-img");
            server_.intranetFiles().add(pictureId, photo);
            n.bodyHtml += QStringLiteral("<p><img src=\"/api/intranet-files/%1\" alt=\"안내 그림\"></p>").arg(pictureId);
        }
        // Eleven notices get an attachment (n02, n06, up to n42); n06 and n26 have both a picture
        // and a file.
        if (i % 4 == 1) {
            const QString fileId = n.id + QStringLiteral("-f1");
            server_.intranetFiles().add(fileId, pdf);
            n.attachments.append(QJsonObject{{QStringLiteral("id"), fileId}, {QStringLiteral("name"), QStringLiteral("안내문.pdf")},
                                             {QStringLiteral("size"), double(pdf.size())}});
        }
        notices_.push_back(std::move(n));
    }
    // The five newest are new to everybody at first.
    firstSeen_ = notices_[5].postedAt;
}

// Goes to the front whatever its postedAt says, so the list shows it first. Whether it counts as
// new still depends on that date, and the common first mark does not move.
void DevNotices::add(DevNotice notice) { notices_.insert(notices_.begin(), std::move(notice)); }

// The comparison is strict, so a notice posted exactly at the mark is not new. That is why a first
// mark equal to the sixth notice's time leaves just the five before it as new.
bool DevNotices::isNew(const DevNotice& n, const QString& userId) const {
    auto it = seen_.find(userId);
    return n.postedAt > (it == seen_.end() ? firstSeen_ : it->second);
}

int DevNotices::newCount(const QString& userId) const {
    return int(std::count_if(notices_.begin(), notices_.end(), [&](const DevNotice& n) { return isNew(n, userId); }));
}

// The fields shared by the list and the single notice; the body and attachments are added only for
// the latter. The stored UTC time is written with a +09:00 offset, so 20:00 UTC reads as 05:00 on
// the next day.
QJsonObject DevNotices::noticeJson(const DevNotice& n, const QString& userId) const {
    return QJsonObject{{QStringLiteral("id"), n.id},
                       {QStringLiteral("title"), n.title},
                       {QStringLiteral("department"), n.department},
                       {QStringLiteral("postedAt"), n.postedAt.toOffsetFromUtc(9 * 3600).toString(Qt::ISODate)},
                       {QStringLiteral("isNew"), isNew(n, userId)}};
}

void DevNotices::addRoutes() {
    server_.addAuthorizedRoute(QStringLiteral("/api/notices"), Method::Get, [this](const QHttpServerRequest& request,
                                                                                    const AccessClaims& claims) {
        const QUrlQuery query(request.url());
        bool ok = true;
        // A missing page means 1 and leaves ok true. An empty or non-numeric value makes toInt
        // clear ok, which gives the 400 below, as do 0 and negative pages.
        const int page = query.hasQueryItem(QStringLiteral("page")) ? query.queryItemValue(QStringLiteral("page")).toInt(&ok) : 1;
        if (!ok || page < 1)
            return DevServer::error(Status::BadRequest, QStringLiteral("bad_request"), QStringLiteral("쪽 번호가 올바르지 않습니다"));
        // No key: every category; a key names one (an unknown one has no notices).
        const bool filtered = query.hasQueryItem(QStringLiteral("category"));
        const QString category = query.queryItemValue(QStringLiteral("category"), QUrl::FullyDecoded);
        QJsonArray items;
        // Counts the notices that pass the category filter, so pages are cut from the filtered
        // list; it has nothing to do with the seen marks.
        int seen = 0;
        bool more = false;
        for (const DevNotice& n : notices_) {
            if (filtered && n.categoryId != category) continue;
            const int at = seen++;
            // Page 2 skips matches 0 to 19 and takes 20 to 39. With the 45 seeded notices match 40
            // then sets hasMore, and page 3 returns the last five without it. A page past the end
            // is an empty list, not an error.
            if (at < (page - 1) * kPageSize) continue;
            if (at >= page * kPageSize) {
                more = true;
                break;
            }
            items.append(noticeJson(n, claims.userId));
        }
        return QHttpServerResponse(QJsonObject{{QStringLiteral("items"), items}, {QStringLiteral("hasMore"), more}});
    });
    server_.addAuthorizedRoute(QStringLiteral("/api/notices/categories"), Method::Get,
                               [](const QHttpServerRequest&, const AccessClaims&) {
                                   QJsonArray list;
                                   for (const Category& c : kCategories)
                                       list.append(QJsonObject{{QStringLiteral("id"), QString::fromLatin1(c.id)},
                                                               {QStringLiteral("name"), QString::fromUtf8(c.name)}});
                                   return QHttpServerResponse(list);
                               });
    // Only this request moves the mark; reading the list or a notice leaves it alone. The mark
    // covers all categories at once and lives in memory, so it is gone after a restart.
    server_.addAuthorizedRoute(QStringLiteral("/api/notices/seen"), Method::Post,
                               [this](const QHttpServerRequest&, const AccessClaims& claims) {
                                   seen_[claims.userId] = QDateTime::currentDateTimeUtc();
                                   return QHttpServerResponse(QJsonObject{{QStringLiteral("ok"), true}});
                               });
    // Registered directly on the HTTP server and not through addAuthorizedRoute, so it has to
    // verify the token itself. The handler also owns the responder: each way out must write one
    // answer to it.
    server_.http().route<EncodedPathRule<kNoticePath>>(
        QStringLiteral(".*"), Method::Get, [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            const auto claims = server_.auth().verify(request.value("Authorization"));
            if (!claims) return DevServer::invalidToken().write(std::move(responder));
            const QString id = encodedPathPart(kNoticePath, request, 1);
            auto it = std::find_if(notices_.begin(), notices_.end(), [&](const DevNotice& n) { return n.id == id; });
            if (it == notices_.end())
                return DevServer::error(Status::NotFound, QStringLiteral("not_found"), QStringLiteral("공지를 찾을 수 없습니다"))
                    .write(std::move(responder));
            QJsonObject o = noticeJson(*it, claims->userId);
            o.insert(QStringLiteral("bodyHtml"), it->bodyHtml);
            o.insert(QStringLiteral("attachments"), it->attachments);
            QHttpServerResponse(o).write(std::move(responder));
        });
}

}  // namespace kesto::dev
