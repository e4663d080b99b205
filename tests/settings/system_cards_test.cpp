// The system section's cards: every connection row's status from its source as one table, the
// organisation count, the version and font rows; the general card's switch, address and version
// against a container, and the live card and the server change against the dev server.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QLineEdit>
#include <QTest>

#include "../store/session_fixture.h"
#include "connection_routes.h"
#include "connections/sample_data_flags.h"
#include "core/errors.h"
#include "core/helpers.h"
#include "core/licences.h"
#include "core/platform_kind.h"
#include "platform/autostart.h"
#include "session/guest_trial.h"
#include "session/server_address.h"
#include "session/server_address_dialogs.h"
#include "settings/licences_page.h"
#include "settings/system_cards.h"
#include "support/coro_test.h"
#include "support/qt_printers.h"
#include "ui/anchored_popover.h"
#include "ui/buttons.h"
#include "ui/rows.h"
#include "ui/text_block.h"
#include "mail/mail_state.h"
#include "update/update_check.h"
#include "update/update_settings.h"

using namespace kesto;
using namespace std::chrono_literals;

namespace {

// The id doubles as the name, since the tests below count people and do not look at names.
Person person(const char* id) {
    Person p;
    p.id = QString::fromLatin1(id);
    p.name = p.id;
    return p;
}

// Members and child units are taken by value and moved in, so trees can be nested inline. Leaving
// out children makes a leaf.
OrgUnit unit(const char* id, std::vector<Person> members, std::vector<OrgUnit> children = {}) {
    OrgUnit u;
    u.id = QString::fromLatin1(id);
    u.name = u.id;
    u.members = std::move(members);
    u.children = std::move(children);
    return u;
}

// Gives a failed AsyncValue something to carry. The expected rows show fixed texts, so neither the
// code 500 nor the message may reach the user.
std::exception_ptr failed() { return std::make_exception_ptr(ApiError(500, QStringLiteral("server"), QStringLiteral("x"))); }

// Builds an expected row in the field order description, label, tone. The literals hold Korean
// text and so need fromUtf8, unlike the plain ids above.
ConnectionStatus st(const char* description, const char* label, StatusMarkTone tone) {
    return {QString::fromUtf8(description), QString::fromUtf8(label), tone};
}

}  // namespace

