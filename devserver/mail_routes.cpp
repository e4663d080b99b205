/*
 * Plays the mail server: attachment bytes by folder, uid and part, and for each user an account
 * and four folders kept in memory. A user's folders are filled with demo mail on first access, so
 * tests and routes reach them through `folder()`, which does the seeding. Attachment bytes live
 * apart from the messages, and the part ids in a message have to match the keys the bytes were
 * stored under. Reading and changing mail needs a linked and verified account. Sending stores a
 * message in the sender's folder, copies it to the demo users it names and pushes their new unseen
 * counts.
 */
#include "mail_routes.h"

#include <QFile>
#include <QHttpServer>

#include "encoded_path_rule.h"

namespace kesto::dev {

namespace {

using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponse::StatusCode;

// Three non-empty segments without a slash: folder, message uid and part id, read below as groups
// 1 to 3.
const QRegularExpression kAttachmentPath{QStringLiteral("^/api/mail/attachments/([^/]+)/([^/]+)/([^/]+)$")};

}  // namespace

// Has to exist before DevMailData, whose constructor and seeding add further parts here.
DevMailAttachments::DevMailAttachments(DevServer& server) : server_(server) {
    // The demo bodies' server pictures: the notice's chart and the newsletter's attachments.
    QFile picture(QStringLiteral(":/devserver/files/photo_thumb.png"));
    // Without the resource no picture is added, and requests for these parts get the 404.
    if (picture.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = picture.readAll();
        add(QStringLiteral("inbox"), 1003, QStringLiteral("2"), bytes);
        // The same picture stands in for parts 2 to 5 of message 1001, the four inline parts that
        // `seed()` gives the newsletter.
        for (int part = 2; part <= 5; ++part) add(QStringLiteral("inbox"), 1001, QString::number(part), bytes);
    }
    server_.http().route<EncodedPathRule<kAttachmentPath>>(
        QStringLiteral(".*"), Method::Get, [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            if (!server_.auth().verify(request.value("Authorization")))
                return DevServer::invalidToken().write(std::move(responder));
            // The key holds no user: seeded messages have the same uids in each mailbox, so one
            // stored part serves them all, and seeding another user just stores equal bytes again.
            const QString k = key(encodedPathPart(kAttachmentPath, request, 1), encodedPathPart(kAttachmentPath, request, 2),
                                  encodedPathPart(kAttachmentPath, request, 3));
            // Counted before the lookup, so a request for an unknown part counts too.
            ++requests_[k];
            auto it = parts_.find(k);
            if (it == parts_.end())
                return DevServer::error(Status::NotFound, QStringLiteral("not_found"), QStringLiteral("첨부 파일을 찾을 수 없습니다"))
                    .write(std::move(responder));
            QHttpServerResponse("application/octet-stream", it->second).write(std::move(responder));
        });
}

// A missing resource gives an empty string, and the message then has an empty html body.
QString DevMailAttachments::demoBody(const QString& name) {
    QFile f(QStringLiteral(":/devserver/mail/") + name + QStringLiteral(".html"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

}  // namespace kesto::dev

// ---- mailboxes, accounts and sending ----------------------------------------------------------

#include <QJsonDocument>
#include <QUrlQuery>

#include "demo_data.h"
#include "frame_routes.h"

namespace kesto::dev {

// For injecting into a request. Status, code and text equal those of `accountRequired()` below, so
// a client can't tell an injected refusal from a real one; change both together.
Fault Fault::mailAccountRequired() {
    return Fault{.status = 409, .body = R"({"error":"mail_account_required","message":"메일 계정을 연결해 주세요"})"};
}
// The injected twin of `passwordRefused()`. It is a 400, because a 401 would speak of the access
// token.
Fault Fault::mailAuth() {
    return Fault{.status = 400, .body = R"({"error":"mail_auth","message":"메일 비밀번호가 맞지 않습니다"})"};
}
// The same status and code as the failing page of the message list; just the text differs.
Fault Fault::mailUnavailable() {
    return Fault{.status = 503, .body = R"({"error":"mail_unavailable","message":"mail server unreachable"})"};
}

namespace {

QJsonObject address(const QString& name, const QString& addr) {
    return QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("address"), addr}};
}

// The list entry of a message; `messageJson()` builds on it, so a field added here shows up in
// both answers.
QJsonObject summaryJson(const DevMailData::Mail& m) {
    // The size is the UTF-8 length of both bodies plus the sizes the parts state, inline ones
    // included. It is computed for each answer and not stored.
    qint64 size = m.text.toUtf8().size() + m.html.toUtf8().size();
    for (const QJsonValue& a : m.attachments) size += a.toObject().value(QStringLiteral("size")).toInteger();
    bool files = false;
    // Inline pictures don't count as attachments: the newsletter with its four inline parts adds 4
    // * 2048 = 8192 bytes to the size, yet `hasAttachments` stays false.
    for (const QJsonValue& a : m.attachments) files = files || !a.toObject().value(QStringLiteral("inline")).toBool();
    return QJsonObject{{QStringLiteral("uid"), double(m.uid)},
                       {QStringLiteral("subject"), m.subject},
                       {QStringLiteral("from"), m.from},
                       {QStringLiteral("to"), m.to},
                       {QStringLiteral("date"), m.date.toUTC().toString(Qt::ISODate)},
                       {QStringLiteral("seen"), m.seen},
                       {QStringLiteral("flagged"), m.flagged},
                       {QStringLiteral("hasAttachments"), files},
                       {QStringLiteral("size"), double(size)}};
}

QJsonObject messageJson(const DevMailData::Mail& m) {
    QJsonObject o = summaryJson(m);
    o.insert(QStringLiteral("cc"), m.cc);
    o.insert(QStringLiteral("html"), m.html);
    o.insert(QStringLiteral("text"), m.text);
    o.insert(QStringLiteral("attachments"), m.attachments);
    o.insert(QStringLiteral("messageId"), m.messageId);
    return o;
}

// `id` becomes the last segment of the attachment path, so bytes have to be added under the same
// folder, uid and id.
QJsonObject part(const QString& id, const QString& name, qint64 size, const QString& mime, bool isInline) {
    return QJsonObject{{QStringLiteral("partId"), id}, {QStringLiteral("name"), name}, {QStringLiteral("size"), double(size)},
                       {QStringLiteral("mime"), mime}, {QStringLiteral("inline"), isInline}};
}

// The folder list is answered in this order, and other names are refused before `folder()` is
// called. "flagged" is a box of its own: setting a message's flag doesn't move it there.
const QStringList kFolders{QStringLiteral("inbox"), QStringLiteral("sent"), QStringLiteral("flagged"), QStringLiteral("trash")};
const QRegularExpression kMessagePath{QStringLiteral("^/api/mail/messages/([^/]+)/([^/]+)$")};

QHttpServerResponse accountRequired() {
    return DevServer::error(Status::Conflict, QStringLiteral("mail_account_required"), QStringLiteral("메일 계정을 연결해 주세요"));
}

QHttpServerResponse passwordRefused() {
    return DevServer::error(Status::BadRequest, QStringLiteral("mail_auth"), QStringLiteral("메일 비밀번호가 맞지 않습니다"));
}

}  // namespace

DevMailData::DevMailData(DevServer& server) : server_(server) {
    QFile report(QStringLiteral(":/devserver/files/report.pdf"));
    // This is the PDF of message 1010, whose part "2" is described in `seed()` when i is 10.
    if (report.open(QIODevice::ReadOnly)) server_.mailAttachments().add(QStringLiteral("inbox"), 1010, QStringLiteral("2"), report.readAll());
    addRoutes();
}

QString DevMailData::addressOf(const QString& userId) const {
    const DemoUser* user = server_.data().userById(userId);
    return user ? user->employeeNo().toLower() + QStringLiteral("@kesto.example") : QString();
}

// Creates the record on first use with the user's own address, so the result can be changed in
// place.
DevMailData::Account& DevMailData::account(const QString& userId) {
    auto it = accounts_.find(userId);
    if (it == accounts_.end()) it = accounts_.emplace(userId, Account{addressOf(userId)}).first;
    return it->second;
}

void DevMailData::setAccount(const QString& userId, bool linked, bool verified) {
    // Goes through `account()` so that a new record has its address filled in before the flags are
    // set.
    Account& a = account(userId);
    a.linked = linked;
    a.verified = verified;
}

void DevMailData::seedDemoAccounts() {
    // This user meets the 409 for a missing account, the next one the 400 for a refused password
    // when listing folders or messages.
    setAccount(QStringLiteral("u057"), false, false);
    setAccount(QStringLiteral("u059"), true, false);
}

bool DevMailData::linked(const QString& userId) const {
    auto it = accounts_.find(userId);
    // No record counts as linked. The lookup doesn't create one, since the method is const.
    return it == accounts_.end() || it->second.linked;
}

std::vector<DevMailData::Mail>& DevMailData::folder(const QString& userId, const QString& name) {
    // Tested with `count()`, because indexing would create an empty entry and the demo mail would
    // never be added.
    if (!boxes_.count(userId)) seed(userId);
    // An unknown name would add an empty box here, so the routes check request names against
    // `kFolders` first.
    return boxes_[userId][name];
}

// Fills a new mailbox with fixed uids: 1001 to 1045 in the inbox, 2001 to 2005 sent, 3001 to 3003
// flagged and 4001 to 4003 in the trash. Tests can therefore address a message by number.
void DevMailData::seed(const QString& userId) {
    auto& box = boxes_[userId];
    // Indexing creates the four boxes, empty ones included.
    for (const QString& f : kFolders) box[f];
    // The counter starts above the highest seeded uid, 4003, to keep later messages apart from the
    // seeded ones.
    uids_[userId] = 5000;
    const QString me = addressOf(userId);
    // One moment for the whole mailbox, so the gaps between messages are exact. Ages count from
    // the first access, not from the server's start.
    const QDateTime start = QDateTime::currentDateTimeUtc();
    auto make = [&](qint64 uid, int hoursAgo, const QString& subject, const QJsonObject& from) {
        Mail m;
        m.uid = uid;
        m.subject = subject;
        m.from = from;
        m.to = QJsonArray{address(QString(), me)};
        m.date = start.addSecs(-3600LL * hoursAgo);
        m.messageId = QStringLiteral("<%1.%2@kesto.example>").arg(uid).arg(userId);
        return m;
    };
    auto& inbox = box[QStringLiteral("inbox")];
    Mail news = make(1001, 1, QStringLiteral("KESTO 주간 소식"), address(QStringLiteral("사내 소식"), QStringLiteral("news@kesto.example")));
    news.html = DevMailAttachments::demoBody(QStringLiteral("newsletter"));
    news.seen = false;
    // Parts 2 to 5, matching the pictures stored by the DevMailAttachments constructor. They are
    // inline, so the list shows no attachment for this message.
    for (int p = 2; p <= 5; ++p) news.attachments.append(part(QString::number(p), QStringLiteral("그림%1.png").arg(p), 2048, QStringLiteral("image/png"), true));
    inbox.push_back(news);
    Mail chain = make(1002, 2, QStringLiteral("Re: 분기 보고서 검토"), address(QStringLiteral("김민준"), QStringLiteral("u002@kesto.example")));
    chain.html = DevMailAttachments::demoBody(QStringLiteral("reply_chain"));
    chain.cc = QJsonArray{address(QStringLiteral("이서연"), QStringLiteral("u003@kesto.example"))};
    chain.seen = false;
    inbox.push_back(chain);
    Mail notice = make(1003, 3, QStringLiteral("[공지] 서버 점검 안내"), address(QStringLiteral("정보시스템팀"), QStringLiteral("it@kesto.example")));
    notice.html = DevMailAttachments::demoBody(QStringLiteral("notice"));
    notice.attachments.append(part(QStringLiteral("2"), QStringLiteral("점검 일정표.png"), 2048, QStringLiteral("image/png"), true));
    notice.seen = false;
    inbox.push_back(notice);
    const QStringList topics{QStringLiteral("회의록 공유"), QStringLiteral("출장 일정 확인"), QStringLiteral("교육 신청 안내"),
                             QStringLiteral("예산 집행 현황"), QStringLiteral("점심 약속"), QStringLiteral("자료 요청")};
    // Adds 42 plain messages, uids 1004 to 1045, each five hours older than the one before: i = 4
    // is 23 hours old, i = 45 is 228.
    for (int i = 4; i <= 45; ++i) {
        Mail m = make(1000 + i, 3 + i * 5, topics[i % topics.size()] + QStringLiteral(" (%1)").arg(i),
                      address(QStringLiteral("동료 %1").arg(i), QStringLiteral("colleague%1@kesto.example").arg(i)));
        m.text = QStringLiteral("안녕하세요,\r\n\r\n%1 건으로 연락드립니다.\r\n확인 부탁드립니다.\r\n\r\n감사합니다.").arg(m.subject);
        // Unseen at 4, 8 and so on up to 44, which makes 11; with the three messages above the
        // inbox starts with 14 unseen.
        m.seen = i % 4 != 0;
        // Flagged at 9, 18, 27, 36 and 45; these stay in the inbox.
        m.flagged = i % 9 == 0;
        // The sizes the parts state are the bytes served: a download checks them.
        if (i == 10)
            m.attachments.append(part(QStringLiteral("2"), QStringLiteral("보고서.pdf"), QFile(QStringLiteral(":/devserver/files/report.pdf")).size(),
                                      QStringLiteral("application/pdf"), false));
        // True for 7, 14, 21, 28, 35 and 42. The stated size and the stored bytes both come from
        // 18000 + i, so message 1007 states and serves 18007 bytes.
        if (i % 7 == 0) {
            m.attachments.append(part(QStringLiteral("3"), QStringLiteral("자료%1.xlsx").arg(i), 18000 + i, QStringLiteral("application/vnd.ms-excel"), false));
            server_.mailAttachments().add(QStringLiteral("inbox"), m.uid, QStringLiteral("3"), QByteArray(18000 + i, 'x'));
        }
        inbox.push_back(m);
    }
    for (int i = 1; i <= 5; ++i) {
        Mail m = make(2000 + i, 10 * i, QStringLiteral("보낸 메일 %1").arg(i), address(QString(), me));
        // Replaces the recipient set by `make()`, which is the user; here the user is the sender.
        m.to = QJsonArray{address(QStringLiteral("김민준"), QStringLiteral("u002@kesto.example"))};
        m.text = QStringLiteral("보낸 메일 본문 %1").arg(i);
        box[QStringLiteral("sent")].push_back(m);
    }
    for (int i = 1; i <= 3; ++i) {
        Mail m = make(3000 + i, 20 * i, QStringLiteral("중요 메일 %1").arg(i), address(QStringLiteral("팀장"), QStringLiteral("lead@kesto.example")));
        m.flagged = true;
        m.text = QStringLiteral("중요 메일 본문 %1").arg(i);
        box[QStringLiteral("flagged")].push_back(m);
    }
    for (int i = 1; i <= 3; ++i) {
        Mail m = make(4000 + i, 30 * i, QStringLiteral("지운 메일 %1").arg(i), address(QStringLiteral("광고"), QStringLiteral("ad@example.com")));
        m.text = QStringLiteral("지운 메일 본문 %1").arg(i);
        box[QStringLiteral("trash")].push_back(m);
    }
}

// Adds `n` messages to what the folder already holds; zero or less adds none.
void DevMailData::seedMailFolder(const QString& userId, const QString& name, int n) {
    // Called before `nextUid()`, since the first access seeds the mailbox and sets the uid
    // counter.
    auto& list = folder(userId, name);
    const QDateTime start = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < n; ++i) {
        Mail m;
        m.uid = nextUid(userId);
        m.subject = QStringLiteral("벤치 메일 %1").arg(i);
        m.from = address(QStringLiteral("보낸이 %1").arg(i), QStringLiteral("bench%1@kesto.example").arg(i));
        m.to = QJsonArray{address(QString(), addressOf(userId))};
        // One minute apart, the first being the newest. Sorted by date, they mix with the seeded
        // mail: number 59 is newer than the hour-old newsletter, number 61 older.
        m.date = start.addSecs(-60LL * i);
        m.text = QStringLiteral("본문 %1").arg(i);
        list.push_back(m);
    }
}

void DevMailData::addRoutes() {
    server_.addAuthorizedRoute(QStringLiteral("/api/me/mail-account"), Method::Get,
                               [this](const QHttpServerRequest&, const AccessClaims& claims) {
                                   // A body set by a test wins over the stored account, whatever
                                   // its state.
                                   if (const QJsonObject* o = server_.frameData().mailAccountOverride(claims.userId))
                                       return QHttpServerResponse(*o);
                                   const Account& a = account(claims.userId);
                                   // An unlinked account shows a null address and is not verified,
                                   // even if the record still holds both.
                                   return QHttpServerResponse(QJsonObject{
                                       {QStringLiteral("address"), a.linked ? QJsonValue(a.address) : QJsonValue(QJsonValue::Null)},
                                       {QStringLiteral("verified"), a.linked && a.verified}});
                               });
    server_.addAuthorizedRoute(QStringLiteral("/api/me/mail-account"), Method::Put,
                               [this](const QHttpServerRequest& request, const AccessClaims& claims) {
                                   // A body that isn't a JSON object reads as an empty one, so
                                   // missing fields are empty strings below.
                                   const QJsonObject body = QJsonDocument::fromJson(request.body()).object();
                                   const QString addr = body.value(QStringLiteral("address")).toString();
                                   // A refused password is the mail server's 400, never the token's 401.
                                   if (body.value(QStringLiteral("password")).toString() != kPassword)
                                       return DevServer::error(Status::BadRequest, QStringLiteral("mail_auth"),
                                                               QStringLiteral("메일 비밀번호가 맞지 않습니다"));
                                   Account& a = account(claims.userId);
                                   // The record is replaced as a whole, linked and verified; an
                                   // empty address falls back to the user's own.
                                   a = Account{addr.isEmpty() ? addressOf(claims.userId) : addr, true, true};
                                   return QHttpServerResponse(QJsonObject{{QStringLiteral("address"), a.address},
                                                                          {QStringLiteral("verified"), true}});
                               });
    server_.addAuthorizedRoute(QStringLiteral("/api/me/mail-account"), Method::Delete,
                               [this](const QHttpServerRequest&, const AccessClaims& claims) {
                                   // Just the link is dropped. The address and the verified flag
                                   // stay in the record, and a new PUT overwrites them.
                                   account(claims.userId).linked = false;
                                   return QHttpServerResponse(QJsonObject{{QStringLiteral("ok"), true}});
                               });
    server_.addAuthorizedRoute(QStringLiteral("/api/mail/folders"), Method::Get,
                               [this](const QHttpServerRequest&, const AccessClaims& claims) {
                                   // The test's folder list comes before the account checks, so it
                                   // is answered for an unlinked user too.
                                   if (const QJsonArray* o = server_.frameData().mailFoldersOverride(claims.userId))
                                       return QHttpServerResponse(*o);
                                   // The link is checked before the password, so an account
                                   // lacking both gets the 409.
                                   if (!linked(claims.userId)) return accountRequired();
                                   if (!account(claims.userId).verified) return passwordRefused();
                                   QJsonArray out;
                                   for (const QString& f : kFolders) {
                                       int unseen = 0;
                                       for (const Mail& m : folder(claims.userId, f)) unseen += m.seen ? 0 : 1;
                                       out.append(QJsonObject{{QStringLiteral("id"), f}, {QStringLiteral("unseen"), unseen}});
                                   }
                                   return QHttpServerResponse(out);
                               });
    server_.addAuthorizedRoute(QStringLiteral("/api/mail/messages"), Method::Get,
                               [this](const QHttpServerRequest& request, const AccessClaims& claims) {
                                   if (!linked(claims.userId)) return accountRequired();
                                   if (!account(claims.userId).verified) return passwordRefused();
                                   const QUrlQuery q(request.url());
                                   const QString name = q.queryItemValue(QStringLiteral("folder"));
                                   if (!kFolders.contains(name))
                                       return DevServer::error(Status::BadRequest, QStringLiteral("bad_folder"), QStringLiteral("알 수 없는 편지함입니다"));
                                   // A missing, zero, negative or non-numeric page reads as page
                                   // 1.
                                   const int page = std::max(1, q.queryItemValue(QStringLiteral("page")).toInt());
                                   if (page == failingPage_)
                                       return DevServer::error(Status::ServiceUnavailable, QStringLiteral("mail_unavailable"),
                                                               QStringLiteral("메일 서버에 연결할 수 없습니다"));
                                   // An empty page that still promises more, for testing that a
                                   // client doesn't ask for pages without end.
                                   if (page > 1 && emptyLaterPages_)
                                       return QHttpServerResponse(QJsonObject{{QStringLiteral("items"), QJsonArray()},
                                                                              {QStringLiteral("hasMore"), true}});
                                   // Decoded and in lower case, to compare with the lowered
                                   // subject, sender name and sender address. The message text
                                   // isn't searched, and an empty query matches everything.
                                   const QString text = q.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded).trimmed().toLower();
                                   // Pointers into the folder's own vector save copying the
                                   // messages; they hold as long as nothing is added or removed
                                   // before the answer is built.
                                   std::vector<const Mail*> hits;
                                   for (const Mail& m : folder(claims.userId, name))
                                       if (text.isEmpty() || m.subject.toLower().contains(text) ||
                                           m.from.value(QStringLiteral("name")).toString().toLower().contains(text) ||
                                           m.from.value(QStringLiteral("address")).toString().toLower().contains(text))
                                           hits.push_back(&m);
                                   // New mail is appended at the end, so the newest-first order is
                                   // made here. Messages with equal dates keep their stored order.
                                   std::stable_sort(hits.begin(), hits.end(), [](const Mail* a, const Mail* b) { return a->date > b->date; });
                                   QJsonArray items;
                                   // With a page size of 20, say, page 3 of 45 hits starts at
                                   // index 40 and holds 5 items, and `hasMore` is false as 45 is
                                   // not above 60. A page past the end is empty.
                                   const std::size_t from = std::size_t(page - 1) * kPageSize;
                                   for (std::size_t i = from; i < hits.size() && i < from + kPageSize; ++i) items.append(summaryJson(*hits[i]));
                                   return QHttpServerResponse(QJsonObject{{QStringLiteral("items"), items},
                                                                          {QStringLiteral("hasMore"), hits.size() > from + kPageSize},
                                                                          {QStringLiteral("total"), double(hits.size())}});
                               });
    // One route without a fixed method serves reading, changing and deleting. It isn't added
    // through `addAuthorizedRoute()`, so it checks the token itself.
    server_.http().route<EncodedPathRule<kMessagePath>>(
        QStringLiteral(".*"), [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            const auto claims = server_.auth().verify(request.value("Authorization"));
            if (!claims) return DevServer::invalidToken().write(std::move(responder));
            if (!linked(claims->userId)) return accountRequired().write(std::move(responder));
            if (!account(claims->userId).verified) return passwordRefused().write(std::move(responder));
            const QString name = encodedPathPart(kMessagePath, request, 1);
            bool ok = false;
            const qint64 uid = encodedPathPart(kMessagePath, request, 2).toLongLong(&ok);
            auto notFound = [] { return DevServer::error(Status::NotFound, QStringLiteral("not_found"), QStringLiteral("메일을 찾을 수 없습니다")); };
            // A uid that isn't a number gets the same 404 as an unknown folder or message.
            if (!kFolders.contains(name) || !ok) return notFound().write(std::move(responder));
            auto& list = folder(claims->userId, name);
            auto it = std::find_if(list.begin(), list.end(), [uid](const Mail& m) { return m.uid == uid; });
            if (it == list.end()) return notFound().write(std::move(responder));
            if (request.method() == Method::Get) return QHttpServerResponse(messageJson(*it)).write(std::move(responder));
            if (request.method() == Method::Patch) {
                const QJsonObject body = QJsonDocument::fromJson(request.body()).object();
                // A key missing from the body leaves its flag alone, so one can be changed without
                // the other. A value that isn't a boolean reads as false.
                if (body.contains(QStringLiteral("seen"))) it->seen = body.value(QStringLiteral("seen")).toBool();
                if (body.contains(QStringLiteral("flagged"))) it->flagged = body.value(QStringLiteral("flagged")).toBool();
                return QHttpServerResponse(QJsonObject{{QStringLiteral("ok"), true}}).write(std::move(responder));
            }
            if (request.method() == Method::Delete) {
                // Copied first, because `erase()` makes the iterator unusable.
                Mail moved = *it;
                list.erase(it);
                // Deleting moves a message to the trash with its uid and flags unchanged; deleting
                // it from the trash removes it for good.
                if (name != QStringLiteral("trash")) folder(claims->userId, QStringLiteral("trash")).push_back(moved);
                return QHttpServerResponse(QJsonObject{{QStringLiteral("ok"), true}}).write(std::move(responder));
            }
            // Reached once the message was found, so another method on an unknown message gets the
            // 404 instead.
            DevServer::error(Status::MethodNotAllowed, QStringLiteral("method_not_allowed"), QStringLiteral("허용되지 않는 요청입니다"))
                .write(std::move(responder));
        });
    server_.addAuthorizedRoute(QStringLiteral("/api/mail/send"), Method::Post,
                               [this](const QHttpServerRequest& request, const AccessClaims& claims) {
                                   if (!linked(claims.userId)) return accountRequired();
                                   const QJsonObject body = QJsonDocument::fromJson(request.body()).object();
                                   const QJsonArray to = body.value(QStringLiteral("to")).toArray();
                                   const QJsonArray cc = body.value(QStringLiteral("cc")).toArray();
                                   static const QRegularExpression plain(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[A-Za-z]{2,}$"));
                                   // At least one `to` is needed; `cc` alone isn't enough. One bad
                                   // address refuses the whole message, and a value that isn't a
                                   // string reads as empty and fails.
                                   bool valid = !to.isEmpty();
                                   for (const QJsonArray* list : {&to, &cc})
                                       for (const QJsonValue& v : *list) valid = valid && plain.match(v.toString()).hasMatch();
                                   if (!valid)
                                       return DevServer::error(Status::BadRequest, QStringLiteral("invalid_recipient"),
                                                               QStringLiteral("받는 사람 주소가 올바르지 않습니다"));
                                   // Recorded after the checks, so refused requests leave no trace
                                   // here.
                                   sends_.append(body);
                                   Mail m;
                                   m.uid = nextUid(claims.userId);
                                   m.subject = body.value(QStringLiteral("subject")).toString();
                                   // The sender is the user's derived address, not the one in the
                                   // linked account.
                                   m.from = address(QString(), addressOf(claims.userId));
                                   for (const QJsonValue& v : to) m.to.append(address(QString(), v.toString()));
                                   for (const QJsonValue& v : cc) m.cc.append(address(QString(), v.toString()));
                                   m.text = body.value(QStringLiteral("text")).toString();
                                   m.date = QDateTime::currentDateTimeUtc();
                                   m.messageId = QStringLiteral("<%1.%2@kesto.example>").arg(m.uid).arg(claims.userId);
                                   folder(claims.userId, QStringLiteral("sent")).push_back(m);
                                   // A copy in the inbox of every demo user it names.
                                   for (const DemoUser& user : server_.data().users) {
                                       // A user can be named by the derived address or by the one
                                       // in the profile; an empty one matches nobody.
                                       const QStringList own{addressOf(user.id()), user.profile.value(QStringLiteral("email")).toString()};
                                       bool named = false;
                                       for (const QJsonArray* list : {&to, &cc})
                                           for (const QJsonValue& v : *list)
                                               for (const QString& addr : own)
                                                   named = named || (!addr.isEmpty() && v.toString().compare(addr, Qt::CaseInsensitive) == 0);
                                       // Collecting the matches into one flag first means that a
                                       // user named twice, in `to` and `cc` or by both addresses,
                                       // gets a single copy.
                                       if (!named) continue;
                                       // The copy keeps the message id, being the same message,
                                       // but takes a uid from the receiver's own counter. Senders
                                       // who name themselves have it in both folders.
                                       Mail copy = m;
                                       copy.uid = nextUid(user.id());
                                       copy.seen = false;
                                       auto& inbox = folder(user.id(), QStringLiteral("inbox"));
                                       inbox.push_back(copy);
                                       // The push carries the inbox's full count, not a step of
                                       // one: a freshly seeded inbox with 14 unseen reports 15
                                       // after the copy. It has to follow the `push_back()` to
                                       // include it.
                                       int unseen = 0;
                                       for (const Mail& x : inbox) unseen += x.seen ? 0 : 1;
                                       server_.frameData().pushMailUnseen(user.id(), unseen);
                                   }
                                   return QHttpServerResponse(QJsonObject{{QStringLiteral("ok"), true}});
                               });
}

}  // namespace kesto::dev
