/*
 * Decides what the notice screens show from plain values: date and meta texts, the notice named by
 * a location, and the state of the list. composeNoticeList merges the requested pages, applies the
 * title filter and picks one body and one footer. The views only have to draw the result.
 */
#include "notices/notice_rules.h"

#include <QRegularExpression>
#include <QUrl>

#include "calendar/kst_time.h"

namespace kesto {

// Both instants are turned into Korean dates before the years are compared, so the year changes at
// Korean midnight. Month and day have no leading zeros.
QString formatNoticeListDate(const QDateTime& posted, const QDateTime& now) {
    const QDate p = kstWallClock(posted).date(), n = kstWallClock(now).date();
    const QString monthDay = QString::number(p.month()) + QLatin1Char('.') + QString::number(p.day());
    return p.year() == n.year() ? monthDay : QString::number(p.year()) + QLatin1Char('.') + monthDay;
}

QString formatNoticeDetailDate(const QDateTime& posted, const QDateTime& now) {
    const QDate p = kstWallClock(posted).date(), n = kstWallClock(now).date();
    const QString monthDay = QString::number(p.month()) + QStringLiteral("월 ") + QString::number(p.day()) + QStringLiteral("일");
    return p.year() == n.year() ? monthDay : QString::number(p.year()) + QStringLiteral("년 ") + monthDay;
}

QString noticeListMeta(const Notice& notice, const QDateTime& now) {
    const QString department = notice.department.isEmpty() ? QStringLiteral("공지") : notice.department;
    return department + QStringLiteral(" · ") + formatNoticeListDate(notice.postedAt, now);
}

QString noticeDetailMeta(const Notice& notice, const QDateTime& now) {
    const QString date = formatNoticeDetailDate(notice.postedAt, now);
    return notice.department.isEmpty() ? date : notice.department + QStringLiteral(" · ") + date;
}

std::optional<QString> noticeIdOfLocation(const QString& location) {
    QString path = location;
    if (const qsizetype cut = path.indexOf(QRegularExpression(QStringLiteral("[?#]"))); cut >= 0) path.truncate(cut);
    const QString prefix = QStringLiteral("/notices/");
    if (!path.startsWith(prefix)) return std::nullopt;
    const QString segment = path.mid(prefix.size());
    // The slash test runs before decoding, so an encoded slash belongs to the id:
    // "/notices/a%2Fb?x=1" gives "a/b", while "/notices/a/b" gives none.
    if (segment.isEmpty() || segment.contains(QLatin1Char('/'))) return std::nullopt;
    return QUrl::fromPercentEncoding(segment.toUtf8());
}

NoticeListComposition composeNoticeList(const std::vector<NoticePageStatus>& pages, const QString& filter) {
    NoticeListComposition c;
    if (pages.empty()) return c;
    const NoticePageStatus& first = pages.front();
    // A failed first page that is loading again is not shown as an error: it falls through to its
    // earlier value, or to busy without one.
    if (first.failed && !first.loading) {
        c.body = NoticeListBody::error;
        return c;
    }
    if (!first.value) {
        c.body = NoticeListBody::busy;
        return c;
    }
    std::vector<Notice> all;
    for (const NoticePageStatus& page : pages)
        if (page.value) all.insert(all.end(), page.value->items.begin(), page.value->items.end());
    // Judged before the filter, so "no notices" and "no match" stay apart.
    if (all.empty()) {
        c.body = NoticeListBody::empty;
        return c;
    }
    const QString f = filter.trimmed().toLower();
    for (const Notice& n : all)
        if (f.isEmpty() || n.title.toLower().contains(f)) c.notices.push_back(n);
    // Pages are requested in order, so the last one alone decides the footer.
    const NoticePageStatus& last = pages.back();
    if (last.loading) c.footer = NoticeFooter::loading;
    else if (last.failed) c.footer = NoticeFooter::retry;
    else if (last.value && last.value->hasMore) c.footer = NoticeFooter::more;
    // No match is final only when nothing can still be fetched. With a footer left, the body stays
    // a list and the note says that the match may be on a later page.
    if (c.notices.empty() && c.footer == NoticeFooter::none) {
        c.body = NoticeListBody::noMatch;
        return c;
    }
    c.body = NoticeListBody::list;
    c.notFetchedNote = c.notices.empty();
    return c;
}

}  // namespace kesto
