/*
 * Reads notice records from server JSON field by field, throwing FormatError where the shape is
 * not usable. Missing optional texts become empty strings and a missing flag becomes false, while
 * the posting time must be present.
 */
#include "notices/notice_records.h"

namespace kesto {

Notice Notice::fromJson(const Json& json) {
    json::requireObject(json, "notice");
    Notice n;
    n.id = jsonIdText(json, "id");
    n.title = json::optString(json, "title").value_or(QString());
    n.department = json::optString(json, "department").value_or(QString());
    // Checked by hand because a notice has no sensible default date; parseServerTime gets the
    // value only when the key exists.
    const Json* posted = json::field(json, "postedAt");
    if (!posted) throw FormatError("JSON key \"postedAt\": expected a date-time");
    n.postedAt = parseServerTime(*posted);
    n.isNew = json::optBool(json, "isNew").value_or(false);
    return n;
}

NoticeCategory NoticeCategory::fromJson(const Json& json) {
    json::requireObject(json, "notice category");
    return {jsonIdText(json, "id"), json::optString(json, "name").value_or(QString())};
}

NoticeDetail NoticeDetail::fromJson(const Json& json) {
    NoticeDetail d;
    // The detail object carries the notice's own fields at its top level, so the same object is
    // read twice.
    d.notice = Notice::fromJson(json);
    d.bodyHtml = json::optString(json, "bodyHtml").value_or(QString());
    d.attachments = readJsonList<ApprovalAttachment>(json::field(json, "attachments"), &readApprovalAttachment);
    return d;
}

ListPage<Notice> readNoticePage(const Json& json) { return ListPage<Notice>::fromJson(json, &Notice::fromJson); }

std::vector<NoticeCategory> readNoticeCategories(const Json& json) {
    // An object or null in place of the list fails the reply instead of passing for no categories.
    if (!json.is_array()) throw FormatError("notice categories: expected a JSON list");
    return readJsonList<NoticeCategory>(&json, &NoticeCategory::fromJson);
}

}  // namespace kesto
