#pragma once

// The notice records the server sends and their readers: strict (a value of the wrong JSON type
// fails the whole reply) and free of coroutines, like the approval records they share pieces with.

#include <QDateTime>
#include <QString>
#include <vector>

#include "approvals/approval_records.h"

namespace kesto {

struct Notice {
    QString id;
    QString title;
    QString department;  // the publishing department
    QDateTime postedAt;
    bool isNew = false;  // not yet seen by this user, as the server counts it

    static Notice fromJson(const Json& json);
    bool operator==(const Notice&) const = default;
};

struct NoticeCategory {
    QString id;
    QString name;

    static NoticeCategory fromJson(const Json& json);
    bool operator==(const NoticeCategory&) const = default;
};

struct NoticeDetail {
    Notice notice;  // read from the detail object itself
    QString bodyHtml;
    std::vector<ApprovalAttachment> attachments;

    static NoticeDetail fromJson(const Json& json);
    bool operator==(const NoticeDetail&) const = default;
};

ListPage<Notice> readNoticePage(const Json& json);
// A JSON list of category objects, in the server's order.
std::vector<NoticeCategory> readNoticeCategories(const Json& json);

}  // namespace kesto
