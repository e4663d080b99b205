// The shortcuts screen's editing rows against the synced settings: recording a combination key by
// key, the reasons one is refused, the row's controls, and the list around the rows.

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "frame_model/rail_menu_layout.h"
#include "settings/shortcut_edit_row.h"
#include "settings/shortcut_list.h"
#include "settings_model/shortcut_settings.h"
#include "settings_model/user_prefs.h"
#include "store/session_fixture.h"
#include "ui/buttons.h"
#include "ui/controls.h"
#include "ui/rows.h"
#include "ui/text_block.h"

namespace kesto::test {
namespace {

using namespace std::chrono_literals;

// The letters in mods switch on the modifiers: c, s and a are Ctrl, Shift and Alt. The key is the
// character's code in lower case, so combo('j', "ca") is Ctrl+Alt+J, and 107 in the table below is
// the same key as 'k'.
KeyCombo combo(std::uint64_t key, const char* mods) {
    const QString m = QString::fromLatin1(mods);
    return KeyCombo{key, m.contains('c'), m.contains('s'), m.contains('a'), m.contains('w')};
}

// Five numbered rail entries: menu6 and menu7 open nothing.
RailMenuLayout fiveRailEntries() {
    // The numbers follow this order, so talk is menu1 and mail is menu5. The settings entry in the
    // bottom group gets no number, which leaves menu6 without a target.
    RailMenuLayout rail;
    rail.order = {RailMenuItem::talk, RailMenuItem::org, RailMenuItem::notices, RailMenuItem::approvals, RailMenuItem::mail};
    rail.bottom = {RailMenuItem::settings};
    return rail;
}

// One key event as the platform sends it to the focused widget.
struct Step {
    // key and mods matter for press, release and repeat; the other two kinds ignore them.
    enum Kind { press, release, repeat, preedit, focusAway } kind = press;
    int key = 0;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
};
Step press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) { return {Step::press, key, mods}; }

// Shows the real shortcut list for a signed-in user and plays key steps into whatever has the
// focus, so a capture is tested along the same path that typed keys take.
class ShortcutEditTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        makeContainer({railMenuLayoutProvider.overrideWithValue(fiveRailEntries())});
        // The callback is empty on purpose: the subscription is held so that the settings provider
        // keeps a listener between the tests' reads.
        keepAlive = std::make_unique<Subscription>(
            container->listen(shortcutSettingsProvider, [](const ShortcutSettings*, const ShortcutSettings&) {}));
        seedTokens(QStringLiteral("u001"));
        signIn(QStringLiteral("u001"));
        // Having a session isn't enough. The synced preferences must also be attached to it and
        // have finished loading, so that no test writes its settings while stored ones are still
        // coming in.
        ASSERT_TRUE(waitFor([&] {
            UserPrefsNotifier& prefs = container->read(userPrefsProvider.notifier());
            return session() && prefs.session() && !prefs.loading();
        }));
    }
    // From the outside in: first the widgets that use the container, then the subscription on it,
    // then the base class with the rest.
    void TearDown() override {
        window.reset();
        keepAlive.reset();
        SessionTest::TearDown();
    }
    // Returns the container's present state by reference; tests call it again after a change and
    // don't hold on to an older result.
    const ShortcutSettings& now() { return container->read(shortcutSettingsProvider); }
    void put(const ShortcutSettings& settings) {
        // Goes through the same saving function for every start state, and the view turn lets an
        // open list follow before the test continues.
        saveShortcutSettings(*container, settings);
        viewTurn();
    }
    // A window with the settings form of the list and a text field beside it.
    ShortcutList* show(int width = 640) {
        // Replaces an earlier window, which destroys the list and the text field in it. Both raw
        // pointers are set again below, and rows kept from before are dead.
        window = std::make_unique<QWidget>();
        auto* col = new QVBoxLayout(window.get());
        elsewhere = new QLineEdit(window.get());
        col->addWidget(elsewhere);
        list = new ShortcutList(*container, true, window.get());
        col->addWidget(list);
        window->resize(width, 1400);
        window->show();
        // Qt gives keyboard focus only within the active window. Without this, focusWidget() could
        // stay null and the keys would never reach the capturing row.
        QApplication::setActiveWindow(window.get());
        viewTurn();
        pump();
        return list;
    }
    ShortcutEditRow* row(const QString& id) { return list->editRow(id); }
    void startCapture(const QString& id) {
        QTest::mouseClick(row(id)->keyBox(), Qt::LeftButton);
        pump();  // the focus moves after the next frame
    }
    void send(const Step& s) {
        // Keys go to the focused widget as they would from the platform; the window stands in when
        // nothing has the focus.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        switch (s.kind) {
        case Step::press: QTest::keyPress(target, Qt::Key(s.key), s.mods); break;
        case Step::release: QTest::keyRelease(target, Qt::Key(s.key), s.mods); break;
        case Step::repeat: {
            // Built by hand because the last argument marks the event as an auto-repeat, which
            // QTest::keyPress has no parameter for.
            QKeyEvent e(QEvent::KeyPress, s.key, s.mods, QString(), true);
            QApplication::sendEvent(target, &e);
            break;
        }
        case Step::preedit: {
            // Text being composed without a commit, as an input method sends it after the first
            // key of a Korean syllable.
            QInputMethodEvent e(QStringLiteral("ㅎ"), {});
            QApplication::sendEvent(target, &e);
            break;
        }
        case Step::focusAway: elsewhere->setFocus(); break;
        }
        // A step may both change the settings and move the focus. The view turn covers the first
        // and the pump the second, so the next step meets a settled row.
        viewTurn();
        pump();
    }
    std::unique_ptr<Subscription> keepAlive;
    std::unique_ptr<QWidget> window;
    // Both belong to the window and are valid until it is reset or show() runs again.
    QLineEdit* elsewhere = nullptr;
    ShortcutList* list = nullptr;
};

