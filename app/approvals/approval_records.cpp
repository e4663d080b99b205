/*
 * Turns the approval server's JSON into typed records and checks the address of the drafting page.
 * Readers are nested: a document reads its summary from the same object, then its line, amounts
 * and attachments. Fields the screens can do without fall back to a default or stay unset, while
 * an unreadable time or an oversized amount total throws and so rejects the whole record.
 */
#include "approvals/approval_records.h"

#include <limits>

#include "calendar/kst_time.h"
#include "core/api_error.h"

namespace kesto {

namespace {

QString textOr(const Json& json, const char* key, const QString& fallback = QString()) {
    return json::optString(json, key).value_or(fallback);
}

QDateTime requireTime(const Json& json, const char* key) {
    const Json* v = json::field(json, key);
    if (!v) throw FormatError(std::string("JSON key \"") + key + "\": expected a date-time");
    return parseServerTime(*v);
}

// Being noreturn, it lets checkDraftUrl use the pointer right after the check that calls it.
[[noreturn]] void badDraftUrl() {
    throw ApiError(0, QStringLiteral("bad_draft_url"), QStringLiteral("기안 화면 주소가 올바르지 않습니다"));
}

}  // namespace

QDateTime parseServerTime(const Json& value) {
    if (!value.is_string()) throw FormatError("a date-time: expected text");
    // The parser reports the kind of refusal through this, which picks between the two error texts
    // below.
    TimeTextRefusal why = TimeTextRefusal::format;
    const std::optional<QDateTime> t = parseKstInstant(json::qstr(value.get_ref<const std::string&>()), &why);
    if (!t) throw FormatError(why == TimeTextRefusal::range ? "Time out of range" : "Invalid date format");
    return *t;
}

// Ids may come as text or as another JSON value: "42" and 42 both give 42 as text, so they compare
// equal later. A missing key gives the text "null" and no error.
QString jsonIdText(const Json& object, const char* key) {
    const Json* v = json::field(object, key);
    if (!v) return QStringLiteral("null");
    if (v->is_string()) return json::qstr(v->get_ref<const std::string&>());
    return QString::fromUtf8(json::dump(*v));
}

// These names are also the tab values, which the boxes page maps back to a kind by comparing them,
// so they must stay distinct.
QString approvalBoxKindName(ApprovalBoxKind box) {
    switch (box) {
    case ApprovalBoxKind::todo: return QStringLiteral("todo");
    case ApprovalBoxKind::mine: return QStringLiteral("mine");
    case ApprovalBoxKind::cc: return QStringLiteral("cc");
    case ApprovalBoxKind::done: return QStringLiteral("done");
    }
    return {};
}

QString approvalBoxLabel(ApprovalBoxKind box) {
    switch (box) {
    case ApprovalBoxKind::todo: return QStringLiteral("결재할 문서");
    case ApprovalBoxKind::mine: return QStringLiteral("내가 올린 문서");
    case ApprovalBoxKind::cc: return QStringLiteral("참조 문서");
    case ApprovalBoxKind::done: return QStringLiteral("완료 문서");
    }
    return {};
}

ApprovalStepState readApprovalStepState(const Json& object, const char* key) {
    const std::optional<QString> text = json::optString(object, key);
    if (text == QLatin1String("pending")) return ApprovalStepState::pending;
    if (text == QLatin1String("approved")) return ApprovalStepState::approved;
    if (text == QLatin1String("rejected")) return ApprovalStepState::rejected;
    // Missing or unknown text also ends here, so a state this code does not know reads as waiting
    // and does not fail the page.
    return ApprovalStepState::waiting;
}

ApprovalDrafter ApprovalDrafter::fromJson(const Json& json) {
    json::requireObject(json, "drafter");
    ApprovalDrafter d;
    d.employeeNo = textOr(json, "employeeNo");
    d.name = textOr(json, "name");
    // Position and title stay optional, so an absent one can be told from an empty one; the other
    // fields become empty text.
    d.position = json::optString(json, "position");
    d.title = json::optString(json, "title");
    d.department = textOr(json, "department");
    return d;
}

ApprovalSummary ApprovalSummary::fromJson(const Json& json) {
    json::requireObject(json, "approval");
    ApprovalSummary s;
    s.id = jsonIdText(json, "id");
    s.title = textOr(json, "title");
    // A missing drafter leaves the default one, but a drafter that is present and not an object
    // throws.
    if (const Json* drafter = json::field(json, "drafter")) s.drafter = ApprovalDrafter::fromJson(*drafter);
    s.draftedAt = requireTime(json, "draftedAt");
    s.status = readApprovalStepState(json, "status");
    s.myTurn = json::optBool(json, "myTurn").value_or(false);
    // Left unset when absent, so that no total differs from a total of 0.
    s.total = json::optTruncatedInt(json, "total");
    return s;
}

ApprovalStep ApprovalStep::fromJson(const Json& json) {
    json::requireObject(json, "approval step");
    ApprovalStep s;
    s.employeeNo = textOr(json, "employeeNo");
    s.name = textOr(json, "name");
    s.position = json::optString(json, "position");
    s.title = json::optString(json, "title");
    s.state = readApprovalStepState(json, "status");
    // The time is optional here, unlike draftedAt, but one that is present must parse.
    if (const Json* acted = json::field(json, "actedAt")) s.actedAt = parseServerTime(*acted);
    s.comment = json::optString(json, "comment");
    return s;
}

ApprovalAmountItem ApprovalAmountItem::fromJson(const Json& json) {
    json::requireObject(json, "amount item");
    return {textOr(json, "label"), json::optTruncatedInt(json, "amount").value_or(0)};
}

ApprovalAttachment readApprovalAttachment(const Json& json) {
    json::requireObject(json, "attachment");
    return {jsonIdText(json, "id"), textOr(json, "name", QStringLiteral("파일")), json::optTruncatedInt(json, "size").value_or(0)};
}

ApprovalDocument ApprovalDocument::fromJson(const Json& json) {
    ApprovalDocument d;
    // This also checks that the JSON is an object, so it comes before the other fields are read.
    d.summary = ApprovalSummary::fromJson(json);
    d.line = readJsonList<ApprovalStep>(json::field(json, "line"), &ApprovalStep::fromJson);
    d.items = readJsonList<ApprovalAmountItem>(json::field(json, "items"), &ApprovalAmountItem::fromJson);
    // |INT64_MIN| is 2^63, one past the largest sum allowed: unsigned arithmetic holds it.
    constexpr auto kLimit = std::uint64_t(std::numeric_limits<std::int64_t>::max());
    // Sums absolute values, so 5 and -5 count as 10. That is stricter than checking the plain
    // total, and it means the items can be added as signed numbers in any order without
    // overflowing on the way.
    std::uint64_t magnitude = 0;
    for (const ApprovalAmountItem& item : d.items) {
        // Negating in unsigned arithmetic is defined for each value: -5 converts to 2^64 - 5, and
        // 0 minus that wraps to 5. Negating INT64_MIN as a signed number would overflow.
        const std::uint64_t a = item.amount < 0 ? std::uint64_t(0) - std::uint64_t(item.amount) : std::uint64_t(item.amount);
        // Compares with the room left instead of adding first, so the sum itself cannot wrap. If
        // the limit were 100 and 70 were used, 40 would be refused because only 30 is left.
        if (a > kLimit - magnitude) throw FormatError("JSON key \"items\": amounts beyond a 64-bit total");
        magnitude += a;
    }
    d.bodyHtml = textOr(json, "bodyHtml");
    d.attachments = readJsonList<ApprovalAttachment>(json::field(json, "attachments"), &readApprovalAttachment);
    return d;
}

ListPage<ApprovalSummary> readApprovalPage(const Json& json) {
    return ListPage<ApprovalSummary>::fromJson(json, &ApprovalSummary::fromJson);
}

QUrl checkDraftUrl(const Json& reply) {
    json::requireObject(reply, "draft address");
    const Json* url = json::field(reply, "url");
    if (!url || !url->is_string()) badDraftUrl();
    // Spaces around the address are dropped and tolerant mode lets Qt repair small encoding
    // mistakes, so the caller gets the parsed form and not the raw text.
    const QUrl parsed(json::qstr(url->get_ref<const std::string&>()).trimmed(), QUrl::TolerantMode);
    if (!parsed.isValid()) badDraftUrl();
    const QString scheme = parsed.scheme().toLower();
    // Only web addresses pass. A relative address has an empty scheme and is refused here too.
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) badDraftUrl();
    // A web scheme alone is not enough, since an address can parse as valid with no host.
    if (parsed.host().isEmpty()) badDraftUrl();
    return parsed;
}

}  // namespace kesto
