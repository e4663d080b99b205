#pragma once

// The intranet's approvals as the fake server relays them: per user about 25 documents to
// approve and about 10 in each other box, lines of 2 to 5 steps in every state with comments,
// 1 to 7 amount items (a negative and a 0 among them), bodies with a table and an intranet
// picture, and attachments served by DevIntranetFiles. Approve and reject move the line on (409
// when it is not the user's turn) and push "intranet.badges". An intranet that cannot be reached
// is the injected `Fault::intranetUnavailable()`.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

namespace kesto::dev {

class DevServer;
struct DemoUser;

struct DevApprovalStep {
    QString employeeNo;
    QString name;
    QJsonValue position;
    QJsonValue title;
    QString status = QStringLiteral("waiting");  // pending, approved, rejected, waiting
    QJsonValue actedAt;
    QJsonValue comment;
    QJsonObject toJson() const;
};

struct DevApprovalDocument {
    QString id;
    QString title;
    QJsonObject drafter;  // employeeNo, name, position, title, department
    QString draftedAt;    // ISO 8601
    QString status = QStringLiteral("pending");
    std::vector<DevApprovalStep> line;
    QJsonArray items;               // {label, amount}
    std::optional<qint64> total;    // none: the client adds the items up
    QString bodyHtml;
    QJsonArray attachments;         // {id, name, size}
    QStringList cc;                 // employee numbers
};

class DevApprovals {
public:
    explicit DevApprovals(DevServer& server);
    static constexpr int kPageSize = 20;

    // The user's documents (seeded on first use, the same for every run), newest first.
    std::vector<DevApprovalDocument>& documents(const QString& userId);
    DevApprovalDocument* document(const QString& userId, const QString& id);
    // A document of the tests' own, first in the user's list.
    void add(const QString& userId, DevApprovalDocument document);
    // Documents whose pending step is the user's.
    int todoCount(const QString& userId);
    // From now on every user's documents also hold one of each screen layout: my turn with seven
    // items (a negative and a zero), comments and an attachment the intranet refuses; my turn at
    // the last step without items; one I rejected; one read along with an empty line.
    void seedLayoutDocuments() { layoutDocuments_ = true; }
    // The body of GET "/api/approvals/draft-url" (any JSON, odd addresses included).
    void setDraftUrl(QJsonObject body) { draftUrl_ = std::move(body); }
    // The draft address with that scheme ("http", "https" or "ftp", the last refused by clients).
    void setDraftUrlScheme(const QString& scheme);
    // Every approve from now on answers with this status (403 refused, 409 conflict, 500 server
    // error); none: approves go through.
    void setApproveFailure(std::optional<int> status) { approveFailure_ = status; }
    // `n` more documents in the user's box (todo: the user's turn after the drafter), newest
    // first, ids "<user>-bench-<box>-<i>" (benchmarks).
    void seedApprovals(const QString& userId, const QString& box, int n);
    // "approval.requested" {"count"} to the user's connections, as the intranet reports new requests.
    void announceRequests(const QString& userId, int count);

private:
    void addRoutes();
    void seed(const DemoUser& user, std::vector<DevApprovalDocument>& out);
    void addLayoutDocuments(const DemoUser& user, std::vector<DevApprovalDocument>& out);
    QJsonObject summaryJson(const DevApprovalDocument& d, const QString& employeeNo) const;
    QJsonObject documentJson(const DevApprovalDocument& d, const QString& employeeNo) const;
    bool inBox(const DevApprovalDocument& d, const QString& box, const QString& employeeNo) const;

    DevServer& server_;
    std::map<QString, std::vector<DevApprovalDocument>> documents_;
    bool layoutDocuments_ = false;
    std::optional<int> approveFailure_;
    QJsonObject draftUrl_{{QStringLiteral("url"), QStringLiteral("https://intranet.kesto.example/approval/draft")}};
};

}  // namespace kesto::dev