// Each status function is a plain mapping from a source's state to a row, so the whole table runs
// without a container or a widget. The same pattern returns for the sources: a value, a failure,
// and loading without a value.
TEST(ConnectionStatusTest, EachSourceGivesItsRow) {
    using T = StatusMarkTone;
    // Shared by the sources while they have nothing to show: an empty description and the progress
    // tone. A missing link state gives the same row as one that is still connecting.
    const ConnectionStatus loading = st("", "확인 중", T::progress);
    // Three departments, four people; p2 is in two of them, and one unit sits below another.
    const OrgTree tree{unit("d1", {person("p1"), person("p2")}, {unit("d2", {person("p2"), person("p3")})}), unit("d3", {person("p4")})};
    // Departments are counted at all depths and people by id. d1, d2 and d3 make three; the five
    // memberships make four people, because p2 is in both d1 and d2.
    EXPECT_EQ(countOrgTree(tree), (OrgTreeCount{3, 4}));
    EXPECT_EQ(countOrgTree({}), (OrgTreeCount{0, 0}));
    // Two departments with nobody in them. The row must read as empty just like an empty tree
    // does, so the count of people decides, not the count of units.
    const OrgTree emptyUnits{unit("d1", {}, {unit("d2", {})})};

    // An earlier value is treated differently by state: a reload that still holds the tree keeps
    // showing its count, while a failure that holds one shows the failure. For the sample flags
    // the first member is the intranet and the second is mail, so {true, false} means sample
    // intranet data and real mail. A portal address of blanks counts as not set.
    const struct {
        const char* name;
        ConnectionStatus got, want;
    } cases[] = {
        {"link online", serverConnectionStatus(RealtimeLinkState::online), st("대화 · 조직도 · 캘린더를 주고받아요", "연결됨", T::done)},
        {"link offline", serverConnectionStatus(RealtimeLinkState::offline),
         st("다시 연결하는 중이에요. 네트워크를 확인해 주세요", "끊김", T::rejected)},
        {"link connecting", serverConnectionStatus(RealtimeLinkState::connecting), loading},
        {"no link yet", serverConnectionStatus(std::nullopt), loading},

        {"org 3 and 4", orgConnectionStatus(AsyncValue<OrgTree>::data(tree)), st("부서 3개 · 직원 4명 (관리자가 등록)", "연결됨", T::done)},
        {"org reloading keeps its count", orgConnectionStatus(AsyncValue<OrgTree>::loading(tree)),
         st("부서 3개 · 직원 4명 (관리자가 등록)", "연결됨", T::done)},
        {"org without members", orgConnectionStatus(AsyncValue<OrgTree>::data(emptyUnits)),
         st("관리자가 부서 · 직원을 등록하면 보여요", "비어 있음", T::waiting)},
        {"org empty", orgConnectionStatus(AsyncValue<OrgTree>::data({})), st("관리자가 부서 · 직원을 등록하면 보여요", "비어 있음", T::waiting)},
        {"org failed", orgConnectionStatus(AsyncValue<OrgTree>::failure(failed())), st("조직도를 받지 못했어요", "받지 못함", T::rejected)},
        {"org failed after a value", orgConnectionStatus(AsyncValue<OrgTree>::failure(failed(), tree)),
         st("조직도를 받지 못했어요", "받지 못함", T::rejected)},
        {"org loading", orgConnectionStatus(AsyncValue<OrgTree>::loading()), loading},

        {"intranet sample", sampleFlagConnectionStatus(AsyncValue<SampleDataFlags>::data({true, false}), ConnectedSystem::intranet),
         st("관리자가 연결 설정을 마치면 실제 데이터가 보여요", "예시 데이터", T::waiting)},
        {"mail real", sampleFlagConnectionStatus(AsyncValue<SampleDataFlags>::data({true, false}), ConnectedSystem::mail),
         st("회사 메일 서버와 연결되어 있어요", "연결됨", T::done)},
        {"intranet real", sampleFlagConnectionStatus(AsyncValue<SampleDataFlags>::data({false, true}), ConnectedSystem::intranet),
         st("회사 인트라넷과 연결되어 있어요", "연결됨", T::done)},
        {"mail sample", sampleFlagConnectionStatus(AsyncValue<SampleDataFlags>::data({false, true}), ConnectedSystem::mail),
         st("관리자가 연결 설정을 마치면 실제 데이터가 보여요", "예시 데이터", T::waiting)},
        {"flags failed", sampleFlagConnectionStatus(AsyncValue<SampleDataFlags>::failure(failed(), SampleDataFlags{}), ConnectedSystem::mail),
         st("연결 상태를 받지 못했어요", "확인 못 함", T::rejected)},
        {"flags loading", sampleFlagConnectionStatus(AsyncValue<SampleDataFlags>::loading(), ConnectedSystem::intranet), loading},

        {"account linked", mailAccountConnectionStatus(AsyncValue<MailAccount>::data({QStringLiteral("me@x.example"), true})),
         st("me@x.example", "연결됨", T::done)},
        {"account unverified", mailAccountConnectionStatus(AsyncValue<MailAccount>::data({QStringLiteral("me@x.example"), false})),
         st("me@x.example · 설정 → 메일에서 비밀번호를 다시 넣어 주세요", "확인 필요", T::waiting)},
        {"no account", mailAccountConnectionStatus(AsyncValue<MailAccount>::data({})),
         st("설정 → 메일에서 내 메일 계정을 연결해요", "연결 안 됨", T::info)},
        {"account failed", mailAccountConnectionStatus(AsyncValue<MailAccount>::failure(failed())),
         st("메일 계정 상태를 받지 못했어요", "확인 못 함", T::rejected)},
        {"account loading", mailAccountConnectionStatus(AsyncValue<MailAccount>::loading()), loading},

        {"portal set", portalConnectionStatus(AsyncValue<std::optional<QString>>::data(QStringLiteral("https://intra.example"))),
         st("DUDI 버튼이 사내 사이트를 열어요", "설정됨", T::done)},
        {"portal blank", portalConnectionStatus(AsyncValue<std::optional<QString>>::data(QStringLiteral("  "))),
         st("관리자가 사내 사이트 주소를 넣으면 MINE이 열려요", "설정 안 됨", T::info)},
        {"portal none", portalConnectionStatus(AsyncValue<std::optional<QString>>::data(std::nullopt)),
         st("관리자가 사내 사이트 주소를 넣으면 MINE이 열려요", "설정 안 됨", T::info)},
        {"portal failed", portalConnectionStatus(AsyncValue<std::optional<QString>>::failure(failed())),
         st("사내 사이트 주소를 받지 못했어요", "확인 못 함", T::rejected)},
        {"portal loading", portalConnectionStatus(AsyncValue<std::optional<QString>>::loading()), loading},
    };
    for (const auto& c : cases) {
        // The three fields are compared one by one, so a failure shows which part of which named
        // row is off, and the remaining rows are still checked.
        EXPECT_EQ(c.got.description, c.want.description) << c.name;
        EXPECT_EQ(c.got.label, c.want.label) << c.name;
        EXPECT_EQ(c.got.tone, c.want.tone) << c.name;
    }
}

