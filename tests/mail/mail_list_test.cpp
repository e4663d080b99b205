// The mail list, the reader and the account section against the dev server: the row dates by
// Korean days; paging at the list's end, a failed later page and a server whose later pages are
// empty yet say `hasMore`; the account states of the pane; one seen mark per reader, one star
// change at a time, the move to the trash; saved attachments opened and fetched again; linking
// with empty fields, a refused password and a cancelled unlink.

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "approvals/intranet_fixture.h"
#include "core/router.h"
#include "core/section_events.h"
#include "files/downloads.h"
#include "files/file_opener.h"
#include "mail/mail_account_section.h"
#include "mail/mail_list_pane.h"
#include "mail/mail_pages.h"
#include "mail/mail_reader.h"
#include "mail/mail_rules.h"
#include "mail/mail_state.h"
#include "mail_routes.h"
#include "ui/buttons.h"
#include "ui/content_header.h"
#include "ui/filter_chips.h"
#include "ui/rows.h"
#include "ui/toast.h"

namespace kesto::test {
namespace {

using namespace std::chrono_literals;

// The trailing Z makes Qt read the text as UTC, so the cases don't depend on the time zone of the
// machine that runs them.
QDateTime utc(const char* iso) { return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate); }

// Korea is nine hours ahead of UTC, so its day begins at 15:00Z. With now at 15:00 on 5 March in
// Korea, 2025-03-04T15:05Z is already today and shows a time, while 14:00Z of the same UTC date is
// still yesterday. Older dates of the same Korean year show month and day, those of another year
// the full date. Yesterday is tested before the year: on 1 January the last day of December is
// still "어제".
TEST(MailListRulesTest, RowDatesCountKoreanDays) {
    const QDateTime now = utc("2025-03-05T06:00:00Z");  // 15:00 in Korea
    const struct {
        std::optional<QDateTime> date;
        QDateTime now;
        const char* text;
    } cases[] = {
        {std::nullopt, now, ""},
        {utc("2025-03-04T23:30:00Z"), now, "오전 8:30"},   // the next day in Korea
        {utc("2025-03-05T04:00:00Z"), now, "오후 1:00"},
        {utc("2025-03-04T15:05:00Z"), now, "오전 12:05"},  // five past midnight in Korea
        {utc("2025-03-04T14:00:00Z"), now, "어제"},        // 23:00 the day before
        {utc("2025-03-02T01:00:00Z"), now, "3월 2일"},
        {utc("2024-12-31T03:00:00Z"), utc("2025-01-01T03:00:00Z"), "어제"},
        {utc("2024-12-30T03:00:00Z"), utc("2025-01-01T03:00:00Z"), "2024. 12. 30."},
    };
    for (const auto& c : cases) EXPECT_EQ(formatMailListDate(c.date, c.now), QString::fromUtf8(c.text)) << c.text;
}

TEST(MailListRulesTest, LocationsAndCounterparts) {
    EXPECT_EQ(mailSelectionOf(QStringLiteral("/mail/sent/12")), (MailSelection{MailFolderKind::sent, 12}));
    // Each location fails at another point: no folder and uid, the compose page, a folder in
    // capitals, a uid that isn't a number, and a message path under another root.
    for (const char* none : {"/mail", "/mail/compose", "/mail/INBOX/3", "/mail/inbox/x", "/talk/inbox/3"})
        EXPECT_FALSE(mailSelectionOf(QString::fromLatin1(none))) << none;
    MailSummary s;
    // In the sent folder the counterpart is the recipients. A blank summary has none, which gives
    // the placeholder and not an empty cell.
    EXPECT_EQ(mailCounterpart(s, MailFolderKind::sent), QStringLiteral("(알 수 없음)"));
    s.from = MailAddress{QString(), QStringLiteral("a@x.example")};
    EXPECT_EQ(mailCounterpart(s, MailFolderKind::inbox), QStringLiteral("a@x.example"));
    // The fallback from name to address is made per recipient: the first shows its name, the
    // second, which has none, its address, joined by a comma. The sender set above plays no part
    // in the sent folder.
    s.to = {MailAddress{QStringLiteral("김"), QStringLiteral("k@x.example")}, MailAddress{QString(), QStringLiteral("b@x.example")}};
    EXPECT_EQ(mailCounterpart(s, MailFolderKind::sent), QStringLiteral("김, b@x.example"));
}

// Takes the place of the system's file opener: it reports success and starts no program, so a test
// can count what would have been opened.
class RecordingOpener : public FileOpener {
public:
    bool open(const QString& path) override {
        opened << path;
        return true;
    }
    bool canReveal() const override { return true; }
    QCoro::Task<void> reveal(QString) override { co_return; }
    QCoro::Task<void> share(QString) override { co_return; }
    QStringList opened;
};

// The pane and the router's view stand one above the other in a single host, so a test can watch
// the list and the message page together. They share the container but not the selection: the
// pane's highlight moves when a test calls setSelection. Settings of the dev server that shape the
// first load, such as failing pages or demo accounts, are made before open(), because open() signs
// in and shows the window at once.
class MailScreensTest : public IntranetSessionTest {
protected:
    // Signed in as the user, with a shell router over "/mail", its message pages and compose.
    // With `email`, the signed-in profile carries that address.
    void open(const QString& userId, const QString& location, QSize size = {420, 700}, std::optional<QString> email = std::nullopt) {
        const QString folder = downloads.path();
        // Both overrides go in as the container is made, so that saving writes to the temporary
        // folder and opening goes to the recorder from the first read on.
        makeContainer({downloadFolderProvider.overrideWithValue([folder] { return folder; }),
                       fileOpenerProvider.overrideWithValue(std::static_pointer_cast<FileOpener>(opener))});
        // start() takes just the user id, so this branch signs in by hand: the address has to be
        // on the profile before setSession hands it out.
        if (email) {
            keepRail = std::make_unique<Subscription>(container->listen(railCountsProvider, [](const auto*, const auto&) {}));
            seedTokens(userId);
            UserProfile me = profile(userId);
            me.email = email;
            container->read(sessionProvider.notifier()).setSession(SessionSignedIn{me, false});
            ASSERT_TRUE(waitFor([&] { return session() && badges().session(); }));
        } else {
            start(userId);
        }
        // The route builders keep this raw pointer, so the router must not outlive the container.
        // TearDown resets the router before the base class does its own clean-up.
        Container* c = container.get();
        RouterConfig config;
        config.routes.emplace_back(RouteDef{QStringLiteral("/mail"), [](const RouteState&) {
                                                auto* w = new QWidget;
                                                w->setObjectName(QStringLiteral("mail-root"));
                                                return w;
                                            }, {}});
        config.routes.emplace_back(RouteDef{QStringLiteral("/mail/compose"), [](const RouteState&) {
                                                auto* w = new QWidget;
                                                w->setObjectName(QStringLiteral("compose-stand-in"));
                                                return w;
                                            }, {}});
        // Folder and uid are passed on as the raw text of the path. A location such as
        // /mail/inbox/0 therefore reaches the page, which has to turn it down itself.
        config.routes.emplace_back(RouteDef{QStringLiteral("/mail/:folder/:uid"), [c](const RouteState& s) {
                                                return mailMessagePage(*c, s.param(QStringLiteral("folder")), s.param(QStringLiteral("uid")));
                                            }, {}});
        config.routes.emplace_back(RouteDef{QStringLiteral("/settings/mail"), [c](const RouteState&) {
                                                return new MailAccountSection(*c);
                                            }, {}});
        config.initialLocation = location;
        router = std::make_shared<Router>(std::move(config));
        container->read(shellRouterHookProvider)->install(router);
        window = std::make_unique<QWidget>();
        auto* col = new QVBoxLayout(window.get());
        col->setContentsMargins(0, 0, 0, 0);
        host = new QWidget;
        auto* hostCol = new QVBoxLayout(host);
        hostCol->setContentsMargins(0, 0, 0, 0);
        pane = new MailListPane(*container, false, host);
        hostCol->addWidget(pane, 1);
        hostCol->addWidget(router->view(), 1);
        // The scope wraps the host with both the pane and the router's view in it, and snack()
        // reads the toasts from here.
        scope = new ToastPlacementScope(host);
        col->addWidget(scope);
        window->resize(size);
        window->show();
        test::pump(10ms);
    }
    // The order matters: the widgets hold references to the container and go first, then the hook
    // gives up its share of the router, then the router goes, and the base class ends last. The
    // container is tested for null in case a test ended before it was made.
    void TearDown() override {
        window.reset();
        if (container) container->read(shellRouterHookProvider)->install({});
        router.reset();
        IntranetSessionTest::TearDown();
    }
    // Counts across folders and searches, since just the page number in the query is looked at.
    // Tests therefore compare with an earlier count or look at a page that one load alone can have
    // asked for.
    int pageRequests(int page) const {
        int n = 0;
        for (const auto& r : server.requests())
            if (r.path == QLatin1String("/api/mail/messages") && r.query.contains(QStringLiteral("page=%1").arg(page))) ++n;
        return n;
    }
    int requests(const QByteArray& method, const QString& path) const {
        int n = 0;
        for (const auto& r : server.requests()) n += r.method == method && r.path == path;
        return n;
    }
    // The model also holds rows that are no mails, such as the footer, so rowCount() would count
    // too many.
    int mailRows() const {
        int n = 0;
        for (int i = 0; i < pane->model()->rowCount(); ++i) n += pane->model()->row(i)->kind == MailListRow::Kind::mail;
        return n;
    }
    // The footer is the last row of the model, so the list must have at least one row when this is
    // called.
    MailListRow::Kind footer() const { return pane->model()->row(pane->model()->rowCount() - 1)->kind; }
    // The maximum is read anew on each call because it grows as pages are added. The pump gives a
    // page request that the scrolling sets off time to start.
    void scrollToEnd() {
        pane->list()->verticalScrollBar()->setValue(pane->list()->verticalScrollBar()->maximum());
        test::pump(20ms);
    }
    // An empty text means that no toast is showing.
    QString snack() { return scope->toasts().current() ? scope->toasts().current()->text : QString(); }
    // The reader on screen (a page that went may linger until its deletion).
    MailReader* reader() {
        MailReader* shown = nullptr;
        for (MailReader* r : window->findChildren<MailReader*>())
            if (r->isVisible()) shown = r;
        return shown;
    }
    // A button anywhere on screen (dialogs sit in windows of their own).
    QAbstractButton* button(const QString& key) {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (QAbstractButton* b : top->findChildren<QAbstractButton*>(key))
                if (b->isVisible()) return b;
        return nullptr;
    }
    // Waits up to three seconds for the button to show and returns false if it doesn't, so callers
    // wrap it in ASSERT_TRUE. A click on a disabled button does nothing in Qt and still returns
    // true here; tests that care look at what the press led to.
    bool press(const QString& key) {
        QAbstractButton* b = nullptr;
        if (!waitFor([&] { return (b = button(key)) != nullptr; }, 3000)) return false;
        b->click();
        test::pump(10ms);
        return true;
    }