// Shortcuts switched on, with no key changed and no single command switched off.
ShortcutSettings on() {
    ShortcutSettings s;
    s.enabled = true;
    return s;
}

TEST_F(ShortcutEditTest, CaptureSequences) {
    ShortcutSettings menu1Rebound = on();
    // Moving menu1 to Ctrl+Alt+M frees its default Ctrl+1, so the search row may take that
    // combination in the case that starts from here.
    menu1Rebound.keys.emplace_back(QStringLiteral("menu1"), combo('m', "ca"));
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    struct Case {
        const char* name;
        ShortcutSettings start;
        std::vector<Step> steps;
        bool stillCapturing;
        std::optional<QString> error;
        std::optional<KeyCombo> stored;  // the search row's binding after the steps
    };
    const std::vector<Case> cases = {
        {"ctrl shift k is stored", on(), {press(Qt::Key_K, ctrlShift)}, false, std::nullopt, combo(107, "cs")},
        {"ctrl 1 is menu1's", on(), {press(Qt::Key_1, ctrl)}, false, QStringLiteral("Ctrl+1는 이미 ‘메뉴 1번으로 이동’에 쓰고 있어요"),
         std::nullopt},
        {"ctrl 1 once menu1 is rebound", menu1Rebound, {press(Qt::Key_1, ctrl)}, false, std::nullopt, combo('1', "c")},
        {"the row's own keys", on(), {press(Qt::Key_K, ctrl)}, false, std::nullopt, combo('k', "c")},
        {"switched off, still in use", [] {
             // A command that is switched off keeps its claim on its keys, so help still blocks
             // Ctrl+/ and can be switched on again later without a clash.
             ShortcutSettings s = on();
             s.off = {QStringLiteral("help")};
             return s;
         }(), {press(Qt::Key_Slash, ctrl)}, false, QStringLiteral("Ctrl+/는 이미 ‘단축키 목록’에 쓰고 있어요"), std::nullopt},
        {"modifiers alone wait", on(), {press(Qt::Key_Control, ctrl), press(Qt::Key_Shift, ctrlShift)}, true, std::nullopt,
         std::nullopt},
        {"escape cancels", on(), {press(Qt::Key_Control, ctrl), press(Qt::Key_Escape)}, false, std::nullopt, std::nullopt},
        {"ctrl escape is refused", on(), {press(Qt::Key_Escape, ctrl)}, false,
         QStringLiteral("Ctrl+Esc는 Windows가 먼저 쓰는 키라 쓸 수 없어요"), std::nullopt},
        {"a plain key is refused", on(), {press(Qt::Key_A)}, false, QStringLiteral("Ctrl 또는 Alt와 함께 누르는 키만 쓸 수 있어요"),
         std::nullopt},
        {"releases and repeats are swallowed", on(),
         {{Step::release, Qt::Key_K, ctrl}, {Step::repeat, Qt::Key_K, ctrl}}, true, std::nullopt, std::nullopt},
        {"a composition waits", on(), {{Step::preedit}, {Step::release, Qt::Key_K}}, true, std::nullopt, std::nullopt},
        {"a composition, then the keys", on(), {{Step::preedit}, press(Qt::Key_J, Qt::ControlModifier | Qt::AltModifier)}, false,
         std::nullopt, combo('j', "ca")},
        {"the meta key is win", on(), {press(Qt::Key_J, Qt::ControlModifier | Qt::MetaModifier)}, false,
         QStringLiteral("Ctrl+Win+J는 Windows가 먼저 쓰는 키라 쓸 수 없어요"), std::nullopt},
        {"focus lost ends quietly", on(), {{Step::focusAway}}, false, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the whole settings, so a binding stored by the case before doesn't carry over.
        put(c.start);
        show();
        startCapture(QStringLiteral("search"));
        ShortcutEditRow* search = row(QStringLiteral("search"));
        ASSERT_TRUE(search->capturing());
        EXPECT_EQ(QApplication::focusWidget(), search->captureFocus());
        // The row's own flag and the global one are checked together, here and after the steps;
        // they must never disagree, since the global one speaks for whichever row is recording.
        EXPECT_TRUE(isCapturingShortcut());
        EXPECT_NE(search->findChild<TextBlock*>(QStringLiteral("shortcut-capturing")), nullptr);
        for (const Step& s : c.steps) send(s);
        // Looked up again because a stored combination changes the settings, and the list
        // refreshes its rows from them.
        search = row(QStringLiteral("search"));
        ASSERT_NE(search, nullptr);
        EXPECT_EQ(search->capturing(), c.stillCapturing);
        EXPECT_EQ(isCapturingShortcut(), c.stillCapturing);
        EXPECT_EQ(search->error(), c.error);
        auto* errorText = search->findChild<TextBlock*>(QStringLiteral("shortcut-error-search"));
        EXPECT_EQ(errorText->isVisible(), c.error.has_value());
        // Null means the command has no custom keys and uses its defaults.
        const KeyCombo* stored = now().binding(QStringLiteral("search"));
        const KeyCombo* before = c.start.binding(QStringLiteral("search"));
        if (c.stored) {
            ASSERT_NE(stored, nullptr);
            EXPECT_EQ(*stored, *c.stored);
            EXPECT_TRUE(search->findChild<QWidget*>(QStringLiteral("shortcut-reset-search"))->isVisible());
        } else {
            // Nothing may have been written. No start state binds search, so both are null: after
            // the refused Ctrl+1, for example, the row still has its default keys.
            EXPECT_EQ(stored == nullptr, before == nullptr);
        }
        // Two endings are left out: a refusal, and the focus moving elsewhere, where pulling it
        // back would take it from the field the user just chose.
        if (!c.stillCapturing && !c.error && c.steps.front().kind != Step::focusAway) {
            EXPECT_EQ(QApplication::focusWidget(), search->keyBox());  // given back to the key box
        }
        // Whatever happened, a focus move ends a capture that is still running.
        elsewhere->setFocus();
        pump();
        EXPECT_FALSE(isCapturingShortcut());
    }
}

TEST_F(ShortcutEditTest, StoredKeysShowAsCapsAndTheRowTellsWhatItDoes) {
    put(on());
    show();
    startCapture(QStringLiteral("search"));
    send(press(Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier));
    ShortcutEditRow* search = row(QStringLiteral("search"));
    QStringList caps;
    // The caps are found in child order, which is the order they are read in: modifiers first,
    // then the key in upper case although it is stored in lower case.
    for (KeyCap* cap : search->keyBox()->findChildren<KeyCap*>()) caps << cap->label();
    EXPECT_EQ(caps, (QStringList{QStringLiteral("Ctrl"), QStringLiteral("Shift"), QStringLiteral("K")}));
    EXPECT_EQ(search->keyBox()->accessibleName(), QStringLiteral("전체 검색 키 바꾸기, 지금 Ctrl + Shift + K"));
    // "기본값" returns it to its default keys.
    auto* reset = search->findChild<AppButton*>(QStringLiteral("shortcut-reset-search"));
    ASSERT_TRUE(reset->isVisible());
    reset->click();
    viewTurn();
    // A reset removes the custom entry and doesn't write the default keys as a new one, so the
    // binding is null again and the reset button has nothing left to offer.
    EXPECT_EQ(now().binding(QStringLiteral("search")), nullptr);
    EXPECT_FALSE(reset->isVisible());
    // While recording the box says so, to the eye and to the screen reader.
    startCapture(QStringLiteral("search"));
    EXPECT_EQ(search->keyBox()->accessibleName(), QStringLiteral("전체 검색 키 바꾸기, 새 키 조합을 누르세요"));
    // A click on the box again stops without a message.
    QTest::mouseClick(search->keyBox(), Qt::LeftButton);
    pump();
    EXPECT_FALSE(search->capturing());
    EXPECT_FALSE(isCapturingShortcut());
    EXPECT_EQ(search->error(), std::nullopt);
}

TEST_F(ShortcutEditTest, StartingASecondRowStopsTheFirst) {
    put(on());
    show();
    startCapture(QStringLiteral("search"));
    // The click on the second row ends the first capture before its own goes on. The global flag
    // must still be true afterwards, so the first row's ending may not clear the second row's
    // entry.
    startCapture(QStringLiteral("help"));
    EXPECT_FALSE(row(QStringLiteral("search"))->capturing());
    EXPECT_EQ(row(QStringLiteral("search"))->error(), std::nullopt);
    EXPECT_TRUE(row(QStringLiteral("help"))->capturing());
    EXPECT_TRUE(isCapturingShortcut());
    send(press(Qt::Key_Escape));
    EXPECT_FALSE(row(QStringLiteral("help"))->capturing());
    EXPECT_FALSE(isCapturingShortcut());
}

// A refusal stays under the row across a rebuild of the list, and a row that goes takes its
// capture with it.
TEST_F(ShortcutEditTest, MessagesSurviveRebuildsAndAGoneRowLeavesTheRegistry) {
    put(on());
    show();
    startCapture(QStringLiteral("search"));
    // Ctrl+1 belongs to menu1, so the capture ends with a message under the row and stores
    // nothing.
    send(press(Qt::Key_1, Qt::ControlModifier));
    ShortcutEditRow* search = row(QStringLiteral("search"));
    ASSERT_TRUE(search->error().has_value());
    setCommandOn(*container, now(), QStringLiteral("menu3"), false);  // another change rebuilds the list
    viewTurn();
    // The same row object is reused across the rebuild, and that is what keeps the message, since
    // it lives in the row and not in the settings.
    EXPECT_EQ(row(QStringLiteral("search")), search);
    EXPECT_TRUE(search->error().has_value());
    startCapture(QStringLiteral("search"));
    EXPECT_EQ(search->error(), std::nullopt);  // a new capture clears it
    EXPECT_TRUE(isCapturingShortcut());
    // Destroys the row in the middle of a capture. If its entry stayed behind, the app would go on
    // believing that a combination is being recorded.
    window.reset();
    EXPECT_FALSE(isCapturingShortcut());
}

TEST_F(ShortcutEditTest, FixedRowsAndShortcutsOff) {
    // Default settings have shortcuts switched off as a whole, which the second half of this test
    // starts from.
    put(ShortcutSettings{});
    show();
    // These three have fixed keys: no box, no switch and no reset button are built for them, and a
    // text that says so takes their place.
    for (const char* id : {"close", "send", "newline"}) {
        SCOPED_TRACE(id);
        ShortcutEditRow* fixed = row(QString::fromLatin1(id));
        ASSERT_NE(fixed, nullptr);
        EXPECT_EQ(fixed->keyBox(), nullptr);
        EXPECT_EQ(fixed->findChild<QWidget*>(QStringLiteral("shortcut-keys-") + id), nullptr);
        EXPECT_EQ(fixed->findChild<QWidget*>(QStringLiteral("shortcut-on-") + id), nullptr);
        EXPECT_EQ(fixed->findChild<QWidget*>(QStringLiteral("shortcut-reset-") + id), nullptr);
        auto* always = fixed->findChild<TextBlock*>(QStringLiteral("shortcut-always-") + id);
        ASSERT_NE(always, nullptr);
        EXPECT_TRUE(always->text().startsWith(QStringLiteral("항상 켜짐")));
    }
    // Off: no switches, but the keys still record.
    auto* toggle = row(QStringLiteral("search"))->findChild<ToggleSwitch*>(QStringLiteral("shortcut-on-search"));
    // The switch is hidden and not removed, so this pointer is still good after shortcuts are
    // switched on below.
    EXPECT_FALSE(toggle->isVisible());
    startCapture(QStringLiteral("search"));
    send(press(Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier));
    ASSERT_NE(now().binding(QStringLiteral("search")), nullptr);
    // Recording a combination doesn't switch shortcuts on by the way.
    EXPECT_FALSE(now().enabled);
    // On: the switch shows and switches the one shortcut.
    setShortcutsEnabled(*container, now(), true);
    viewTurn();
    ASSERT_TRUE(toggle->isVisible());
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(toggle->accessibleName(), QStringLiteral("전체 검색 사용"));
    toggle->click();
    viewTurn();
    // Switching one command off puts its id in the set; its keys stay stored.
    EXPECT_EQ(now().off, std::set<QString>{QStringLiteral("search")});
    EXPECT_FALSE(toggle->isChecked());
}

TEST_F(ShortcutEditTest, MenuTargetsAndResetAll) {
    put(ShortcutSettings{});
    show();
    // The name in brackets comes from the rail entry at that position, and a number beyond the
    // five entries reads "(없음)".
    EXPECT_EQ(row(QStringLiteral("menu1"))->keyBox()->accessibleName(), QStringLiteral("메뉴 1번으로 이동 (사내대화) 키 바꾸기, 지금 Ctrl + 1"));
    EXPECT_TRUE(row(QStringLiteral("menu5"))->keyBox()->accessibleName().startsWith(QStringLiteral("메뉴 5번으로 이동 (메일) ")));
    for (const char* id : {"menu6", "menu7"})
        EXPECT_TRUE(row(QString::fromLatin1(id))->keyBox()->accessibleName().contains(QStringLiteral("번으로 이동 (없음) "))) << id;
    // A fresh install has nothing to reset; the master switch stays as it is.
    ASSERT_NE(list->resetAllButton(), nullptr);
    EXPECT_FALSE(list->resetAllButton()->isEnabled());
    // Two changes of different kinds: the master switch, which a reset leaves alone, and one
    // command switched off, which it undoes. Only the second gives the button something to do.
    setShortcutsEnabled(*container, now(), true);
    setCommandOn(*container, now(), QStringLiteral("menu4"), false);
    viewTurn();
    ASSERT_TRUE(list->resetAllButton()->isEnabled());
    list->resetAllButton()->click();
    viewTurn();
    EXPECT_TRUE(now().off.empty());
    EXPECT_TRUE(now().enabled);
    // Shortcuts are still switched on here, yet the button is disabled, so the master switch
    // doesn't count as a change to reset.
    EXPECT_FALSE(list->resetAllButton()->isEnabled());
}

TEST_F(ShortcutEditTest, NarrowRowsWrapTheirControlsUnderTheTitle) {
    put(on());
    show(360);
    ShortcutEditRow* search = row(QStringLiteral("search"));
    auto* controls = search->findChild<QWidget*>(QStringLiteral("shortcut-controls"));
    // The first text block in the row is its title.
    auto* title = search->findChildren<TextBlock*>().front();
    // Both heights are mapped into the row's coordinates before they are compared. At 360 the
    // controls begin at or below the title's lower edge; at 640 they begin above it, which puts
    // them on the same line.
    EXPECT_GE(controls->mapTo(search, QPoint()).y(), title->mapTo(search, QPoint(0, title->height())).y());
    window->resize(640, 1400);
    pump();
    EXPECT_LT(controls->mapTo(search, QPoint()).y(), title->mapTo(search, QPoint(0, title->height())).y());
}

TEST_F(ShortcutEditTest, TheSettingsCardLeadsToTheShortcutsScreen) {
    put(ShortcutSettings{});
    // Owns the section and is never shown; the texts are set without a visible window.
    QWidget host;
    auto* section = new ShortcutSettingsSection(*container, &host);
    viewTurn();
    EXPECT_EQ(section->row()->objectName(), QStringLiteral("settings-shortcuts"));
    EXPECT_EQ(section->titleBlock()->text(), QStringLiteral("단축키"));
    EXPECT_EQ(section->hint()->text(), QStringLiteral("단축키가 꺼져 있어요 — 눌러서 켜고 바꿀 수 있어요"));
}

// Calls the check directly with a list of entries, so the web's rules can be tested without
// running there.
TEST(CapturedComboTest, WebKeepsTheBrowsersKeysAndNamesTheWindowsOnlyEntries) {
    ShortcutSettings elsewhere;
    // Gives the room panel Ctrl+Shift+U as a custom combination, which must count as taken just
    // like a default one.
    elsewhere.keys.emplace_back(QStringLiteral("roomInfo"), combo('u', "cs"));
    const std::vector<ShortcutEntry> all = applyCustomBindings(shortcutCatalog(false, ComposerSendKey::enter), elsewhere);
    // Ctrl+N is also taken by the new chat command, as the next check shows. On the web the
    // browser's claim is reported first, because picking another command's keys wouldn't help
    // there.
    EXPECT_EQ(capturedComboProblem(PlatformKind::web, QStringLiteral("search"), all, combo('n', "c")),
              QStringLiteral("Ctrl+N는 브라우저가 먼저 쓰는 키라 쓸 수 없어요"));
    EXPECT_EQ(capturedComboProblem(PlatformKind::windows, QStringLiteral("search"), all, combo('n', "c")),
              QStringLiteral("Ctrl+N는 이미 ‘새 대화’에 쓰고 있어요"));
    // On the web the message adds that the other command belongs to the Windows app, since the
    // user won't find it working here.
    EXPECT_EQ(capturedComboProblem(PlatformKind::web, QStringLiteral("search"), all, combo('u', "cs")),
              QStringLiteral("Ctrl+Shift+U는 이미 ‘방 정보 패널 열고 닫기’ (Windows 앱)에 쓰고 있어요"));
    // A command's own present combination is no conflict, so recording it again is accepted.
    EXPECT_EQ(capturedComboProblem(PlatformKind::windows, QStringLiteral("roomInfo"), all, combo('u', "cs")), std::nullopt);
}

}  // namespace
}  // namespace kesto::test