TEST(SystemInfoTextTest, VersionAndFontRows) {
    EXPECT_EQ(appVersionRowText(QStringLiteral("2.0.0"), false), QStringLiteral("2.0.0"));
    EXPECT_EQ(appVersionRowText(QStringLiteral("2.0.0"), true), QStringLiteral("2.0.0 · 시연용 빌드"));
    // An unknown version is an empty string, and the suffix keeps its separator. The general card
    // shows exactly this text when reading the version fails.
    EXPECT_EQ(appVersionRowText(QString(), true), QStringLiteral(" · 시연용 빌드"));
    EXPECT_EQ(fontCreditText(QStringLiteral("LINE Seed KR")), QStringLiteral("LINE Seed (LY Corp.) · SIL Open Font License 1.1"));
    // The credit depends on the family name alone. Some open-licensed faces keep their name and
    // get the licence added, one is given different wording, a Windows face is named as such, and
    // an unrecognised family falls back to being a system font.
    EXPECT_EQ(fontCreditText(QStringLiteral("Noto Sans CJK KR")), QStringLiteral("Noto Sans CJK KR · SIL Open Font License 1.1"));
    EXPECT_EQ(fontCreditText(QStringLiteral("NanumGothic")), QStringLiteral("NanumGothic · SIL Open Font License 1.1"));
    EXPECT_EQ(fontCreditText(QStringLiteral("Malgun Gothic")), QStringLiteral("Malgun Gothic · Windows 기본 글꼴"));
    EXPECT_EQ(fontCreditText(QStringLiteral("DejaVu Sans")), QStringLiteral("DejaVu Sans · 시스템 글꼴"));
    // The row names a face this machine has, one of the app's chain when there is one.
    const QString drawn = drawnAppFontFamily();
    EXPECT_FALSE(drawn.isEmpty());
    // The drawn family depends on the machine, so the exact name is checked just where the outcome
    // is settled: this face is installed and the one that would go before it is not.
    if (QFontDatabase::families().contains(QStringLiteral("Noto Sans CJK KR")) &&
        !QFontDatabase::families().contains(QStringLiteral("LINE Seed KR"))) {
        EXPECT_EQ(drawn, QStringLiteral("Noto Sans CJK KR"));
    }
}

