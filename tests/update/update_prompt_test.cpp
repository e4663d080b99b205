/*
 * Drives the update prompt overlay and the update settings section as real widgets, over a test
 * update server, a clock moved by hand and recorded installer starts and exits. A test usually
 * publishes a release or sets a fault or preference, calls make() for the container, then open()
 * for the window, waits for the dialog and presses buttons by object name. Two tests swap in a
 * controller whose state they write directly, which takes the server out of the flow. Outcomes are
 * read from widget texts, the overlay's stage and job, server request counts and the recorded
 * starts. The order matters: open() and the settings section dereference the container, so make()
 * comes first.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "auto_update_fixture.h"
#include "ui/buttons.h"
#include "ui/rows.h"
#include "ui/scrim.h"
#include "ui/text_block.h"
#include "ui/toast.h"
#include "ui/tabular_line.h"
#include "update/update_prompt.h"
#include "update/update_settings.h"

using namespace kesto;
using namespace std::chrono_literals;
using test::downloadPath;
using test::kLatest;
using test::waitUntil;

namespace {

// A controller whose state a test sets by hand.
class TestUpdater : public AutoUpdateController {
public:
    using AutoUpdateController::AutoUpdateController;
    // Takes the state by value, so a test can pass the same variable twice; the copies share the
    // notice pointer inside, which is what tells one notice object from another.
    void set(UpdateState s) { setState(std::move(s)); }
};

// Searches all descendants by object name and type, and returns null when none matches. The
// QWidget default suits checks that a part exists or not.
template <class W = QWidget>
W* find(QWidget* in, const QString& key) {
    return in->findChild<W*>(key);
}

// A missing block reads as an empty string, so a comparison with real text fails without
// dereferencing null. It can't tell an absent block from an empty one.
QString textOf(QWidget* in, const QString& key) {
    auto* t = find<TextBlock>(in, key);
    return t ? t->text() : QString();
}

// The prompt over a stand-in app in a window of its own.
class Prompt : public test::AutoUpdateFixture {
protected:
    void TearDown() override {
        // The overlay was built on *c and belongs to this window through the layout, so it is
        // destroyed while the container is still there. The raw overlay pointer is invalid from
        // here on.
        window.reset();
        test::AutoUpdateFixture::TearDown();
    }
    // Needs make() beforehand, since it dereferences c. The overlay wraps the line edit that plays
    // the app, and the returned pointer stays owned by the window.
    UpdatePromptOverlay* open() {
        window = std::make_unique<QWidget>();
        auto* col = new QVBoxLayout(window.get());
        col->setContentsMargins(0, 0, 0, 0);
        app = new QLineEdit;
        overlay = new UpdatePromptOverlay(*c, nullptr, app);
        col->addWidget(overlay);
        window->resize(800, 600);
        window->show();
        window->activateWindow();
        // A widget has focus only in the active window. The app gets it before the prompt is up,
        // so a test can check that closing the prompt gives it back.
        QApplication::setActiveWindow(window.get());
        app->setFocus();
        test::pump();
        return overlay;
    }
    bool waitShown() {
        // Waits for the notice and for its dialog widget, because the lookups by object name that
        // follow need the dialog to be built.
        return waitUntil([&] { return overlay->shownNotice() && overlay->dialog(); });
    }
    // The assertion leaves only this helper, so after a missing button the test itself goes on
    // with a recorded failure. The pump lets queued work finish before the caller looks at the
    // result.
    void press(const QString& key) {
        auto* b = find<QAbstractButton>(overlay, key);
        ASSERT_TRUE(b) << key.toStdString();
        b->click();
        test::pump();
    }
    void sendBack() {
        // sendEvent delivers at once and doesn't take ownership, so the event can live on the
        // stack. It goes to the app widget, not to the dialog, as a back press under the prompt
        // would.
        QKeyEvent back(QEvent::KeyPress, Qt::Key_Back, Qt::NoModifier);
        QApplication::sendEvent(app, &back);
        test::pump();
    }
    QString title() { return textOf(overlay, QStringLiteral("update-prompt-title")); }

    std::unique_ptr<QWidget> window;
    QLineEdit* app = nullptr;
    UpdatePromptOverlay* overlay = nullptr;
};

}  // namespace

TEST(UpdatePromptTexts, SizesPercentagesAmountsAndNotes) {
    // Whole megabytes, never 0 for a real size: 300 KB is about 0.29MB and reads 1MB, while 1.6MB
    // reads 2MB. A size of zero counts as unknown and gives no line.
    const struct {
        std::optional<std::int64_t> size;
        std::optional<QString> line;
    } sizes[] = {{300 * 1024, QStringLiteral("약 1MB")},
                 {std::int64_t(1.6 * 1048576), QStringLiteral("약 2MB")},
                 {0, std::nullopt},
                 {std::nullopt, std::nullopt}};
    for (const auto& k : sizes) EXPECT_EQ(updateSizeLine(k.size), k.line);

    // Truncated, not rounded: 99.9 stays at 99%, so the text doesn't claim completion early.
    EXPECT_EQ(downloadPercentText(0.999), QStringLiteral("99%"));
    // The view holds the indeterminate flag, the percentage and the amount. A total of 0 is
    // treated like no total, so nothing is divided by it. In the last row 262144 of 1048576 bytes
    // is 25%, and 0.25MB is shown with one decimal as 0.3MB.
    const struct {
        std::int64_t received;
        std::optional<std::int64_t> total;
        DownloadProgressView view;
    } progress[] = {
        // No known length: an indeterminate bar and only the amount.
        {5 * 1048576 + 1048576 / 2, std::nullopt, {true, std::nullopt, QStringLiteral("5.5MB")}},
        {1048576, 0, {true, std::nullopt, QStringLiteral("1.0MB")}},
        {1048576 / 4, 1048576, {false, QStringLiteral("25%"), QStringLiteral("0.3MB / 1.0MB")}},
    };
    for (const auto& k : progress) EXPECT_EQ(downloadProgressView(k.received, k.total), k.view) << k.received;

    const QStringList notes{"1", "2", "3", "4", "5", "6"};
    // Six notes go in and the first five come out, each with its bullet; the sixth is dropped
    // without a mark.
    EXPECT_EQ(updateNoteLines(notes), (QStringList{"•  1", "•  2", "•  3", "•  4", "•  5"}));
}

TEST_F(Prompt, ARequiredUpdateHoldsTheApp) {
    dev::DevRelease r = test::sampleRelease(QStringLiteral("2.1.0"));
    // A minimum equal to the new release puts the running version below it, which turns the offer
    // into a requirement: no later button and a disabled app.
    r.minVersion = QStringLiteral("2.1.0");
    updates().publish(r, test::signedWith(key));
    // A stalled transfer keeps the job unfinished, so the test can press back and cancel in the
    // middle of it.
    updates().setDownloadFault(QStringLiteral("KESTO-v2-Setup-2.1.0.exe"), dev::DownloadFault::stalled);
    make();
    open();
    ASSERT_TRUE(waitShown());
    EXPECT_EQ(title(), QStringLiteral("새 버전이 있어요"));
    EXPECT_EQ(textOf(overlay, QStringLiteral("update-prompt-required")), QStringLiteral("이 버전은 더 이상 쓸 수 없어요. 업데이트해 주세요."));
    EXPECT_FALSE(find(overlay, QStringLiteral("update-prompt-later")));
    EXPECT_FALSE(app->isEnabled());
    EXPECT_TRUE(overlay->backHandlerRegistered());
    // Neither a click beside the dialog nor the back key may close a required notice.
    overlay->barrier()->click();
    sendBack();
    EXPECT_TRUE(overlay->shownNotice());
    // "취소" during its download returns to the first dialog.
    press(QStringLiteral("update-prompt-confirm"));
    EXPECT_EQ(overlay->stage(), PromptStage::download);
    ASSERT_TRUE(waitUntil([&] { return overlay->job() && overlay->job()->received() > 0; }));
    EXPECT_EQ(title(), QStringLiteral("새 버전을 받고 있어요"));
    // Back doesn't cancel the running download either; the cancel button does, and it drops the
    // job.
    sendBack();
    EXPECT_EQ(overlay->stage(), PromptStage::download);
    press(QStringLiteral("update-prompt-cancel"));
    EXPECT_TRUE(overlay->shownNotice());
    EXPECT_EQ(overlay->stage(), PromptStage::ask);
    EXPECT_FALSE(overlay->job());
    EXPECT_TRUE(find(overlay, QStringLiteral("update-prompt-confirm")));
}

TEST_F(Prompt, WithUpdatesOffTheNewVersionIsOfferedOnceAndClosedForTheRun) {
    publish(QStringLiteral("2.0.1"));
    // Written before make(), so the controller starts with automatic updates already off.
    prefs->setBool(QStringLiteral("autoUpdate"), false);
    make();
    open();
    ASSERT_TRUE(waitShown());
    EXPECT_EQ(title(), QStringLiteral("새 버전이 있어요"));
    EXPECT_FALSE(find(overlay, QStringLiteral("update-prompt-required")));
    EXPECT_EQ(find<TabularLine>(overlay, QStringLiteral("update-prompt-version"))->text(), QStringLiteral("지금 2.0.0 → 새 버전 2.0.1"));
    EXPECT_EQ(textOf(overlay, QStringLiteral("update-prompt-size")), QStringLiteral("약 1MB"));
    press(QStringLiteral("update-prompt-later"));
    EXPECT_FALSE(overlay->shownNotice());
    EXPECT_TRUE(app->isEnabled());
    EXPECT_FALSE(overlay->backHandlerRegistered());
    EXPECT_TRUE(waitUntil([&] { return app->hasFocus(); }));  // the focus given back
    // The controller stays off; nothing shows again in this run.
    clock->advance(4h);
    test::pump();
    EXPECT_FALSE(overlay->shownNotice());
    // One request in total: the check that found the release. Four hours on the clock added none,
    // so no periodic check runs while updates are off.
    EXPECT_EQ(server.requestCount(kLatest), 1);
}

TEST_F(Prompt, EachNoticeObjectIsShownOnce) {
    make({autoUpdateControllerProvider.overrideWith([](Ref& ref) { return std::make_shared<TestUpdater>(ref.container()); })});
    open();
    // The cast is valid only because make() was given an override that builds a TestUpdater.
    auto& updater = static_cast<TestUpdater&>(controller());
    UpdateNotice notice;
    notice.platform = QStringLiteral("android");
    notice.currentVersion = QStringLiteral("2.0.0");
    notice.manifest.version = QStringLiteral("2.0.1");
    UpdateState offered;
    offered.installOffer = std::make_shared<const UpdateNotice>(notice);
    updater.set(offered);
    ASSERT_TRUE(waitShown());
    // An installOffer opens the prompt at the ready stage, not at the question whether to
    // download.
    EXPECT_EQ(overlay->stage(), PromptStage::ready);
    EXPECT_EQ(title(), QStringLiteral("새 버전을 받아 두었어요"));
    overlay->barrier()->click();
    test::pump();
    EXPECT_FALSE(overlay->shownNotice());
    // The same object again: not shown; a later check's object: shown.
    updater.set(UpdateState{});
    updater.set(offered);
    test::pump();
    EXPECT_FALSE(overlay->shownNotice());
    UpdateState again;
    // Equal content in a new object. It shows again, so notices are told apart by identity and not
    // by version.
    again.installOffer = std::make_shared<const UpdateNotice>(notice);
    updater.set(again);
    EXPECT_TRUE(waitShown());
}

TEST_F(Prompt, AConfirmedPreparedInstallerIsInstalledWithoutDownloading) {
    publish(QStringLiteral("2.0.1"));
    make();
    open();
    waitReady(QStringLiteral("2.0.1"));
    const QString path = preparedPath();
    // The baseline after the silent download; the same count at the end proves that confirming
    // fetched nothing more.
    const int downloads = server.requestCount(downloadPath(QStringLiteral("2.0.1")));
    // Now the server requires it: the prompt shows it and "업데이트" takes the prepared file.
    publish(QStringLiteral("2.0.1"), QStringLiteral("2.0.1"));
    // Checks at once, so the controller learns of the new minimum version without the clock being
    // moved.
    test::await(controller().checkNow());
    ASSERT_TRUE(waitShown());
    press(QStringLiteral("update-prompt-confirm"));
    EXPECT_TRUE(overlay->busy());
    EXPECT_EQ(textOf(overlay, QStringLiteral("update-prompt-message")), QStringLiteral("설치를 시작해요. KESTO가 잠시 닫혔다가 다시 열려요."));
    // The installer waits for the clock: nothing has started while the message is up, and only the
    // 800ms step below lets it go.
    EXPECT_TRUE(starts_->isEmpty());
    clock->advance(800ms);
    ASSERT_TRUE(waitUntil([&] { return !exits_->isEmpty(); }));
    ASSERT_EQ(starts_->size(), 1);
    EXPECT_EQ(starts_->front().first, path);
    EXPECT_EQ(starts_->front().second, installerSwitches());  // the four switches, no relaunch
    EXPECT_EQ(*exits_, QList<int>{0});
    EXPECT_EQ(server.requestCount(downloadPath(QStringLiteral("2.0.1"))), downloads);
    EXPECT_FALSE(readPreparedUpdate(*prefs)->attempted);  // no record touched
}

TEST_F(Prompt, ADamagedDownloadOffersAFreshOne) {
    updates().setDownloadFault(QStringLiteral("KESTO-v2-Setup-2.0.1.exe"), dev::DownloadFault::corrupted);
    publish(QStringLiteral("2.0.1"));
    prefs->setBool(QStringLiteral("autoUpdate"), false);
    make();
    open();
    ASSERT_TRUE(waitShown());
    press(QStringLiteral("update-prompt-confirm"));
    ASSERT_TRUE(waitUntil([&] { return overlay->job() && overlay->job()->status() == DownloadJobStatus::corrupt; }));
    test::pump();
    EXPECT_EQ(textOf(overlay, QStringLiteral("update-prompt-message")), QStringLiteral("받은 파일이 손상됐어요. 다시 받아 주세요."));
    // A weak pointer doesn't keep the first job alive. If it is gone, lock() gives null, which
    // still differs from the new job asserted just above.
    std::weak_ptr<UpdateDownloadJob> first = overlay->job();
    press(QStringLiteral("update-prompt-retry"));
    ASSERT_TRUE(overlay->job());
    EXPECT_NE(overlay->job(), first.lock());
    // The count of two shows that retry asked the server again. The fault is still set, so this
    // download ends corrupt as well.
    ASSERT_TRUE(waitUntil([&] { return server.requestCount(downloadPath(QStringLiteral("2.0.1"))) == 2; }));
    ASSERT_TRUE(waitUntil([&] { return overlay->job()->status() == DownloadJobStatus::corrupt; }));
    press(QStringLiteral("update-prompt-close"));
    EXPECT_FALSE(overlay->shownNotice());
    EXPECT_FALSE(overlay->job());
    EXPECT_TRUE(starts_->isEmpty());
}

TEST_F(Prompt, TheSettingsRowsFollowTheState) {
    make({autoUpdateControllerProvider.overrideWith([](Ref& ref) { return std::make_shared<TestUpdater>(ref.container()); })});
    auto& updater = static_cast<TestUpdater&>(controller());
    UpdateSettingsSection section(*c);
    section.show();
    // An empty subtitle means it isn't checked, an empty row means no status row may exist, and an
    // empty end while downloading means the percentage is hidden. 0.426 reads 42% by truncation.
    // With the switch off there is no row, even for a ready update.
    const struct {
        bool on;
        UpdaterStatus status;
        std::optional<double> progress;
        QString subtitle;
        QString row;  // the status row's title, empty for none
        QString end;  // the percentage or the button
    } cases[] = {
        {true, UpdaterStatus::downloading, 0.426, QStringLiteral("새 버전을 미리 받아 두었다가 앱을 끌 때나 자리를 비운 사이에 설치해요."),
         QStringLiteral("새 버전 2.0.1 받는 중"), QStringLiteral("42%")},
        {true, UpdaterStatus::downloading, std::nullopt, {}, QStringLiteral("새 버전 2.0.1 받는 중"), {}},
        {true, UpdaterStatus::ready, std::nullopt, {}, QStringLiteral("새 버전 2.0.1 준비됨"), QStringLiteral("지금 다시 시작")},
        {true, UpdaterStatus::idle, std::nullopt, {}, {}, {}},
        {false, UpdaterStatus::ready, std::nullopt, QStringLiteral("켤 때 새 버전이 있으면 알려 줘요."), {}, {}},
        {false, UpdaterStatus::downloading, 0.5, {}, {}, {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.row.toStdString() + (k.on ? " on" : " off"));
        c->read(autoUpdateProvider.notifier()).set(k.on);
        UpdateState s;
        s.status = k.status;
        s.version = QStringLiteral("2.0.1");
        s.progress = k.progress;
        updater.set(s);
        // Lets the section rebuild its rows from the new preference and state before they are
        // read.
        test::viewTurn();
        EXPECT_TRUE(section.isVisible());
        EXPECT_EQ(section.switchRow()->value(), k.on);
        if (!k.subtitle.isEmpty()) {
            EXPECT_TRUE(section.switchRow()->findChildren<TextBlock*>().size() >= 2);
            EXPECT_EQ(section.switchRow()->findChildren<TextBlock*>()[1]->text(), k.subtitle);
        }
        EXPECT_EQ(section.statusRow() != nullptr, !k.row.isEmpty());
        if (!section.statusRow()) continue;
        EXPECT_EQ(textOf(section.statusRow(), QStringLiteral("auto-update-status-title")), k.row);
        if (k.status == UpdaterStatus::ready) {
            ASSERT_TRUE(section.installButton());
            EXPECT_EQ(section.installButton()->text(), k.end);
        } else {
            auto* percent = find<TabularLine>(section.statusRow(), QStringLiteral("auto-update-progress"));
            // With unknown progress the percentage widget still exists but is hidden, so
            // visibility is checked and not presence.
            EXPECT_EQ(percent->isVisible(), !k.end.isEmpty());
            if (!k.end.isEmpty()) EXPECT_EQ(percent->text(), k.end);
        }
    }
    // A tap on the switch row writes the preference.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), section.switchRow()->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(section.switchRow(), &release);
    EXPECT_EQ(prefs->getBool(QStringLiteral("autoUpdate")), true);
    EXPECT_TRUE(c->read(autoUpdateProvider));
}

TEST_F(Prompt, TheSectionIsAbsentWithoutAnUpdatePlatform) {
    make({updatePlatformProvider.overrideWithValue(std::optional<QString>())});
    QWidget host;
    auto* col = new QVBoxLayout(&host);
    auto* section = new UpdateSettingsSection(*c);
    col->addWidget(section);
    // Showing the host would show its children too, so an invisible section must have hidden
    // itself.
    host.show();
    test::viewTurn();
    EXPECT_FALSE(section->isVisible());
}

TEST_F(Prompt, RestartNowTellsWhyItDidNotInstall) {
    for (const bool withdrawn : {true, false}) {
        SCOPED_TRACE(withdrawn);
        publish(QStringLiteral("2.0.1"));
        make();
        // No overlay is opened in this test, so the controller is activated by hand to make it
        // check and prepare the update.
        controller().activate();
        waitReady(QStringLiteral("2.0.1"));
        {
            // The section is built on *c, so this inner block has to end before c.reset() below.
            auto* section = new UpdateSettingsSection(*c);
            ToastPlacementScope scope(section);
            scope.resize(600, 400);
            scope.show();
            test::viewTurn();
            ASSERT_TRUE(section->installButton());
            clock->advance(6min);
            // Comes after the update is prepared; a release withdrawn or a server failing earlier
            // would leave nothing to install.
            if (withdrawn) updates().withdraw(QStringLiteral("windows"));
            else server.injectFault(kLatest, dev::Fault::serverError(500));
            section->installButton()->click();
            ASSERT_TRUE(waitUntil([&] { return scope.toasts().current().has_value(); }));
            test::viewTurn();
            EXPECT_EQ(scope.toasts().current()->text, withdrawn ? QStringLiteral("이 버전은 더 이상 제공되지 않아 설치하지 않았어요.")
                                                                : QStringLiteral("서버에 연결하지 못해 설치하지 않았어요. 잠시 뒤 다시 해 주세요."));
            // A failed connection keeps the row, so the user can try again with the prepared file.
            EXPECT_EQ(section->statusRow() != nullptr, !withdrawn);  // withdrawn: the row goes
            EXPECT_TRUE(starts_->isEmpty());
        }
        // The second round must start from nothing: without these steps the old container or the
        // stored prepared update would carry over into it.
        server.clearFaults();
        c.reset();
        prefs->remove(kPreparedUpdateKey);
    }
}
