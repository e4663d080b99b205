#pragma once

// What the notices screens show, decided without widgets: the dates of the list and the page,
// the title filter, and the list's body and footer from the states of its pages.

#include <QDateTime>
#include <QString>
#include <optional>
#include <set>
#include <vector>

#include "notices/notice_records.h"

namespace kesto {

// In Korean time: "3.5" within the year of now, else "2023.12.25".
QString formatNoticeListDate(const QDateTime& posted, const QDateTime& now);
// In Korean time: "3월 5일" within the year of now, else "2023년 12월 25일".
QString formatNoticeDetailDate(const QDateTime& posted, const QDateTime& now);
// The list row's meta line: the department ("공지" without one), " · ", the date.
QString noticeListMeta(const Notice& notice, const QDateTime& now);
// The page's meta line: the department when there is one and the date, joined by " · ".
QString noticeDetailMeta(const Notice& notice, const QDateTime& now);

// The notice a location opens ("/notices/" and one encoded segment), decoded; none elsewhere.
std::optional<QString> noticeIdOfLocation(const QString& location);

// One requested page as its holder has it.
struct NoticePageStatus {
    std::optional<ListPage<Notice>> value;
    bool loading = false;
    bool failed = false;
};

enum class NoticeListBody { error, busy, empty, noMatch, list };
enum class NoticeFooter { none, loading, retry, more };

struct NoticeListComposition {
    NoticeListBody body = NoticeListBody::busy;
    std::vector<Notice> notices;  // kept by the filter, in page order
    bool notFetchedNote = false;  // "받아 온 공지에서 찾지 못했어요" above the footer
    NoticeFooter footer = NoticeFooter::none;
};

// Pages 1 to n in order; the filter is the search text without outer whitespace, matched
// case-blind against titles only.
NoticeListComposition composeNoticeList(const std::vector<NoticePageStatus>& pages, const QString& filter);

}  // namespace kesto