namespace {

// The start entry as a test wants it: registered or not, and whether writing it fails.
class FakeAutostart : public AutostartService {
public:
    // The base class needs two paths, but the three overrides below answer from the fields and use
    // neither, so no real start entry is read or written.
    FakeAutostart() : AutostartService(QStringLiteral("/opt/kesto/kesto_v2"), QStringLiteral("/nowhere")) {}
    QCoro::Task<bool> isRegistered() const override { co_return registered; }
    QCoro::Task<void> setEnabled(bool enabled) override {
        // Counted before the failure check, so a refused change counts as a write as well.
        ++writes;
        // Thrown inside a coroutine, so the caller meets it when it awaits the task. The
        // assignment below is skipped, which leaves the entry as it was.
        if (fail) throw StateError(kAutostartFailed.toStdString());
        registered = enabled;
        co_return;
    }
    // No value means that the installer left no choice to take over.
    QCoro::Task<std::optional<bool>> readInstallerAutostartChoice() override { co_return std::nullopt; }
    bool registered = false;
    bool fail = false;
    int writes = 0;
};

class SystemGeneralCardTest : public ::testing::Test {
protected:
    // The file lies in a temporary directory that belongs to this one test, so no settings carry
    // over between tests.
    void SetUp() override { prefs = Preferences::load(dir.filePath(QStringLiteral("p.json"))); }
    // The later of two overrides of a holder wins: `extra` comes last.
    Container& make(std::vector<Override> extra = {}, bool locked = false) {
        AppConfig config = AppConfig::make(prefs, QStringLiteral("https://chat.kesto.example"), false);
        // The lock has to be set before the config goes into its override below; the card decides
        // from it whether to offer a change button.
        config.serverAddressLocked = locked;
        // The fake is handed over as a shared pointer to its base type while the fixture keeps its
        // own pointer, so a test can still flip fail or read writes after the card exists.
        std::vector<Override> o{preferencesProvider.overrideWithValue(prefs), appConfigProvider.overrideWithValue(config),
                                autostartProvider.overrideWithValue(std::static_pointer_cast<AutostartService>(fake)),
                                updatePlatformProvider.overrideWithValue(std::nullopt)};
        for (Override& e : extra) o.push_back(std::move(e));
        // A second call replaces the container, so a test that calls make() again must reset the
        // card first; otherwise the old card would outlive the container it was built on.
        container = std::make_unique<Container>(std::move(o));
        card = std::make_unique<SystemGeneralCard>(*container);
        card->resize(600, 800);
        card->show();
        test::viewTurn();
        return *container;
    }
    // Looks a text up by its object name and gives null when there is none, so the names are part
    // of what these tests fix.
    TextBlock* text(const char* key) const { return card->findChild<TextBlock*>(QLatin1String(key)); }
    // Polls for up to 1000 rounds of 5 ms, about five seconds, and runs the event loop between
    // checks. The condition is evaluated once more for the result, so it must be harmless to
    // repeat.
    template <class F>
    bool waitFor(F done) {
        for (int i = 0; i < 1000 && !done(); ++i) test::pump(5ms);
        return done();
    }
    void TearDown() override {
        // The card was built on the container and has to go first.
        card.reset();
        container.reset();
    }

    QTemporaryDir dir;
    std::shared_ptr<Preferences> prefs;
    std::shared_ptr<FakeAutostart> fake = std::make_shared<FakeAutostart>();
    std::unique_ptr<Container> container;
    // Declared after the container, so it is also destroyed before it if the explicit reset did
    // not run.
    std::unique_ptr<SystemGeneralCard> card;
};

}  // namespace

TEST_F(SystemGeneralCardTest, TheSwitchFollowsTheEntryAndAFailedChangeSaysSo) {
    make();
    SwitchRow* row = card->autostartSwitch();
    ASSERT_TRUE(row);
    ASSERT_TRUE(waitFor([&] { return row->isEnabled(); }));  // disabled until the entry was read
    EXPECT_FALSE(row->value());
    QTest::mouseClick(row, Qt::LeftButton);
    // The click starts an asynchronous write, so the new value is waited for, not read straight
    // away.
    ASSERT_TRUE(waitFor([&] { return row->value(); }));
    EXPECT_TRUE(fake->registered);
    // A successful change is also remembered in the preferences, beside the entry itself.
    EXPECT_EQ(prefs->getBool(kAutostartEnabledKey), true);
    EXPECT_FALSE(card->errorText());

    // Refused: the note, and the switch keeps the entry's value.
    fake->fail = true;
    // The entry is registered now, so this click asks for it to be removed, and the fake refuses.
    QTest::mouseClick(row, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return card->errorText().has_value(); }));
    EXPECT_EQ(card->errorText(), kAutostartChangeFailed);
    auto* note = card->findChild<SettingsNote*>(QStringLiteral("system-general-error"));
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(note->warning());
    EXPECT_EQ(note->text(), QStringLiteral("자동 실행 설정을 바꾸지 못했습니다"));
    // The row shows what is really registered, not what was asked for; a switch that had flipped
    // here would claim a change that did not happen.
    EXPECT_TRUE(row->value());
    EXPECT_TRUE(fake->registered);

    // The next change that works takes the note away.
    fake->fail = false;
    // The same request as the refused one. It succeeds this time, so the row ends up off.
    QTest::mouseClick(row, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !card->errorText(); }));
    EXPECT_FALSE(row->value());
    // The pointer from before is still used: the note is hidden, not deleted, when the error is
    // cleared.
    EXPECT_FALSE(note->isVisible());
    // Switching on, the refused switching off and the final switching off: three calls, with the
    // failed one included.
    EXPECT_EQ(fake->writes, 3);
}

