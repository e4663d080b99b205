#pragma once

// The approval records the server sends, their readers, and the two pieces the notices and mail
// records share: a page of a list reply and the reader of server date-times. The readers are
// strict (a value of the wrong JSON type is a FormatError that fails the whole reply) and free
// of coroutines, so they run on the API client's worker thread and in the fuzz targets.

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/helpers.h"
#include "core/json.h"
#include "link/intranet_files.h"

namespace kesto {

// A page of a list reply: `items` (absent or null: none; each a JSON object read by the caller's
// reader) and `hasMore` (absent or null: false).
template <class T>
struct ListPage {
    std::vector<T> items;
    bool hasMore = false;

    template <class Reader>
    static ListPage fromJson(const Json& json, Reader reader) {
        json::requireObject(json, "list page");
        ListPage page;
        page.items = readJsonList<T>(json::field(json, "items"), reader);
        page.hasMore = json::optBool(json, "hasMore").value_or(false);
        return page;
    }
    bool operator==(const ListPage&) const = default;
};

// A server date-time as an instant (UTC): a JSON text in the form parseKstInstant reads; another
// type is a FormatError, and so is a text it refuses ("Invalid date format", "Time out of range").
QDateTime parseServerTime(const Json& value);

// An id as text whatever its JSON type: a text as it is, a number as its digits, absent or null
// as "null", anything else as its compact JSON.
QString jsonIdText(const Json& object, const char* key);

// The four boxes, sent as the query value `box` by member name.
enum class ApprovalBoxKind { todo, mine, cc, done };
QString approvalBoxKindName(ApprovalBoxKind box);
// "결재할 문서", "내가 올린 문서", "참조 문서", "완료 문서".
QString approvalBoxLabel(ApprovalBoxKind box);

// The state of a document or of one step of its line.
enum class ApprovalStepState { pending, approved, rejected, waiting };
// Exactly "pending", "approved" or "rejected"; any other text, absent or null: waiting; another
// type is a FormatError.
ApprovalStepState readApprovalStepState(const Json& object, const char* key);

struct ApprovalDrafter {
    QString employeeNo;
    QString name;
    std::optional<QString> position;
    std::optional<QString> title;
    QString department;

    static ApprovalDrafter fromJson(const Json& json);
    bool operator==(const ApprovalDrafter&) const = default;
};

struct ApprovalSummary {
    QString id;
    QString title;
    ApprovalDrafter drafter;
    QDateTime draftedAt;
    ApprovalStepState status = ApprovalStepState::waiting;
    bool myTurn = false;
    std::optional<std::int64_t> total;  // won

    static ApprovalSummary fromJson(const Json& json);
    bool operator==(const ApprovalSummary&) const = default;
};

struct ApprovalStep {
    QString employeeNo;
    QString name;
    std::optional<QString> position;
    std::optional<QString> title;
    ApprovalStepState state = ApprovalStepState::waiting;
    std::optional<QDateTime> actedAt;
    std::optional<QString> comment;

    static ApprovalStep fromJson(const Json& json);
    bool operator==(const ApprovalStep&) const = default;
};

struct ApprovalAmountItem {
    QString label;
    std::int64_t amount = 0;  // won

    static ApprovalAmountItem fromJson(const Json& json);
    bool operator==(const ApprovalAmountItem&) const = default;
};

// A file attached to a document (or a notice): the intranet file the server relays.
using ApprovalAttachment = IntranetAttachment;
// `id` as text, `name` ("파일" when absent or null), `size` in bytes (truncated; 0 when absent).
ApprovalAttachment readApprovalAttachment(const Json& json);

struct ApprovalDocument {
    ApprovalSummary summary;  // read from the document object itself
    std::vector<ApprovalStep> line;  // in the server's order
    std::vector<ApprovalAmountItem> items;
    QString bodyHtml;
    std::vector<ApprovalAttachment> attachments;

    // The items' amounts, taken absolutely, must add up within 64 bits: every sum and share
    // of them is then defined.
    static ApprovalDocument fromJson(const Json& json);
    bool operator==(const ApprovalDocument&) const = default;
};

ListPage<ApprovalSummary> readApprovalPage(const Json& json);

// The drafting page's address from the reply of GET "/api/approvals/draft-url": its `url`
// trimmed and read leniently, http or https in any case, with a host. Anything else is the
// ApiError 0 "bad_draft_url"; a reply that is not an object is a FormatError.
QUrl checkDraftUrl(const Json& reply);

}  // namespace kesto
