// The compose form against the dev server: the send checks in order, the request's keys, the 400
// mapping and the snack of a send that fails after its form went; the unsent-content test; the
// attachments' limits, chunked uploads with their progress, removal during an upload and a file
// that shrinks; the size question.

#include <QFile>
#include <QJsonArray>
#include <QLineEdit>
#include <QTemporaryDir>

#include "approvals/intranet_fixture.h"
#include "files/pickers.h"
#include "mail/data/mail_api.h"
#include "mail/mail_compose.h"
#include "mail/mail_state.h"
#include "session/server_address.h"
#include "mail/mail_compose_view.h"
#include "mail_routes.h"
#include "ui/dialogs.h"
#include "ui/toast.h"

namespace kesto::test {
namespace {

using namespace std::chrono_literals;

// Shows one compose form in a window with its own toast scope, on top of the inherited dev server
// and container. Tests mostly change the form's state directly and then read the snack or the
// recorded requests.
class MailComposeTest : public IntranetSessionTest {
protected:
    // The container is made only if the test has none yet, so extra counts only on the call that
    // creates it. Overrides such as a file picker therefore have to be passed to the first open.
    void open(std::optional<MailComposeDraft> draft = std::nullopt, std::vector<Override> extra = {}) {
        if (!container) makeContainer(std::move(extra));
        start();
        window = std::make_unique<QWidget>();
        window->resize(1000, 700);
        auto* host = new QWidget;
        // The scope wraps the host that is also the form's parent, so toasts are looked up outside
        // the form and can still be read once the form is deleted.
        scope = new ToastPlacementScope(host, window.get());
        scope->resize(1000, 700);
        view = new MailComposeView(*container, std::move(draft), host);
        view->resize(1000, 700);
        window->show();
        pump(20ms);
    }
    // Valid only while the form lives: view is null after a delete, and this would dereference it.
    MailComposeState& state() { return *view->state(); }
    // An empty string means that no toast is current.
    QString snack() { return scope->toasts().current() ? scope->toasts().current()->text : QString(); }
    // Waits until the whole send is over. A test that has to act in the middle of a send, to
    // delete the form or answer a dialog, uses runDetached instead.
    void send() {
        await(state().send(view));
        pump(20ms);
    }
    // Sets the length without writing content, so files of many megabytes are cheap to make; the
    // bytes read as zeros. A name used twice empties the earlier file first. The file is closed on
    // return, before any upload opens it.
    QString file(const QString& name, qint64 size) {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.resize(size);
        return path;
    }
    // Keeps the order in which the server recorded the requests, and covers only those since the
    // last clearRequests.
    std::vector<dev::RecordedRequest> chunkRequests() {
        std::vector<dev::RecordedRequest> out;
        for (const auto& r : server.requests())
            if (r.path.contains(QStringLiteral("/chunks/"))) out.push_back(r);
        return out;
    }
    // Declared before the window, so it is destroyed after it: the files outlast the form that may
    // be reading them.
    QTemporaryDir dir;
    std::unique_ptr<QWidget> window;
    ToastPlacementScope* scope = nullptr;
    // A QPointer, because tests delete the form themselves and the pointer then has to turn null.
    QPointer<MailComposeView> view;
};

// One form goes through the whole chain: each step repairs just what the last snack named, so that
// the next send reaches the next check. The steps cannot be reordered on their own.
TEST_F(MailComposeTest, SendChecksInOrderAndTheRequestKeys) {
    open(MailComposeDraft{.to = {"not an address"}, .subject = "제목", .body = "본문", .inReplyTo = "<id@x>"});
    EXPECT_TRUE(isMailComposeDirty(*container));  // an answer is dirty at once
    // A draft's invalid entry goes out unchanged; only the 400 names it.
    send();
    EXPECT_EQ(snack(), QStringLiteral("올바른 메일 주소가 아닙니다: not an address"));
    // The invalid chip goes and an unfinished typed address takes its place, so the same wording
    // now has to come from the input field.
    state().toRecipients = {};
    state().toInput = QStringLiteral("kim@");
    send();
    EXPECT_EQ(snack(), QStringLiteral("올바른 메일 주소가 아닙니다: kim@"));
    state().toInput.clear();
    send();
    EXPECT_EQ(snack(), QStringLiteral("받는 사람을 입력해 주세요"));
    // 51 addresses, one more than the limit. The To list is still empty here, so without the typed
    // address below the send would stop again at the missing recipient.
    for (int i = 0; i < 51; ++i) state().ccRecipients << QStringLiteral("c%1@kesto.example").arg(i);
    state().toInput = QStringLiteral("u002@kesto.example");  // the typed address becomes a chip first
    send();
    // The chip is there although the send was refused, which shows that typed text is committed
    // before the counts are checked.
    EXPECT_EQ(state().toRecipients, QStringList{"u002@kesto.example"});
    EXPECT_EQ(snack(), QStringLiteral("받는 사람과 참조는 각각 50명까지입니다"));
    // Leaves exactly 50 in cc, which has to pass.
    state().ccRecipients.removeLast();
    // One character over 1024 * 1024 = 1048576; the next step sends exactly that many and
    // succeeds, so the bound itself is allowed.
    state().body = QString(1048577, QLatin1Char('x'));
    send();
    EXPECT_EQ(snack(), QStringLiteral("본문이 너무 깁니다 (1,048,576자까지)"));
    state().body = QString(1048576, QLatin1Char('x'));
    // The first send above also reached the server, so the list is emptied for the count of one
    // below to mean this send alone.
    server.clearRequests();
    send();
    EXPECT_EQ(snack(), QStringLiteral("메일을 보냈습니다"));
    EXPECT_TRUE(state().sent);
    EXPECT_FALSE(isMailComposeDirty(*container));
    const auto sent = requestsTo(QStringLiteral("/api/mail/send"));
    ASSERT_EQ(sent.size(), 1u);
    const QJsonObject body = bodyOf(sent[0]);
    EXPECT_EQ(body.keys().size(), 6);
    // Compared as raw bytes because a QJsonObject sorts its keys and would hide the order in which
    // they were written.
    EXPECT_TRUE(sent[0].body.startsWith(R"({"to":["u002@kesto.example"],"cc":[)"));
    EXPECT_TRUE(sent[0].body.contains(R"(,"subject":"제목","text":"xxx)"));
    EXPECT_TRUE(sent[0].body.contains(R"("inReplyTo":"<id@x>")")) << sent[0].body.right(120).toStdString();
    // The copy in sent and in the named user's inbox.
    EXPECT_EQ(server.mail().folder("u001", "sent").back().subject, QStringLiteral("제목"));
    EXPECT_EQ(server.mail().folder("u002", "inbox").back().subject, QStringLiteral("제목"));
}

// The same form is sent again after each failure, so a failure must leave it neither sending nor
// sent, with its recipient still in place.
TEST_F(MailComposeTest, FailuresOfTheServer) {
    open(MailComposeDraft{.to = {"u002@kesto.example"}});
    const struct {
        dev::Fault fault;
        QString text;
    } cases[] = {
        {dev::Fault::mailAuth(), "메일 비밀번호를 다시 입력해 주세요"},
        {dev::Fault::mailUnavailable(), "메일 서버에 연결할 수 없습니다"},
        {dev::Fault{.status = 400, .body = R"({"error":"invalid_recipient","message":"받는 사람 주소가 올바르지 않습니다"})"},
         "받는 사람 주소가 올바르지 않습니다"},
        {dev::Fault::mailAccountRequired(), "메일 계정을 연결해 주세요"},
    };
    // For the 400, the expected snack is the message field of the injected body, so the server's
    // own text is what the user sees.
    for (const auto& c : cases) {
        server.injectFault(QStringLiteral("/api/mail/send"), c.fault);
        send();
        EXPECT_EQ(snack(), c.text);
        EXPECT_FALSE(state().sending);
        EXPECT_FALSE(state().sent);
        // Without this the fault would stay on the route and the last send of the test could not
        // succeed.
        server.clearFaults();
    }
    // No `inReplyTo` key without one.
    server.clearRequests();
    // This send meets no fault, so the form is still usable after four failures. The at(0) below
    // throws if no request was made, which fails the test instead of reading past the end.
    send();
    EXPECT_FALSE(bodyOf(requestsTo(QStringLiteral("/api/mail/send")).at(0)).contains(QStringLiteral("inReplyTo")));
}

// The answer is held back for 300 ms and the form is deleted after about 50, so the failure
// arrives with no form left to show it.
TEST_F(MailComposeTest, AFailedSendAfterTheFormWentStillTells) {
    open(MailComposeDraft{.to = {"u002@kesto.example"}});
    dev::Fault late = dev::Fault::mailUnavailable();
    late.delay = 300ms;
    server.injectFault(QStringLiteral("/api/mail/send"), late);
    // Started without waiting: awaiting it would return only after the answer, too late to delete
    // the form during the send.
    runDetached(state().send(view), QStringLiteral("test"));
    pump(50ms);
    EXPECT_TRUE(state().sending);
    delete view;
    // The deleted form no longer counts as unsent content, although its send is still under way.
    EXPECT_FALSE(isMailComposeDirty(*container));
    ASSERT_TRUE(waitFor([&] { return !snack().isEmpty(); }, 3000));
    EXPECT_EQ(snack(), QStringLiteral("메일 서버에 연결할 수 없습니다"));
}

// Covers both halves of the unsent-content test: which content makes a form dirty, and which form
// is asked when there are two.
TEST_F(MailComposeTest, Dirty) {
    open();
    EXPECT_FALSE(isMailComposeDirty(*container));
    // Pointers to members let one loop drive four different text fields. Text made only of blanks
    // or line breaks does not count as content.
    const struct {
        QString MailComposeState::*text;
        QString value;
        bool dirty;
    } cases[] = {{&MailComposeState::subject, "   ", false}, {&MailComposeState::subject, "a", true},
                 {&MailComposeState::body, "\n", false},  {&MailComposeState::body, "x", true},
                 {&MailComposeState::toInput, "k", true}, {&MailComposeState::ccInput, " ", false}};
    for (const auto& c : cases) {
        state().*c.text = c.value;
        EXPECT_EQ(state().isDirty(), c.dirty) << c.value.toStdString();
        // Emptied again so that the next case is judged on its own field; a leftover value would
        // make later clean cases fail.
        state().*c.text = QString();
    }
    // The text fields are empty by now, so the chip in cc is the only thing that can make the form
    // dirty.
    EXPECT_TRUE(state().addRecipient(state().ccRecipients, QStringLiteral(" Kim@Kesto.example ")));
    EXPECT_TRUE(state().isDirty());
    // Already in cc, any case: nothing added to to.
    EXPECT_TRUE(state().addRecipient(state().toRecipients, QStringLiteral("kim@kesto.EXAMPLE")));
    EXPECT_TRUE(state().toRecipients.isEmpty());
    // The newest form wins; the older one going leaves it current.
    auto* second = new MailComposeView(*container, std::nullopt, view->parentWidget());
    EXPECT_EQ(container->read(mailComposeRegistryProvider)->current, second->state());
    // A form that goes may clear the registry only if it is the current one; otherwise closing the
    // older form would hide the unsent content of the newer.
    delete view;
    EXPECT_EQ(container->read(mailComposeRegistryProvider)->current, second->state());
    delete second;
    EXPECT_EQ(container->read(mailComposeRegistryProvider)->current, nullptr);
}

TEST_F(MailComposeTest, ThePastedRecipientsAndTheCommit) {
    open();
    RecipientFieldView* to = view->toField();
    // The signal is emitted by hand because QLineEdit sends textEdited only for a user's edits,
    // not for setText.
    emit to->input()->textEdited(QStringLiteral("a@b.com, x b@c.org "));
    EXPECT_EQ(state().toRecipients, (QStringList{"a@b.com", "b@c.org"}));
    EXPECT_EQ(to->input()->text(), QStringLiteral("x"));
    EXPECT_EQ(to->error(), QStringLiteral("올바른 메일 주소가 아닙니다: x"));
    // A single committed entry gets the error without the address, unlike the paste above, and its
    // text is kept for correction.
    to->commit(QStringLiteral("x"));
    EXPECT_EQ(to->error(), QStringLiteral("올바른 메일 주소가 아닙니다"));
    EXPECT_EQ(to->input()->text(), QStringLiteral("x"));
    pump(20ms);  // the form follows its state in the next turn
    ASSERT_TRUE(view->findChild<QWidget*>(QStringLiteral("compose-chip-a@b.com")));
}

// The taken address sits in To while the typing happens in Cc, so both fields count when
// suggestions are left out.
TEST_F(MailComposeTest, SuggestionsLeaveOutTakenAddressesAfterAPause) {
    open();
    state().toRecipients << QStringLiteral("u002@kesto.example");
    // Ten people, one already taken, one without a mail address.
    QByteArray people = "[";
    // Every entry ends in a comma, which the two people added after the loop rely on to keep the
    // JSON valid. One of those has no address; the other is the taken one in upper case.
    for (int i = 0; i < 10; ++i) people += QStringLiteral(R"({"name":"김%1","email":"k%1@kesto.example"},)").arg(i).toUtf8();
    people += R"({"name":"김"},{"name":"민준","email":"U002@kesto.example"}])";
    // A fault with status 200 serves as a fixed answer here, not as a failure.
    server.injectFault(QStringLiteral("/api/users"), dev::Fault{.status = 200, .body = people});
    RecipientFieldView* cc = view->ccField();
    emit cc->input()->textEdited(QStringLiteral("u00"));
    // Shorter than the pause after typing, so no request may have gone out yet.
    pump(100ms);
    EXPECT_TRUE(requestsTo(QStringLiteral("/api/users")).empty());
    ASSERT_TRUE(waitFor([&] { return !cc->suggestions().empty(); }, 3000));
    // Twelve people minus the two left out makes ten, so eight is the limit of the list and not
    // the result of the filtering.
    EXPECT_EQ(cc->suggestions().size(), 8u);
    for (const auto& s : cc->suggestions()) EXPECT_NE(s.email.toLower(), QStringLiteral("u002@kesto.example"));
    EXPECT_EQ(requestsTo(QStringLiteral("/api/users")).at(0).query, QStringLiteral("q=u00"));
    // Choosing a suggestion goes through the same commit as typed text, and closes the list.
    cc->commit(cc->suggestions().front().email);
    EXPECT_EQ(state().ccRecipients.size(), 1);
    EXPECT_TRUE(cc->suggestions().empty());
}

// Goes from the number of files to the size of one file and then to the size of the whole mail;
// the list is emptied between the parts so that the limits do not mix.
TEST_F(MailComposeTest, AttachmentLimits) {
    std::vector<PickedFile> chosen;
    // Captures chosen by reference: the test refills that vector before each pick, and it has to
    // outlive the container's use of the function.
    PickFilesFunction pick = [&chosen](QWidget*) -> QCoro::Task<std::vector<PickedFile>> { co_return chosen; };
    open(std::nullopt, {pickFilesProvider.overrideWithValue(pick)});
    // Five more than allowed. The first 20 are kept and the rest dropped, so the pick is not
    // refused as a whole.
    for (int i = 0; i < 25; ++i) chosen.push_back(PickedFile{file(QStringLiteral("f%1.txt").arg(i), 10)});
    await(state().pickAttachments(view));
    EXPECT_EQ(state().attachments.size(), 20u);
    EXPECT_EQ(snack(), QStringLiteral("첨부 파일은 20개까지 보낼 수 있습니다"));
    while (!state().attachments.empty()) state().removeAttachment(state().attachments.front().get());
    // 25 * 1024 * 1024 = 26214400 bytes is accepted and one byte more is not. The third file was
    // never created; its snack is the one left showing at the end.
    chosen = {PickedFile{file("exact.bin", 26214400)}, PickedFile{file("over.bin", 26214401)}, PickedFile{dir.filePath("gone.bin")}};
    await(state().pickAttachments(view));
    ASSERT_EQ(state().attachments.size(), 1u);
    EXPECT_EQ(state().attachments[0]->name, QStringLiteral("exact.bin"));
    EXPECT_EQ(snack(), QStringLiteral("파일을 찾을 수 없습니다"));
    // The same file twice: two attachments, two uploads; the whole mail over 25 MiB asks.
    state().removeAttachment(state().attachments[0].get());
    // 20971520 bytes each, so both pass the limit for one file, but together they are 41943040 and
    // over the 26214400 for the mail.
    const QString twenty = file("twenty.bin", 20 * 1024 * 1024);
    chosen = {PickedFile{twenty}, PickedFile{twenty}};
    await(state().pickAttachments(view));
    ASSERT_EQ(state().attachments.size(), 2u);
    // Both uploads have to end first, since the ids are compared next. Had both failed, the two
    // empty ids would be equal and the comparison would fail too.
    ASSERT_TRUE(waitFor([&] { return !state().attachments[0]->uploading() && !state().attachments[1]->uploading(); }, 20000));
    EXPECT_NE(state().attachments[0]->fileId, state().attachments[1]->fileId);
    state().toRecipients << QStringLiteral("u002@kesto.example");
    // The send waits for an answer to the size question, so awaiting it here would never get to
    // the click.
    runDetached(state().send(view), QStringLiteral("test"));
    DialogFrame* dialog = nullptr;
    ASSERT_TRUE(waitFor([&] { return (dialog = window->findChild<DialogFrame*>(QStringLiteral("compose-size-dialog"))); }));
    dialog->findChild<QAbstractButton*>(QStringLiteral("compose-size-ok"))->click();
    pump(20ms);
    // Pressing the button only closes the question; the mail is not sent in spite of it.
    EXPECT_TRUE(requestsTo(QStringLiteral("/api/mail/send")).empty());
}

// Three uploads on one form: one that finishes, one removed on the way and one whose file changes.
// The first attachment stays in the list throughout, so the later ones sit at index 1.
TEST_F(MailComposeTest, ChunksProgressRemovalAndAShrinkingFile) {
    open();
    const QString path = file("big.bin", 20000000);
    std::vector<double> progress;
    // The subscription has to be held in a variable, as the listener lasts only as long as it
    // does.
    Subscription first = state().changes.listen([&] {
        if (!state().attachments.empty()) progress.push_back(state().attachments[0]->progress);
    });
    await(state().addAttachmentFiles(view, {PickedFile{path}}));
    ASSERT_TRUE(waitFor([&] { return state().attachments[0]->fileId.has_value(); }, 20000));
    std::vector<qsizetype> sizes;
    for (const auto& r : chunkRequests()) sizes.push_back(r.body.size());
    // Two full chunks of 8388608 bytes make 16777216, which leaves 3222784 of the 20000000 for the
    // last one.
    EXPECT_EQ(sizes, (std::vector<qsizetype>{8388608, 8388608, 3222784}));
    // Changes may be announced without any progress, so equal neighbours are merged. What remains
    // is one step for each of the three chunks.
    std::vector<double> steps;
    for (double p : progress)
        if (steps.empty() || steps.back() != p) steps.push_back(p);
    EXPECT_EQ(steps, (std::vector<double>{0, 1.0 / 3, 2.0 / 3, 1}));

    // Removed once its first chunk is through: nothing more goes, and no error shows.
    server.clearRequests();
    // Removes the attachment from inside the change notice itself. The size check comes first
    // because index 1 does not exist before the file is added or after it is removed.
    Subscription second = state().changes.listen([&] {
        if (state().attachments.size() == 2 && state().attachments[1]->progress > 0)
            state().removeAttachment(state().attachments[1].get());
    });
    await(state().addAttachmentFiles(view, {PickedFile{path}}));
    // A second owner: the attachment leaves the list on removal, and its flags could not be read
    // afterwards without this.
    std::shared_ptr<ComposeAttachment> held = state().attachments.back();
    ASSERT_TRUE(waitFor([&] { return held->removed; }, 20000));
    EXPECT_EQ(state().attachments.size(), 1u);
    // Gives a chunk that was wrongly still on its way time to show up before the requests are
    // counted.
    pump(1000ms);
    EXPECT_EQ(chunkRequests().size(), 1u);
    for (const auto& r : server.requests()) EXPECT_FALSE(r.path.endsWith(QStringLiteral("/complete"))) << r.path.toStdString();
    EXPECT_FALSE(held->error);
    EXPECT_FALSE(held->fileId);

    // A file that shrinks while it goes up.
    const QString shrinking = file("shrink.bin", 20000000);
    await(state().addAttachmentFiles(view, {PickedFile{shrinking}}));
    // Cut to 100 bytes right after it was attached at 20000000, so a read for the first chunk
    // comes up short.
    QFile(shrinking).resize(100);
    ASSERT_TRUE(waitFor([&] { return !state().attachments.back()->uploading(); }, 20000));
    EXPECT_EQ(state().attachments.back()->error, QStringLiteral("파일을 읽을 수 없습니다"));
    // A recipient is needed to get past the earlier check; otherwise the snack would ask for one
    // instead of naming the failed attachment.
    state().toRecipients << QStringLiteral("u002@kesto.example");
    send();
    EXPECT_EQ(snack(), QStringLiteral("올리지 못한 첨부를 지운 뒤 보내 주세요"));
}

// Runs the mail calls against one mailbox whose state carries over from step to step, so the
// account is disconnected last: after that the folder call fails.
TEST_F(MailComposeTest, CallsHoldersAndTheDevServersMailboxes) {
    open();
    MailApi mail(api());
    server.clearRequests();
    const MailListPage first = await(mail.messages(MailFolderKind::inbox, 1, QString()));
    EXPECT_EQ(first.items.size(), 20u);
    EXPECT_TRUE(first.hasMore);
    // At 20 a page, 45 mails fill pages 1 and 2 and leave five on page 3, so nothing follows it.
    EXPECT_FALSE(await(mail.messages(MailFolderKind::inbox, 3, QString())).hasMore);  // 45 mails
    await(mail.messages(MailFolderKind::sent, 1, QStringLiteral("보낸 메일 2")));
    const auto lists = requestsTo(QStringLiteral("/api/mail/messages"));
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_EQ(lists[0].query, QStringLiteral("folder=inbox&page=1"));
    EXPECT_TRUE(lists[2].query.startsWith(QStringLiteral("folder=sent&page=1&q=")));
    // A flag, a move to the trash and the browser-only link, which asks nothing.
    const std::int64_t uid = first.items.front().uid;
    await(mail.setFlags(MailFolderKind::inbox, uid, std::nullopt, true));
    // The flag passed as nullopt has no key at all in the body, so it is left as it was on the
    // server; a null or false would be a different request.
    EXPECT_EQ(bodyOf(requestsTo(mailMessagePath(MailFolderKind::inbox, uid)).back()), (QJsonObject{{"flagged", true}}));
    EXPECT_TRUE(await(mail.message(MailFolderKind::inbox, uid)).summary.flagged);
    await(mail.moveToTrash(MailFolderKind::inbox, uid));
    EXPECT_EQ(server.mail().folder("u001", "trash").back().uid, uid);
    EXPECT_THROW(await(mail.attachmentLink(MailFolderKind::inbox, uid, MailAttachment{})), UnsupportedOperationError);
    EXPECT_TRUE(requestsTo(QStringLiteral("/api/mail/attachments/link")).empty());
    // The folders feed the rail's inbox count.
    std::unique_ptr<Subscription> keep;
    // The subscription kept here holds the provider alive while the count is read below.
    const auto& folders = settled(mailFoldersProvider, keep);
    ASSERT_TRUE(folders.hasValue());
    std::int64_t unseen = 0;
    // Counted from the server's own data after the move to the trash, so the expected number
    // already lacks that mail if it was unseen.
    for (const auto& m : server.mail().folder("u001", "inbox")) unseen += m.seen ? 0 : 1;
    EXPECT_TRUE(waitFor([&] { return counts().mail == unseen; }));
    // A wrong password is the mail server's 400, never the token's 401; unlinking asks for the account.
    try {
        await(mail.linkAccount(QStringLiteral("u001@kesto.example"), QStringLiteral("wrong")));
        // Reached only if the call did not throw, which would otherwise let the test pass
        // unnoticed.
        ADD_FAILURE();
    } catch (const ApiError& e) {
        EXPECT_EQ(e.status(), 400);
        // current_exception gives the caught error only inside the handler, so this check cannot
        // move out of it.
        EXPECT_TRUE(isMailAuthError(std::current_exception()));
    }
    EXPECT_EQ(await(mail.linkAccount(QStringLiteral("me@kesto.example"), dev::DevMailData::kPassword)).address,
              QStringLiteral("me@kesto.example"));
    await(mail.disconnectAccount());
    // Asking for the account still works without one and gives an empty address; it is the folder
    // call that throws.
    EXPECT_FALSE(await(mail.account()).address);
    try {
        await(mail.folders());
        ADD_FAILURE();
    } catch (const ApiError& e) {
        EXPECT_EQ(e.code(), QStringLiteral("mail_account_required"));
    }
}

}  // namespace
}  // namespace kesto::test