TEST_F(SystemGeneralCardTest, AddressVersionAndCredits) {
    // A demonstration build whose version could not be read; no update platform.
    make({demoBuildProvider.overrideWithValue(true),
          appVersionProvider.overrideWith([](Ref&) -> QCoro::Task<QString> {
              // Makes the version provider end in an error instead of a value.
              throw std::runtime_error("no package");
              // Not reached, but the co_return is what makes this lambda a coroutine. Without it
              // the exception would leave the call itself instead of being carried by the task.
              co_return QString();
          }),
          updatePlatformProvider.overrideWithValue(std::nullopt)});
    // A failure also ends loading, so this wait finishes although no version ever arrives.
    ASSERT_TRUE(waitFor([&] { return !container->read(appVersionProvider).isLoading(); }));
    test::viewTurn();
    // The failed version is treated as an empty one, leaving the separator and the demonstration
    // suffix.
    EXPECT_EQ(text("app-version")->text(), QStringLiteral(" · 시연용 빌드"));
    EXPECT_EQ(text("server-address")->text(), QStringLiteral("https://chat.kesto.example"));
    EXPECT_TRUE(card->serverChangeButton());
    EXPECT_EQ(card->serverChangeButton()->objectName(), QStringLiteral("server-change"));
    EXPECT_EQ(text("font-credit")->text(), fontCreditText(drawnAppFontFamily()));
    EXPECT_TRUE(text("icon-credit")->text().contains(QStringLiteral("ISC")));
    EXPECT_TRUE(text("icon-credit")->text().contains(QStringLiteral("MIT")));
    auto* update = card->findChild<UpdateSettingsSection*>();
    ASSERT_TRUE(update);
    // The section is still created, but it stays hidden when there is no update platform.
    EXPECT_FALSE(update->isVisible());

    // A fixed address has no way to change it; a normal build shows the version alone.
    card.reset();
    // The version comes as a ready value this time, so the row can be checked without waiting. The
    // second argument locks the server address.
    make({appVersionProvider.overrideWithValue(QStringLiteral("2.0.1"))}, true);
    EXPECT_FALSE(card->serverChangeButton());
    // Searches the widgets as well, so a button that exists but is not returned by the accessor
    // would be caught.
    EXPECT_FALSE(card->findChild<QWidget*>(QStringLiteral("server-change")));
    EXPECT_EQ(text("app-version")->text(), QStringLiteral("2.0.1"));
}