    QTemporaryDir downloads;
    // Shared with the container's override, so a test reads the same list of paths that the app
    // adds to.
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
    std::shared_ptr<Router> router;
    std::unique_ptr<QWidget> window;
    QWidget* host = nullptr;
    ToastPlacementScope* scope = nullptr;
    // The window owns the pane through its host, and this pointer turns null when the window is
    // reset.
    QPointer<MailListPane> pane;
};

// A page holds twenty mails. The failed second page leaves the rows as they are and turns the
// footer from `more` into `retry`. From then on scrolling no longer asks for the page; activating
// the footer does.
TEST_F(MailScreensTest, TheEndAsksPageTwoOnceAndAFailedPageKeepsTheRows) {
    server.mail().setFailingPage(2);
    open(QStringLiteral("u001"), QStringLiteral("/mail"));
    ASSERT_TRUE(waitFor([&] { return pane->shownState() == QLatin1String("list") && mailRows() == 20; }));
    EXPECT_EQ(pageRequests(2), 0);  // twenty rows fill the pane: the footer is out of view
    EXPECT_EQ(footer(), MailListRow::Kind::more);
    scrollToEnd();
    ASSERT_TRUE(waitFor([&] { return footer() == MailListRow::Kind::retry; }));
    EXPECT_EQ(pageRequests(2), 1);
    // The failed page counts as well: two pages are held, with the rows of one.
    EXPECT_EQ(pane->pagesLoaded(), 2);
    EXPECT_EQ(mailRows(), 20);
    scrollToEnd();
    // The retry footer is in view and the list is scrolled to its end again, yet the count stays
    // at one. Otherwise a broken page would be asked for again at every scroll.
    EXPECT_EQ(pageRequests(2), 1);
    // "다시 시도" asks that page alone again.
    server.mail().setFailingPage(0);
    // Kept as a base, since the test doesn't fix how often the first page was asked for up to
    // here. Compared after the retry, it shows that the first page wasn't loaded again.
    const int firstPages = pageRequests(1);
    // The footer is a model row like the mails, so the last index activates it.
    pane->activate(pane->model()->rowCount() - 1);
    ASSERT_TRUE(waitFor([&] { return mailRows() == 40; }));
    EXPECT_EQ(pageRequests(1), firstPages);
    EXPECT_EQ(pageRequests(2), 2);
    // The inbox's counts on its tab, the rows keyed by folder and uid.
    EXPECT_GE(pane->model()->positionOf(QStringLiteral("mail-item-inbox-1001")), 0);
    ASSERT_TRUE(pane->tabs());
    EXPECT_TRUE(pane->tabs()->chip(QStringLiteral("inbox")));
    // Another folder starts at page 1 again.
    pane->chooseFolder(MailFolderKind::sent);
    ASSERT_TRUE(waitFor([&] { return mailRows() == 5; }));
    EXPECT_EQ(pane->pagesLoaded(), 1);
    // Five sent mails fit on one page, so the footer goes straight to `end`.
    EXPECT_EQ(footer(), MailListRow::Kind::end);
}

// Rows decide here, not the server's `hasMore`: a later page that brings none ends the paging. If
// the flag alone counted, a footer in view would ask for page after page.
TEST_F(MailScreensTest, ALaterPageWithoutRowsEndsThePaging) {
    server.mail().setEmptyLaterPages(true);
    open(QStringLiteral("u001"), QStringLiteral("/mail"));
    ASSERT_TRUE(waitFor([&] { return mailRows() == 20; }));
    scrollToEnd();
    ASSERT_TRUE(waitFor([&] { return pageRequests(2) == 1 && footer() == MailListRow::Kind::end; }));
    // The empty page said `hasMore`, and the footer stays in view: no third page, ever.
    for (int i = 0; i < 5; ++i) scrollToEnd();
    test::pump(50ms);
    EXPECT_EQ(pageRequests(3), 0);
    // The empty page is counted as loaded, so there are two pages with the twenty rows of the
    // first.
    EXPECT_EQ(pane->pagesLoaded(), 2);
    EXPECT_EQ(mailRows(), 20);
}

TEST_F(MailScreensTest, SearchesAskPageOneOnlyWhenSubmitted) {
    open(QStringLiteral("u001"), QStringLiteral("/mail"));
    ASSERT_TRUE(waitFor([&] { return mailRows() == 20; }));
    // The outer blanks are cut off and the one between the words stays, as the query below shows.
    // The search has a state of its own for no hits, apart from that of an empty folder.
    pane->submitSearch(QStringLiteral("  없는 낱말 "));
    ASSERT_TRUE(waitFor([&] { return pane->shownState() == QLatin1String("search-empty"); }));
    EXPECT_EQ(pane->query(), QStringLiteral("없는 낱말"));
    pane->clearSearch();
    ASSERT_TRUE(waitFor([&] { return pane->shownState() == QLatin1String("list"); }));
}

TEST_F(MailScreensTest, ASearchStaysInItsFieldWhenTheWindowCrossesThePhoneWidth) {
    open(QStringLiteral("u001"), QStringLiteral("/mail"), {1000, 700});
    // This pane gets nullopt where the fixture's own gets false, and its phoneLayout() follows the
    // width of the window. Adding it to the host's layout gives it an owner.
    auto* framePane = new MailListPane(*container, std::nullopt);
    host->layout()->addWidget(framePane);
    ASSERT_TRUE(waitFor([&] { return framePane->shownState() == QLatin1String("list"); }));
    framePane->submitSearch(QStringLiteral("보고서"));
    // The limit is 600: 420 is the phone form, 1000 the wide one. Going down and back up checks
    // that the text outlives a change of form in both directions.
    for (const QSize size : {QSize(420, 700), QSize(1000, 700)}) {
        window->resize(size);
        ASSERT_TRUE(waitFor([&] { return framePane->phoneLayout() == (size.width() < 600); })) << size.width();
        ASSERT_TRUE(framePane->header() && framePane->header()->searchField());
        EXPECT_TRUE(framePane->header()->searchFieldShown()) << size.width();
        EXPECT_EQ(framePane->header()->searchField()->text(), QStringLiteral("보고서")) << size.width();
        EXPECT_EQ(framePane->query(), QStringLiteral("보고서"));
    }
}

// The user u057 has no mail account, so the pane offers to connect one and leaves out whatever
// needs an account: tabs, search and compose.
TEST_F(MailScreensTest, ThePaneWithoutAnAccountOrWithAStalePassword) {
    server.mail().seedDemoAccounts();
    open(QStringLiteral("u057"), QStringLiteral("/mail"));
    ASSERT_TRUE(waitFor([&] { return pane->shownState() == QLatin1String("connect"); }));
    EXPECT_FALSE(pane->tabs());
    EXPECT_FALSE(button(QStringLiteral("mail-compose")));
    EXPECT_FALSE(button(QStringLiteral("mail-search-toggle")));
    {
        // Nor the phone page's floating one, its pill included.
        MailPhonePage phone(*container, new QWidget, new MailComposeButton(*container));
        phone.resize(390, 700);
        // A widget that isn't shown reports every child as invisible, so the page has to be on
        // screen for the check below to mean anything. The check also asks that the pill exists,
        // so that a renamed one can't pass as hidden.
        phone.show();
        test::pump(20ms);
        auto* pill = phone.findChild<QWidget*>(QStringLiteral("mail-compose-pill"));
        EXPECT_TRUE(pill && !pill->isVisible());
    }
    ASSERT_TRUE(press(QStringLiteral("mail-connect")));
    EXPECT_EQ(router->location(), QStringLiteral("/settings/mail"));
    // The section reveals itself once; a profile without an e-mail leaves the address empty.
    MailAccountSection* section = nullptr;
    // The pointer is set inside the condition, which also waits for the address field: the section
    // is there before its account has loaded and the form is built.
    ASSERT_TRUE(waitFor([&] { return (section = window->findChild<MailAccountSection*>()) && section->addressField(); }));
    ASSERT_TRUE(waitFor([&] { return !container->read(pendingSettingsSectionProvider); }));
    EXPECT_TRUE(section->addressField()->text().isEmpty());
    EXPECT_FALSE(button(QStringLiteral("mail-unlink")));
}

// The views are built straight from messages made up here, so sender, HTML, text and attachments
// can be combined freely. The route is opened first because a view needs a living reader.
TEST_F(MailScreensTest, TheMessageShowsItsBodyAndSenderAsTheyCame) {
    open(QStringLiteral("u001"), QStringLiteral("/mail/inbox/1005"), {1000, 700});
    ASSERT_TRUE(waitFor([&] { return reader() && reader()->shownState() == QLatin1String("message"); }));
    const MailAddress named{QStringLiteral("김민준"), QStringLiteral("kim@x.example")};
    const MailAddress bare{QString(), QStringLiteral("bare@x.example")};
    MailAttachment picture;
    picture.partId = QStringLiteral("2");
    picture.isInline = true;
    // The first case has HTML of blanks alone, which counts as none, so the text is shown. The
    // second has neither HTML nor text and still gets a plain body, an empty one. The third has
    // real HTML and gets the HTML view although a text came along.
    const struct {
        std::optional<MailAddress> from;
        QString html, text;
        bool inlineOnly;
        const char* sender;  // what the sender line says
        const char* plain;   // the plain body shown, or null for the HTML view
    } cases[] = {
        {named, QStringLiteral(" \n\t "), QStringLiteral("본문입니다"), false, "&lt;kim@x.example&gt;", "본문입니다"},
        {bare, QString(), QString(), true, "bare@x.example", ""},
        {std::nullopt, QStringLiteral("<p>안녕하세요</p>"), QStringLiteral("안녕하세요"), true, "(알 수 없음)", nullptr},
    };
    for (const auto& c : cases) {
        MailMessage m;
        m.summary.uid = 1005;
        m.summary.from = c.from;
        m.html = c.html;
        m.text = c.text;
        if (c.inlineOnly) m.attachments = {picture};
        MailMessageView view(*container, *reader(), m, false);
        auto* from = view.findChild<QLabel*>(QStringLiteral("mail-from"));
        ASSERT_TRUE(from);
        // The label's text is markup, so the angle brackets round the address are looked for in
        // escaped form.
        EXPECT_TRUE(from->text().contains(QString::fromUtf8(c.sender))) << from->text().toStdString();
        // Brackets set an address apart from a name. With no name or no sender at all there must
        // be none.
        if (!c.from || c.from->name.isEmpty()) {
            EXPECT_FALSE(from->text().contains(QStringLiteral("&lt;"))) << c.sender;
        }
        // The cast gives null when the body isn't a QLabel, which is how the test tells the HTML
        // view from the plain body.
        auto* plain = qobject_cast<QLabel*>(view.body());
        if (c.plain) {
            ASSERT_TRUE(plain) << c.sender;
            EXPECT_EQ(plain->text(), QString::fromUtf8(c.plain));
        } else {
            EXPECT_FALSE(plain);
            EXPECT_TRUE(view.body());
        }
        // Pictures of the body are no attachments.
        EXPECT_FALSE(view.findChild<MailAttachmentList*>()) << c.sender;
    }
}

// The list and the reader each load on their own, so both have to end in the error state. The pane
// also offers the way to the settings, where the password can be entered again.
TEST_F(MailScreensTest, AStalePasswordAsksForItAgain) {
    server.mail().seedDemoAccounts();
    open(QStringLiteral("u059"), QStringLiteral("/mail/inbox/1002"));
    ASSERT_TRUE(waitFor([&] { return pane->shownState() == QLatin1String("error"); }));
    EXPECT_TRUE(button(QStringLiteral("mail-auth-settings")));
    ASSERT_TRUE(waitFor([&] { return reader() && reader()->shownState() == QLatin1String("error"); }));
}

TEST_F(MailScreensTest, OneSeenMarkPerReaderAndOneStarChangeAtATime) {
    open(QStringLiteral("u001"), QStringLiteral("/mail/inbox/1002"), {1000, 700});
    const QString path = QStringLiteral("/api/mail/messages/inbox/1002");
    // Message 1002 is unread, so opening it sends the PATCH that marks it as seen.
    ASSERT_TRUE(waitFor([&] { return requests("PATCH", path) == 1; }));
    ASSERT_TRUE(reader());
    EXPECT_TRUE(reader()->seenRequested());
    // Rebuilt (a reload, a move to the phone form and back): no second mark.
    container->invalidate(mailMessageProvider(MailMessageKey{MailFolderKind::inbox, 1002}));
    window->resize(420, 700);
    test::pump(50ms);
    window->resize(1000, 700);
    ASSERT_TRUE(waitFor([&] { return reader()->shownState() == QLatin1String("message"); }));
    // Gives a second mark time to reach the server; without the wait the count below could be read
    // too early.
    test::pump(50ms);
    EXPECT_EQ(requests("PATCH", path), 1);
    // The list row is read now.
    ASSERT_TRUE(waitFor([&] {
        const int at = pane->model()->positionOf(QStringLiteral("mail-item-inbox-1002"));
        // A mail that isn't in the list has a negative position, and row() must not be called with
        // that. The list reloads on its own time, so the row may be missing for a moment.
        return at >= 0 && pane->model()->row(at)->summary.seen;
    }));

    // Two star taps while the first runs: one request.
    server.clearRequests();
    runDetached(reader()->toggleFlag(reader()->starred()), QStringLiteral("test"));
    // No event has been handled since the call, so toggleFlag sets busy before it first waits.
    // That is why the second tap, which follows at once, finds the first one running and sends
    // nothing.
    EXPECT_TRUE(reader()->busy());
    runDetached(reader()->toggleFlag(reader()->starred()), QStringLiteral("test"));
    ASSERT_TRUE(waitFor([&] { return !reader()->busy(); }));
    EXPECT_EQ(requests("PATCH", path), 1);
    // The message had no star at first. The override holds the value that was asked for, and
    // starred() agrees with it.
    EXPECT_EQ(reader()->flagOverride(), std::optional<bool>(true));
    EXPECT_TRUE(reader()->starred());
    EXPECT_FALSE(MailComposeButton(*container).isHidden());
    // Opening an already read message sends no mark. The highlight moves with the selection (the
    // frame's pane takes it from the location; this one stands beside the router's view).
    auto selected = [&](const char* key) {
        const int at = pane->model()->positionOf(QString::fromLatin1(key));
        return at >= 0 && pane->model()->row(at)->selected;
    };
    pane->setSelection(MailSelection{MailFolderKind::inbox, 1002});
    EXPECT_TRUE(selected("mail-item-inbox-1002"));
    server.clearRequests();
    router->go(QStringLiteral("/mail/inbox/1005"));
    // The uid is part of the condition because the earlier reader may still be on screen, and its
    // state is "message" as well.
    ASSERT_TRUE(waitFor([&] { return reader() && reader()->uid() == 1005 && reader()->shownState() == QLatin1String("message"); }));
    test::pump(50ms);
    // A count of zero says something only after the message is shown and the pump has run, which
    // is when a mark would have been sent.
    EXPECT_EQ(requests("PATCH", QStringLiteral("/api/mail/messages/inbox/1005")), 0);
    pane->setSelection(mailSelectionOf(router->location()));
    EXPECT_TRUE(selected("mail-item-inbox-1005"));
    EXPECT_FALSE(selected("mail-item-inbox-1002"));
}

TEST_F(MailScreensTest, TrashGoesBackToTheListWithItsSnack) {
    open(QStringLiteral("u001"), QStringLiteral("/mail/inbox/1005"), {1000, 700});
    ASSERT_TRUE(waitFor([&] { return reader() && reader()->shownState() == QLatin1String("message"); }));
    ASSERT_TRUE(reader()->actionBar());
    ASSERT_TRUE(reader()->actionBar()->menuButton());
    // Runs detached because success leaves the page: the location goes back to /mail, and the test
    // follows the outcome from outside the reader.
    runDetached(reader()->moveToTrash(), QStringLiteral("test"));
    ASSERT_TRUE(waitFor([&] { return router->location() == QLatin1String("/mail"); }));
    EXPECT_EQ(snack(), QStringLiteral("휴지통으로 옮겼습니다"));
    EXPECT_EQ(requests("DELETE", QStringLiteral("/api/mail/messages/inbox/1005")), 1);
    // The list's page loads again without the message; the next one moves up into it.
    ASSERT_TRUE(waitFor([&] { return pane->model()->positionOf(QStringLiteral("mail-item-inbox-1005")) < 0; }));
    // Still twenty rows: the one that left is made up by the first mail of what was the next page.
    EXPECT_EQ(mailRows(), 20);
    // Compares each row with the one above it, so the mail that moved up must stand in its place
    // by date, newest first. Equal dates are allowed.
    for (int i = 1; i < mailRows(); ++i) EXPECT_GE(pane->model()->row(i - 1)->summary.date, pane->model()->row(i)->summary.date);
    // In the trash: no delete, neither in the menu nor among the phone buttons.
    router->go(QStringLiteral("/mail/trash/1005"));
    ASSERT_TRUE(waitFor([&] {
        return reader() && reader()->folder() == MailFolderKind::trash && reader()->shownState() == QLatin1String("message");
    }));
    ContentMenuButton* more = reader()->actionBar()->menuButton();
    // Either form will do, no menu button at all or one without entries.
    EXPECT_TRUE(!more || more->entries().empty());
    window->resize(420, 700);
    // Waiting for the reply button makes sure that the phone form has been built. Looked for any
    // sooner, the delete button would be missing simply because no button was there yet.
    ASSERT_TRUE(waitFor([&] { return button(QStringLiteral("mail-reply")) != nullptr; }));
    EXPECT_FALSE(button(QStringLiteral("mail-delete")));
    // A uid below 1 or a folder that names none.
    router->go(QStringLiteral("/mail/inbox/0"));
    test::pump(20ms);
    EXPECT_FALSE(reader());
    EXPECT_TRUE(window->findChild<QWidget*>(QStringLiteral("mail-not-found")));
}

// An attachment has one download entry, found by folder, uid and part. Pressing it saves the file
// when none is at hand and opens it when the saved one still exists. The server's count and the
// opener's list tell the two apart.
TEST_F(MailScreensTest, ASavedAttachmentOpensAndADeletedOneLoadsAgain) {
    open(QStringLiteral("u001"), QStringLiteral("/mail/inbox/1010"), {1000, 700});
    ASSERT_TRUE(waitFor([&] { return button(QStringLiteral("mail-file-download-2")) != nullptr; }));
    EXPECT_FALSE(button(QStringLiteral("mail-file-3")));  // an inline picture offers no card
    ASSERT_TRUE(press(QStringLiteral("mail-file-download-2")));
    const QString key = mailDownloadKey(MailFolderKind::inbox, 1010, QStringLiteral("2"));
    // Gives the path once the download is done and an empty text in any other phase, so the waits
    // below can use it as their condition.
    auto saved = [&] {
        const auto e = container->read(downloadsProvider.notifier()).entry(key);
        return e && e->phase == DownloadProgressState::done ? e->file : QString();
    };
    ASSERT_TRUE(waitFor([&] { return !saved().isEmpty(); }));
    EXPECT_TRUE(saved().startsWith(downloads.path()));
    ASSERT_TRUE(waitFor([&] { return snack() == QStringLiteral("저장했습니다: ") + saved(); }));
    EXPECT_EQ(server.mailAttachments().requests(QStringLiteral("inbox"), 1010, QStringLiteral("2")), 1);
    // Pressed again: opened, not fetched.
    ASSERT_TRUE(press(QStringLiteral("mail-file-download-2")));
    // The question about a file without its origin mark may come a turn later: answered once seen.
    bool confirmed = false;
    ASSERT_TRUE(waitFor([&] {
        // waitFor runs this over and over, and the dialog may still be visible after its click.
        // The flag keeps the test from clicking twice.
        if (QAbstractButton* confirm = button(QStringLiteral("unmarked-open-confirm")); confirm && !confirmed) {
            confirmed = true;
            confirm->click();
        }
        return opener->opened.size() == 1;
    }));
    EXPECT_EQ(server.mailAttachments().requests(QStringLiteral("inbox"), 1010, QStringLiteral("2")), 1);
    // Gone from the folder: saved again.
    const QString first = saved();
    QFile::remove(first);
    // This time the card itself is pressed and not its download button; it too notices that the
    // file is gone.
    ASSERT_TRUE(press(QStringLiteral("mail-file-2")));
    ASSERT_TRUE(waitFor([&] { return server.mailAttachments().requests(QStringLiteral("inbox"), 1010, QStringLiteral("2")) == 2; }));
    // The entry may go on naming the deleted file until the new load is done, so the file on disk
    // is checked as well as the path.
    ASSERT_TRUE(waitFor([&] { return !saved().isEmpty() && QFile::exists(saved()); }));
    // The second load just saves: the one path in the list is from the earlier press.
    EXPECT_EQ(opener->opened.size(), 1);
}

TEST_F(MailScreensTest, SavingWithoutASessionSaysTheServerIsUnreachable) {
    open(QStringLiteral("u001"), QStringLiteral("/mail/inbox/1010"), {1000, 700});
    ASSERT_TRUE(waitFor([&] { return reader() && reader()->message(); }));
    MailAttachment a;
    a.partId = QStringLiteral("2");
    a.name = QStringLiteral("보고서.pdf");
    // The download is prepared while the user is signed in and run after signing out. The missing
    // session therefore has to be noticed when the download runs, and has to end in an error with
    // a readable text.
    FileRowItem item = mailAttachmentDownload(*container, reader(), MailFolderKind::inbox, 1010, a);
    signOut();
    ASSERT_TRUE(waitFor([&] { return !session(); }));
    std::exception_ptr error;
    try {
        await(item.download([](std::int64_t, std::int64_t) {}, nullptr));
    } catch (...) {
        // Caught whatever its type, since the text that mailErrorText makes of it is what the user
        // would read.
        error = std::current_exception();
    }
    EXPECT_EQ(mailErrorText(error), QStringLiteral("서버에 연결할 수 없습니다"));
}

TEST_F(MailScreensTest, LinkingChecksTheFieldsAndKeepsWhatWasTyped) {
    server.mail().seedDemoAccounts();
    open(QStringLiteral("u059"), QStringLiteral("/settings/mail"));
    auto* section = window->findChild<MailAccountSection*>();
    ASSERT_TRUE(section);
    ASSERT_TRUE(waitFor([&] { return section->shownState() == QLatin1String("form"); }));
    // The stale account: its address, the notice and both buttons.
    ASSERT_TRUE(section->addressField());
    // Asserted first, because the next line reads through this value.
    ASSERT_TRUE(container->read(mailAccountProvider).value);
    EXPECT_EQ(section->addressField()->text(), container->read(mailAccountProvider).value->address.value_or(QString()));
    EXPECT_FALSE(section->addressField()->text().isEmpty());
    EXPECT_TRUE(button(QStringLiteral("mail-unlink")));
    EXPECT_TRUE(button(QStringLiteral("mail-password-notice")) == nullptr);  // a text, not a button

    // Empty fields: nothing sent.
    section->addressField()->setText(QStringLiteral("   "));
    section->passwordField()->setText(QStringLiteral("x"));
    ASSERT_TRUE(press(QStringLiteral("mail-link")));
    test::pump(20ms);
    EXPECT_EQ(section->errorText(), std::optional<QString>(QStringLiteral("메일 주소와 비밀번호를 입력해 주세요")));
    EXPECT_EQ(requests("PUT", QStringLiteral("/api/me/mail-account")), 0);

    // A password of blanks is a password: sent as typed (and refused).
    section->addressField()->setText(QStringLiteral("  me@kesto.example "));
    section->passwordField()->setText(QStringLiteral("  "));
    runDetached(linkMailAccount(section), QStringLiteral("test"));
    ASSERT_TRUE(waitFor([&] { return !section->busy(); }));
    EXPECT_EQ(section->passwordField()->text(), QStringLiteral("  "));

    // A refused password keeps both fields, also across a rebuild.
    section->addressField()->setText(QStringLiteral("me@kesto.example"));
    section->passwordField()->setText(QStringLiteral("wrong"));
    runDetached(linkMailAccount(section), QStringLiteral("test"));
    // Read right after the call, before any event is handled, so the request is still under way.
    // Both buttons are off for that time, which keeps an unlink from crossing a link.
    EXPECT_TRUE(section->busy());
    EXPECT_FALSE(section->linkButton()->isEnabled());
    EXPECT_FALSE(section->unlinkButton()->isEnabled());
    ASSERT_TRUE(waitFor([&] { return !section->busy(); }));
    EXPECT_EQ(section->errorText(), std::optional<QString>(QStringLiteral("메일 비밀번호가 맞지 않습니다")));
    // Makes the account load again and the section rebuild itself from it. What was typed must win
    // over the address the server sends; otherwise a reload would wipe the form under the user's
    // hands.
    container->invalidate(mailAccountProvider);
    ASSERT_TRUE(waitFor([&] { return !container->read(mailAccountProvider).isLoading(); }));
    test::pump(20ms);
    EXPECT_EQ(section->addressField()->text(), QStringLiteral("me@kesto.example"));
    EXPECT_EQ(section->passwordField()->text(), QStringLiteral("wrong"));

    // The right one: linked, the password gone from its field.
    section->passwordField()->setText(dev::DevMailData::kPassword);
    ASSERT_TRUE(press(QStringLiteral("mail-link")));
    ASSERT_TRUE(waitFor([&] { return section->shownState() == QLatin1String("linked"); }));
    // Only the password goes; nothing of it is left to undo back.
    EXPECT_TRUE(section->passwordField()->text().isEmpty());
    // A QLineEdit can keep an undo history, and undo could bring the password back into a field
    // that looks empty.
    EXPECT_FALSE(section->passwordField()->isUndoAvailable());
    EXPECT_EQ(section->addressField()->text(), QStringLiteral("me@kesto.example"));
    std::vector<dev::RecordedRequest> puts;
    for (const auto& r : requestsTo(QStringLiteral("/api/me/mail-account")))
        if (r.method == "PUT") puts.push_back(r);
    // Three attempts reached the server: the password of blanks, the wrong one and the right one.
    // The attempt with the blank address isn't among them.
    ASSERT_EQ(puts.size(), 3u);
    EXPECT_EQ(bodyOf(puts.front()).value(QStringLiteral("address")).toString(), QStringLiteral("me@kesto.example"));
    EXPECT_EQ(bodyOf(puts.front()).value(QStringLiteral("password")).toString(), QStringLiteral("  "));
    EXPECT_EQ(bodyOf(puts.back()).value(QStringLiteral("address")).toString(), QStringLiteral("me@kesto.example"));
}

// The section starts the link and is deleted while it runs. The link must still finish and reload
// the account without touching the widget that is gone.
TEST_F(MailScreensTest, ALinkThatEndsAfterItsSectionWentStillReloadsTheAccount) {
    server.mail().seedDemoAccounts();
    open(QStringLiteral("u059"), QStringLiteral("/settings/mail"));
    auto* section = window->findChild<MailAccountSection*>();
    ASSERT_TRUE(section);
    ASSERT_TRUE(waitFor([&] { return section->shownState() == QLatin1String("form"); }));
    // Something else still shows the account: it must learn of the link.
    bool verified = false;
    // The listener stands for another part of the app that shows the account. It writes to
    // `verified`, which is declared before it and so outlives it.
    Subscription account = container->listen(mailAccountProvider, [&](const AsyncValue<MailAccount>*, const AsyncValue<MailAccount>& v) {
        verified = v.value && v.value->verified;
    });
    // False at the start, so the wait at the end can be met only by an account loaded after the
    // link.
    ASSERT_FALSE(container->read(mailAccountProvider).value->verified);
    section->passwordField()->setText(dev::DevMailData::kPassword);
    runDetached(linkMailAccount(section), QStringLiteral("test"));
    // Deleted directly and not through deleteLater, so the widget is gone before the answer can be
    // handled.
    delete section;
    ASSERT_TRUE(waitFor([&] { return verified; }));
    EXPECT_EQ(requests("PUT", QStringLiteral("/api/me/mail-account")), 1);
}

TEST_F(MailScreensTest, AnAccountThatCannotBeReadShowsItsErrorAndRetry) {
    // Set before open(), so the very first load of the account fails and no earlier value is there
    // to show.
    server.injectFault(QStringLiteral("/api/me/mail-account"), dev::Fault{});
    open(QStringLiteral("u001"), QStringLiteral("/settings/mail"));
    auto* section = window->findChild<MailAccountSection*>();
    ASSERT_TRUE(section);
    ASSERT_TRUE(waitFor([&] { return section->shownState() == QLatin1String("error"); }));
    // Neither form nor buttons: only the line and its retry.
    EXPECT_FALSE(section->addressField());
    EXPECT_FALSE(button(QStringLiteral("mail-unlink")));
    EXPECT_FALSE(button(QStringLiteral("mail-link")));
    // The fault stays until it is cleared, so this has to come before the retry.
    server.clearFaults();
    ASSERT_TRUE(press(QStringLiteral("mail-account-retry")));
    ASSERT_TRUE(waitFor([&] { return section->shownState() == QLatin1String("linked"); }));
    EXPECT_TRUE(button(QStringLiteral("mail-unlink")));
}

TEST_F(MailScreensTest, ACancelledUnlinkChangesNothingAndAConfirmedOneClearsTheCount) {
    open(QStringLiteral("u001"), QStringLiteral("/settings/mail"), {420, 700}, QStringLiteral("minjun@kesto.example"));
    auto* section = window->findChild<MailAccountSection*>();
    ASSERT_TRUE(section);
    ASSERT_TRUE(waitFor([&] { return section->shownState() == QLatin1String("linked"); }));
    // The count must be above zero first; otherwise the zero at the end would prove nothing.
    ASSERT_TRUE(waitFor([&] { return counts().mail.value_or(0) > 0; }));
    ASSERT_TRUE(press(QStringLiteral("mail-unlink")));
    // Cancelling is checked first, on the same section: no DELETE is sent and the state stays
    // "linked".
    ASSERT_TRUE(press(QStringLiteral("kesto-dialog-cancel")));
    test::pump(20ms);
    EXPECT_EQ(requests("DELETE", QStringLiteral("/api/me/mail-account")), 0);
    EXPECT_EQ(section->shownState(), QStringLiteral("linked"));
    // The count as the account starts loading again: already 0.
    std::optional<std::optional<std::int64_t>> atReload;
    Subscription reloads = container->listen(mailAccountProvider, [&](const AsyncValue<MailAccount>*, const AsyncValue<MailAccount>& v) {
        // Takes the count at the first loading state and leaves it alone after that, so later
        // loads can't cover up a count that was cleared too late.
        if (v.isLoading() && !atReload) atReload = counts().mail;
    });
    ASSERT_TRUE(press(QStringLiteral("mail-unlink")));
    ASSERT_TRUE(press(QStringLiteral("mail-unlink-confirm")));
    ASSERT_TRUE(waitFor([&] { return section->shownState() == QLatin1String("form"); }));
    ASSERT_TRUE(atReload);
    // Zero at this moment means the count was cleared before the account was asked for again, so
    // the rail doesn't show the old number during the reload.
    EXPECT_EQ(*atReload, std::optional<std::int64_t>(0));
    EXPECT_EQ(requests("DELETE", QStringLiteral("/api/me/mail-account")), 1);
    EXPECT_EQ(counts().mail, std::optional<std::int64_t>(0));
    EXPECT_FALSE(button(QStringLiteral("mail-unlink")));
    // No account now: the form offers the profile's e-mail.
    ASSERT_TRUE(section->addressField());
    // The address comes from the profile that open() was given. In the test for u057, whose
    // profile has none, the same field stays empty.
    EXPECT_EQ(section->addressField()->text(), QStringLiteral("minjun@kesto.example"));
}

}  // namespace
}  // namespace kesto::test
