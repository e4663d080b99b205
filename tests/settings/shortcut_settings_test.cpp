// Key combinations, the reserved key sets, the tolerant reader of the stored shortcut settings,
// the writes through the synced chat section, and the hint line's texts.

#include <QKeyEvent>

#include "core/platform_kind.h"
#include "settings/shortcut_list.h"
#include "settings_model/shortcut_settings.h"
#include "settings_model/user_prefs.h"
#include "store/session_fixture.h"

namespace kesto::test {
namespace {

using namespace std::chrono_literals;

// Each letter of mods switches on one flag: c is Ctrl, s is Shift, a is Alt, w is the Windows key.
// The letters may come in any sequence, but the initialiser follows the field order ctrl, shift,
// alt, meta, so a new field in KeyCombo has to be matched here. combo('j', "ca") gives key 0x6A
// with ctrl and alt set.
KeyCombo combo(std::uint64_t key, const char* mods) {
    const QString m = QString::fromLatin1(mods);
    return KeyCombo{key, m.contains('c'), m.contains('s'), m.contains('a'), m.contains('w')};
}

// The label order is Ctrl, Win, Alt, Shift, which is not the order of the fields or of the stored
// members. The key is held as a lower-case code point and shown in upper case.
TEST(KeyComboTest, LabelsKeepTheirOrderAndSpellTheKey) {
    EXPECT_EQ(combo('k', "csaw").labels(), (QStringList{"Ctrl", "Win", "Alt", "Shift", "K"}));
    EXPECT_EQ(combo('k', "csaw").joinedLabel(), QStringLiteral("Ctrl+Win+Alt+Shift+K"));
    EXPECT_EQ(keyLabel(keys::arrowDown), QStringLiteral("↓"));
    EXPECT_EQ(keyLabel(keys::escape), QStringLiteral("Esc"));
    EXPECT_EQ(keyLabel(0), QStringLiteral("?"));  // a key whose label is empty
    EXPECT_EQ(keyLabel(keys::pageUp), QStringLiteral("Page Up"));
}

// Several rules can match one combination, so the expected text also pins their order. Win+C gets
// the text-editing message although Win+K gets the Windows one, which means the editing check runs
// before the general Win check. Adding Alt takes Ctrl+C out of the editing set, while
// Ctrl+Alt+Delete moves from the editing message to the Windows one.
TEST(KeyComboTest, ValidateGivesTheFirstRuleThatApplies) {
    const QString onlyWithModifier = QStringLiteral("Ctrl 또는 Alt와 함께 누르는 키만 쓸 수 있어요");
    const QString enterTaken = QStringLiteral("Enter 조합은 보내기 · 줄바꿈에 쓰고 있어요");
    struct Case {
        KeyCombo combo;
        // An empty optional means that the combination may be bound.
        std::optional<QString> message;
    };
    const Case cases[] = {
        {combo('k', "s"), onlyWithModifier},
        {combo('k', ""), onlyWithModifier},
        {combo('k', "w"), QStringLiteral("Win+K는 Windows가 먼저 쓰는 키라 쓸 수 없어요")},
        {combo(keys::enter, "c"), enterTaken},
        {combo(keys::enter, "a"), enterTaken},
        {combo(keys::numpadEnter, "c"), enterTaken},
        {combo('c', "c"), QStringLiteral("Ctrl+C는 글을 고칠 때 쓰는 키라 쓸 수 없어요")},
        {combo('c', "w"), QStringLiteral("Win+C는 글을 고칠 때 쓰는 키라 쓸 수 없어요")},
        {combo('c', "ca"), std::nullopt},
        {combo(keys::del, "ca"), QStringLiteral("Ctrl+Alt+Delete는 Windows가 먼저 쓰는 키라 쓸 수 없어요")},
        {combo(keys::del, "c"), QStringLiteral("Ctrl+Delete는 글을 고칠 때 쓰는 키라 쓸 수 없어요")},
        {combo(keys::f4, "a"), QStringLiteral("Alt+F4는 Windows가 먼저 쓰는 키라 쓸 수 없어요")},
        {combo(keys::escape, "c"), QStringLiteral("Ctrl+Esc는 Windows가 먼저 쓰는 키라 쓸 수 없어요")},
        {combo('j', "cs"), std::nullopt},
    };
    for (const Case& c : cases) {
        // Adds the combination to the failure output, since the loop shares one EXPECT line
        // between the cases.
        SCOPED_TRACE(c.combo.joinedLabel().toStdString());
        EXPECT_EQ(c.combo.validate(), c.message);
    }
}

TEST(KeyComboTest, BrowserReservedKeys) {
    struct Case {
        KeyCombo combo;
        bool reserved;
    };
    const Case cases[] = {
        {combo('i', "cs"), true},           {combo(keys::f5, ""), true},        {combo(keys::f12, "a"), true},
        {combo('d', "ca"), false},          {combo('d', "a"), true},            {combo(keys::arrowLeft, "as"), true},
        {combo('1', "c"), true},            {combo('0', "c"), false},           {combo('i', "c"), false},
        {combo(keys::pageDown, "w"), true}, {combo(keys::del, "cs"), true},     {combo('k', "c"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.combo.joinedLabel().toStdString());
        EXPECT_EQ(c.combo.isBrowserReserved(), c.reserved);
    }
    // The same stored Ctrl+F5 is blocked or not depending on the platform, so a binding made on
    // the desktop can stay in the synced settings and be unusable on the web.
    ShortcutSettings s;
    s.keys.emplace_back(QStringLiteral("search"), combo(keys::f5, "c"));
    EXPECT_FALSE(isShortcutBlockedInBrowser(PlatformKind::windows, s, QStringLiteral("search")));
    EXPECT_TRUE(isShortcutBlockedInBrowser(PlatformKind::web, s, QStringLiteral("search")));
}

// Letters are stored as lower-case code points, whatever Shift says: Qt::Key_K is 0x4B, and the
// identifier is 0x6B. Keys without a character get numbers above 32 bits, which is why the
// identifier is a 64-bit type. The main Enter and the keypad Enter keep separate identifiers.
TEST(KeyComboTest, QtKeysMapOntoTheStoredIdentifiers) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        // Empty when Qt reports a key that has no identifier; such a key press cannot become a
        // binding.
        std::optional<std::uint64_t> id;
    };
    const Case cases[] = {
        {Qt::Key_K, Qt::ControlModifier, 0x6B},
        {Qt::Key_K, Qt::ShiftModifier, 0x6B},  // never the upper-case code point
        {Qt::Key_7, Qt::NoModifier, 0x37},
        {Qt::Key_Slash, Qt::ControlModifier, 0x2F},
        {Qt::Key_Period, Qt::NoModifier, 0x2E},
        {Qt::Key_Comma, Qt::NoModifier, 0x2C},
        {Qt::Key_Space, Qt::NoModifier, 0x20},
        {Qt::Key_Down, Qt::AltModifier, 0x1'0000'0301ULL},
        {Qt::Key_Return, Qt::NoModifier, 0x1'0000'000DULL},
        {Qt::Key_Enter, Qt::KeypadModifier, 0x2'0000'020DULL},
        {Qt::Key_F5, Qt::NoModifier, 0x1'0000'0805ULL},
        {Qt::Key_F12, Qt::NoModifier, 0x1'0000'080CULL},
        {Qt::Key_Meta, Qt::NoModifier, 0x2'0000'01F6ULL},
        {Qt::Key_unknown, Qt::NoModifier, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(keyIdOfQtKey(c.key, c.modifiers), c.id);
    }
}

TEST(ShortcutSettingsTest, ReaderCases) {
    auto read = [](const char* text) {
        // The parsed value is a named local because fromJson takes a pointer, and a null pointer
        // stands for nothing stored.
        const Json value = json::parse(QByteArray(text));
        return ShortcutSettings::fromJson(&value);
    };
    // Nothing stored: off, nothing switched off, no bindings.
    const ShortcutSettings none = ShortcutSettings::fromJson(nullptr);
    EXPECT_FALSE(none.enabled);
    EXPECT_TRUE(none.off.empty());
    EXPECT_TRUE(none.keys.empty());
    // With the master switch off each catalogue entry counts as disabled, even though the off set
    // is empty.
    for (const ShortcutEntry& e : shortcutCatalog()) EXPECT_FALSE(ShortcutSettings::isActionEnabled(none, bindingId(e)));
    // A number is not accepted as a boolean, so 1 leaves the switch off.
    EXPECT_FALSE(read(R"({"enabled": 1})").enabled);

    // Sixty valid ids keep the first fifty; bad elements are skipped without ending the walk.
    Json sixty = Json::object();
    sixty["off"] = Json::array();
    // Three elements that must be skipped: an id of 41 characters, one past the limit, an id with
    // a character that is not allowed, and a number instead of a string.
    sixty["off"].push_back(std::string(41, 'a'));
    sixty["off"].push_back("with-hyphen");
    sixty["off"].push_back(7);
    for (int i = 0; i < 60; ++i) sixty["off"].push_back("id" + std::to_string(i));
    const ShortcutSettings fifty = ShortcutSettings::fromJson(&sixty);
    // The limit counts accepted ids, not elements read. The array has 63 elements, three bad ones
    // first; if those used up places, the last id kept would be id46 instead of id49.
    EXPECT_EQ(fifty.off.size(), 50u);
    EXPECT_TRUE(fifty.off.count(QStringLiteral("id49")));
    EXPECT_FALSE(fifty.off.count(QStringLiteral("id50")));
    EXPECT_TRUE(read(R"({"off": ["abcdefghijabcdefghijabcdefghijabcdefghij"]})").off.size() == 1);  // 40 is fine

    struct Case {
        // The JSON text placed as the value of "search", so a case can also be something other
        // than an object.
        const char* binding;
        bool kept;
    };
    const Case cases[] = {
        {R"({"key": 107, "ctrl": true})", true},
        {R"({"key": 75, "ctrl": true})", false},                  // upper-case K
        {R"({"key": 107, "ctrl": 1})", false},                    // ctrl false, then no modifier
        {R"({"key": "107", "ctrl": true})", false},               // a string
        {R"({"key": 107.5, "ctrl": true})", false},               // a fraction
        {R"({"key": -1, "ctrl": true})", false},
        {R"({"key": 8589934850, "ctrl": true})", false},          // Shift Left
        {R"({"key": 4294967556, "ctrl": true})", false},          // Caps Lock
        {R"({"key": 4294969103, "ctrl": true})", false},          // Process
        {R"({"key": 1099511627776, "ctrl": true})", false},       // past the largest identifier
        {R"({"key": 1099511627775, "ctrl": true})", true},        // an unknown key, kept with its number
        {R"({"key": 4294967423, "ctrl": true, "alt": true})", false},  // Ctrl+Alt+Delete
        {R"([107])", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.binding);
        // The joined string is a temporary that lives until the end of this statement, long enough
        // for read() to parse the characters behind c_str().
        const ShortcutSettings s = read((std::string(R"({"keys": {"search": )") + c.binding + "}}").c_str());
        // A rejected binding leaves no entry at all, so the command falls back to having no stored
        // key instead of holding an invalid one.
        EXPECT_EQ(s.keys.size(), c.kept ? 1u : 0u);
    }
    Json many = Json::object();
    many["keys"] = Json::object();
    // All 55 commands get the same Alt+K. The reader does not drop bindings for sharing a
    // combination; the limit of 50 is what cuts the list.
    for (int i = 0; i < 55; ++i) many["keys"]["k" + std::to_string(i)] = json::parse(QByteArray(R"({"key": 107, "alt": true})"));
    EXPECT_EQ(ShortcutSettings::fromJson(&many).keys.size(), 50u);
}

TEST(ShortcutSettingsTest, EqualityIgnoresOrderAndTheStoredFormRoundTrips) {
    ShortcutSettings a;
    a.enabled = true;
    a.off = {QStringLiteral("menu3"), QStringLiteral("help")};
    a.keys = {{QStringLiteral("search"), combo('j', "ca")}, {QStringLiteral("menu2"), combo(keys::f5, "c")}};
    ShortcutSettings b = a;
    // Reverses just the copy, so the two lists hold equal pairs in different positions. After this
    // b.keys[0] is the menu2 binding, and the change of its shift flag below must make the values
    // differ.
    std::reverse(b.keys.begin(), b.keys.end());
    EXPECT_EQ(a, b);
    b.keys[0].second.shift = true;
    EXPECT_NE(a, b);

    const Json stored = a.toJson();
    // The ids in off come out sorted, because they are held in a set, while the bindings keep
    // their insertion order: search stands before menu2. False modifiers are written out too. The
    // key 4294969349 is 0x1'0000'0805, the identifier of F5.
    EXPECT_EQ(json::dump(stored),
              QByteArray(R"({"enabled":true,"off":["help","menu3"],"keys":{"search":{"key":106,"ctrl":true,"shift":false,)"
                         R"("alt":true,"meta":false},"menu2":{"key":4294969349,"ctrl":true,"shift":false,"alt":false,"meta":false}}})"));
    const ShortcutSettings back = ShortcutSettings::fromJson(&stored);
    EXPECT_EQ(back, a);
    // Checked apart from the equality above, which would also hold if the order had been lost.
    EXPECT_EQ(back.keys.front().first, QStringLiteral("search"));  // insertion order kept
}

// The last argument changes the text in the switched-off case: true gives the wording about
// pressing the hint, false the one pointing at the switch above. When shortcuts are on, the hint
// spells the current binding of help, the default Ctrl+/ or the stored one, unless help itself is
// in the off set.
TEST(ShortcutSettingsTest, HintTexts) {
    ShortcutSettings on;
    on.enabled = true;
    EXPECT_EQ(shortcutHintText(PlatformKind::windows, on, false), QStringLiteral("어디서든 Ctrl+/로 이 목록을 열어요"));
    ShortcutSettings custom = on;
    custom.keys.emplace_back(QStringLiteral("help"), combo('h', "cs"));
    EXPECT_EQ(shortcutHintText(PlatformKind::windows, custom, true), QStringLiteral("어디서든 Ctrl+Shift+H로 이 목록을 열어요"));
    ShortcutSettings helpOff = on;
    helpOff.off = {QStringLiteral("help")};
    EXPECT_EQ(shortcutHintText(PlatformKind::windows, helpOff, false), QStringLiteral("단축키 목록을 여는 키가 꺼져 있어요"));
    const ShortcutSettings off;
    EXPECT_EQ(shortcutHintText(PlatformKind::windows, off, true), QStringLiteral("단축키가 꺼져 있어요 — 눌러서 켜고 바꿀 수 있어요"));
    EXPECT_EQ(shortcutHintText(PlatformKind::windows, off, false), QStringLiteral("단축키가 꺼져 있어요 — 위 스위치로 켤 수 있어요"));
}

TEST(ShortcutSettingsTest, TitlesAndSpokenKeys) {
    const std::vector<ShortcutEntry> ctrlEnter = shortcutCatalog(false, ComposerSendKey::ctrlEnter);
    // A reference into the local vector, which must outlive it.
    const ShortcutEntry& newline = ctrlEnter.back();
    ASSERT_EQ(newline.command, ShortcutCommand::newline);
    // When Ctrl+Enter sends, both Enter and Shift+Enter make a new line, so the entry carries two
    // alternatives. The spoken form joins alternatives with a word and the keys inside one with a
    // plus sign.
    EXPECT_EQ(newline.keyLabels.size(), 2u);
    EXPECT_EQ(spokenKeys(newline), QStringLiteral("Enter 또는 Shift + Enter"));
    // Found by position: adding or moving an entry near the start of the catalogue changes what
    // index 4 gives.
    const ShortcutEntry& menu1 = ctrlEnter[4];
    EXPECT_EQ(entryTitle(menu1, QStringLiteral("사내대화")), QStringLiteral("메뉴 1번으로 이동 (사내대화)"));
    EXPECT_EQ(entryTitle(menu1), QStringLiteral("메뉴 1번으로 이동"));
}

// ---- writes through the synced chat section --------------------------------------------------

class ShortcutSettingsStoreTest : public SessionTest {
protected:
    // The listener is attached before signing in, so notified also counts changes made while the
    // session opens. Tests must compare it with a value they took themselves, not with zero.
    void SetUp() override {
        SessionTest::SetUp();
        makeContainer();
        keepAlive = std::make_unique<Subscription>(container->listen(
            shortcutSettingsProvider, [this](const ShortcutSettings*, const ShortcutSettings&) { ++notified; }));
        seedTokens(QStringLiteral("u001"));
        signIn(QStringLiteral("u001"));
        // The holder is made again once the chat session opens: read it each time.
        ASSERT_TRUE(waitFor([&] {
            UserPrefsNotifier& prefs = container->read(userPrefsProvider.notifier());
            // Writing has to wait until the notifier has its session and has finished loading,
            // otherwise a test would start before the chat section is ready.
            return session() && prefs.session() && !prefs.loading();
        }));
    }
    void TearDown() override {
        // The subscription belongs to the container, so it is released before the base class takes
        // its own state down.
        keepAlive.reset();
        SessionTest::TearDown();
    }
    const ShortcutSettings& now() { return container->read(shortcutSettingsProvider); }
    std::optional<Json> chat() { return sectionOf(container->read(userPrefsProvider), PreferenceSection::chat); }
    std::unique_ptr<Subscription> keepAlive;
    int notified = 0;
};

TEST_F(ShortcutSettingsStoreTest, WritesKeepTheOtherChatKeysAndReadBack) {
    container->read(userPrefsProvider.notifier()).setChatValue(QStringLiteral("sendKey"), "ctrlEnter");
    EXPECT_FALSE(now().enabled);  // off until the user turns them on

    // now() is read again for each call, so each setter is handed settings that already include
    // the write before it.
    setShortcutsEnabled(*container, now(), true);
    setCommandOn(*container, now(), QStringLiteral("menu4"), false);
    setCommandOn(*container, now(), QStringLiteral("help"), false);
    setBinding(*container, now(), QStringLiteral("search"), combo('j', "ca"));
    setBinding(*container, now(), QStringLiteral("menu2"), combo('m', "ca"));
    setBinding(*container, now(), QStringLiteral("search"), combo('u', "ca"));  // replaced in place
    ASSERT_EQ(now().keys.size(), 2u);
    // search was bound first and then bound again. It still stands at index 0 with the new
    // combination, so a second binding neither adds an entry nor moves the old one.
    EXPECT_EQ(now().keys[0], std::make_pair(QStringLiteral("search"), combo('u', "ca")));
    // menu4 was switched off before help, yet the stored array is sorted.
    EXPECT_EQ(json::dump((*chat())["shortcuts"]["off"]), QByteArray(R"(["help","menu4"])"));
    EXPECT_EQ((*chat())["sendKey"], "ctrlEnter");

    // Resetting removes the stored pair, so one of the two bindings is left. Switching help on
    // again likewise takes its id out of the off set.
    resetBinding(*container, now(), QStringLiteral("search"));
    setCommandOn(*container, now(), QStringLiteral("help"), true);
    EXPECT_EQ(now().off, std::set<QString>{QStringLiteral("menu4")});
    EXPECT_EQ(now().keys.size(), 1u);

    resetAllShortcuts(*container, now());
    EXPECT_TRUE(now().enabled);  // the master switch stays
    EXPECT_TRUE(now().off.empty());
    EXPECT_TRUE(now().keys.empty());
}

TEST_F(ShortcutSettingsStoreTest, AnEqualValueNotifiesNobody) {
    setShortcutsEnabled(*container, now(), true);
    setBinding(*container, now(), QStringLiteral("search"), combo('j', "ca"));
    setCommandOn(*container, now(), QStringLiteral("menu1"), false);
    // Taken after the three writes above, whose notifications are expected, so a later difference
    // can come just from the writes below.
    const int before = notified;
    // A copy to compare with what now() gives after the next writes.
    const ShortcutSettings same = now();
    // The same document in another member order, and another chat key: no change for the watchers.
    container->read(userPrefsProvider.notifier())
        .setChatValue(QStringLiteral("shortcuts"),
                      json::parse(QByteArray(R"({"keys": {"search": {"meta": false, "alt": true, "shift": false, "ctrl": true,)"
                                             R"( "key": 106}}, "off": ["menu1", "menu1"], "enabled": true})")));
    container->read(userPrefsProvider.notifier()).setChatValue(QStringLiteral("sendKey"), "enter");
    // Gives a notification that is delivered late the time to arrive, so that the unchanged count
    // means something.
    test::pump(10ms);
    EXPECT_EQ(now(), same);
    EXPECT_EQ(notified, before);
}

}  // namespace
}  // namespace kesto::test