TEST_F(SystemGeneralCardTest, TheLicencesPageShowsTheVersionAndTheRegistry) {
    // Fills the registry before the page is opened, since the loop below expects one title for
    // each of its entries.
    registerLicenceNotices();
    make({appVersionProvider.overrideWithValue(QStringLiteral("2.0.1"))});
    QWidget window;
    window.resize(800, 600);
    // Ownership moves to a window on the stack, which is destroyed at the end of the test body,
    // before TearDown resets the container. The fixture's pointer is null from here on, so the
    // card is looked up through the window.
    card.release()->setParent(&window);  // the window owns it now
    auto* general = window.findChild<SystemGeneralCard*>();
    // Reparenting hides a widget in Qt, so the window is shown afterwards and brings the card up
    // with it.
    window.show();
    auto* entry = general->findChild<QAbstractButton*>(QStringLiteral("open-licenses"));
    ASSERT_TRUE(entry);
    QTest::mouseClick(entry, Qt::LeftButton);
    LicencesPage* page = nullptr;
    // The condition also stores the page it finds, so the pointer is set once the wait succeeds.
    ASSERT_TRUE(waitFor([&] { return (page = window.findChild<LicencesPage*>()) != nullptr; }));
    test::viewTurn();
    EXPECT_EQ(page->findChild<TextBlock*>(QStringLiteral("licenses-version"))->text(), QStringLiteral("버전 2.0.1"));
    for (std::size_t i = 0; i < licenceRegistry().size(); ++i) {
        // Titles are named by their index in the registry, so the page has to list the entries in
        // registry order.
        auto* title = page->findChild<TextBlock*>(QStringLiteral("licenses-entry-%1").arg(i));
        ASSERT_TRUE(title) << i;
        EXPECT_EQ(title->text(), licenceRegistry()[i].labels.join(QStringLiteral(", ")));
    }
    // Once only; its back button closes it.
    showLicencesPage(general, *container);
    test::viewTurn();
    EXPECT_EQ(window.findChildren<LicencesPage*>().size(), 1);
    auto* back = page->findChild<QAbstractButton*>(QStringLiteral("licenses-back"));
    ASSERT_TRUE(back);
    back->click();
    // The page may be removed a little after the click, so this waits for it. The page pointer
    // must not be used after this point.
    ASSERT_TRUE(waitFor([&] { return !window.findChild<LicencesPage*>(); }));
}

namespace {

class SystemCardsSessionTest : public test::SessionTest {
protected:
    void TearDown() override {
        // The window owns a card that follows the container's providers, so it is taken down
        // before the base class ends the session.
        window.reset();
        test::SessionTest::TearDown();
    }
    std::unique_ptr<QWidget> window;
};

}  // namespace

TEST_F(SystemCardsSessionTest, TheConnectionCardFollowsItsSources) {
    // The two flags are set to opposite values, so a row that read the wrong one would show it.
    // They are in place before signing in, and so before the card asks for them.
    server.connections().setSample({{QStringLiteral("intranet"), false}, {QStringLiteral("mail"), true}});
    server.connections().setPortal({{QStringLiteral("url"), QStringLiteral("https://intra.kesto.example")}});
    makeContainer({preferencesProvider.overrideWithValue(prefs)});
    seedTokens(QStringLiteral("u001"));
    signIn(QStringLiteral("u001"));
    window = std::make_unique<QWidget>();
    // Owned by the window through the parent argument, so there is no delete here.
    auto* card = new ConnectionStatusCard(*container, window.get());
    window->resize(700, 700);
    window->show();
    // All six rows, in order, then the note.
    QStringList keys;
    // Qt keeps children in the order they were added, so the collected names also tell the order
    // of creation. The prefix leaves out children that are not rows or the note.
    for (QObject* o : card->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && w->objectName().startsWith(QLatin1String("conn-"))) keys << w->objectName();
    EXPECT_EQ(keys, (QStringList{"conn-server", "conn-org", "conn-intranet", "conn-mail-server", "conn-my-mail", "conn-portal", "conn-note"}));
    ASSERT_TRUE(waitOnline());
    // Reads the label afresh on each call, since the rows change while the sources load.
    auto label = [&](const char* key) { return card->row(QLatin1String(key))->statusLabel(); };
    // Apart from the server row, the wait is for the loading label to go away, not for a
    // particular result. A source that fails therefore ends the wait, and the checks below show
    // what it gave. The mail server row is not waited for by name; its status comes from the same
    // sample flags as the intranet row.
    ASSERT_TRUE(waitFor([&] {
        return label("conn-server") == QStringLiteral("연결됨") && label("conn-org") != QStringLiteral("확인 중") &&
               label("conn-intranet") != QStringLiteral("확인 중") && label("conn-my-mail") != QStringLiteral("확인 중") &&
               label("conn-portal") != QStringLiteral("확인 중");
    }));
    EXPECT_EQ(label("conn-org"), QStringLiteral("연결됨"));
    // Just the start is compared, because the numbers depend on the organisation the dev server
    // holds.
    EXPECT_TRUE(card->row(QStringLiteral("conn-org"))->descriptionBlock()->text().startsWith(QStringLiteral("부서 ")));
    EXPECT_EQ(label("conn-intranet"), QStringLiteral("연결됨"));
    EXPECT_EQ(label("conn-mail-server"), QStringLiteral("예시 데이터"));
    EXPECT_EQ(label("conn-portal"), QStringLiteral("설정됨"));
    EXPECT_EQ(card->row(QStringLiteral("conn-my-mail"))->statusTone(), StatusMarkTone::done);

    // One source failing leaves the others as they were.
    server.injectFault(QStringLiteral("/api/me/mail-account"), dev::Fault{});
    container->invalidate(mailAccountProvider);
    ASSERT_TRUE(waitFor([&] { return label("conn-my-mail") == QStringLiteral("확인 못 함"); }));
    // These rows have sources of their own and must keep their earlier status instead of going
    // back to loading.
    EXPECT_EQ(label("conn-org"), QStringLiteral("연결됨"));
    EXPECT_EQ(label("conn-server"), QStringLiteral("연결됨"));
}

TEST_F(SystemCardsSessionTest, ChangingTheServerSignsOutBeforeTheAddressIsStored) {
    // Makes the running test server the stored address, so that the dialog has a current address
    // to start from and the sign-out has a server to reach.
    prefs->setString(kServerUrlKey, server.baseUrl());
    // The general card reads the start entry, so the fake stands in for it here too.
    makeContainer({preferencesProvider.overrideWithValue(prefs), autostartProvider.overrideWithValue(std::static_pointer_cast<AutostartService>(std::make_shared<FakeAutostart>()))});
    seedTokens(QStringLiteral("u001"));
    signIn(QStringLiteral("u001"));
    // Both listeners write into this one list, so it shows how the two events follow each other.
    // It is declared before the subscriptions and so outlives them.
    QStringList order;
    // Attached after signing in, so the states passed through on the way there are not recorded.
    Subscription sessions = container->listen(sessionProvider, [&](const SessionState*, const SessionState& s) {
        if (std::holds_alternative<SessionSignedOut>(s)) order << QStringLiteral("signed out");
    });
    Subscription addresses = container->listen(serverAddressProvider, [&](const QString*, const QString& a) {
        order << QStringLiteral("stored ") + a;
    });
    window = std::make_unique<QWidget>();
    window->resize(800, 700);
    auto* card = new SystemGeneralCard(*container, window.get());
    window->show();
    ASSERT_TRUE(card->serverChangeButton());
    card->serverChangeButton()->click();
    ServerAddressChangeDialog* dialog = nullptr;
    ASSERT_TRUE(waitFor([&] { return (dialog = window->findChild<ServerAddressChangeDialog*>()) != nullptr; }));
    // The dialog opens with the address now in use, so the user edits it instead of typing it
    // anew.
    EXPECT_EQ(dialog->field()->editor()->text(), server.baseUrl());
    // The trailing slash is deliberate: the address is stored without it, while the path /other is
    // kept.
    dialog->field()->editor()->setText(QStringLiteral("https://chat.example.com/other/"));
    dialog->save();
    ASSERT_TRUE(waitFor([&] { return order.size() == 2; }));
    // Signing out must come first, because it still belongs to the old address. With the address
    // stored first, the tokens of one server could be used against another.
    EXPECT_EQ(order, (QStringList{QStringLiteral("signed out"), QStringLiteral("stored https://chat.example.com/other")}));
    EXPECT_EQ(prefs->getString(kServerUrlKey), QStringLiteral("https://chat.example.com/other"));
    // The revocation goes to the old server (its queue may send it a moment later).
    EXPECT_TRUE(waitFor([&] { return server.requestCount(QStringLiteral("/api/auth/logout")) == 1; }));
}
