/*
 * Drives the chat composer through real Qt events and checks what it shows and what it hands to
 * its owner. Three table tests come first and call the pure helpers for the Enter key, the mention
 * query and the mention ids, without a widget. The others share one fixture: a test sets the
 * starting text, mentions and candidates, calls make(), and then acts through the key, input
 * method and mouse helpers. The composer's callbacks append to the fixture's logs, which the
 * checks read next to the composer's own state. Since make() moves the options into the composer,
 * later changes to those starting fields do not reach it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>

#include "chat/composer.h"
#include "core/state_container.h"
#include "support/coro_test.h"
#include "ui/text_block.h"

using namespace kesto;

namespace {

// Department and position stay empty unless given, so a row with a name alone can be tested next
// to a full one.
UserRow member(const QString& id, const QString& name, std::optional<QString> dept = std::nullopt,
               std::optional<QString> position = std::nullopt) {
    UserRow u;
    u.id = id;
    u.name = name;
    u.departmentName = std::move(dept);
    u.position = std::move(position);
    return u;
}

// Only the two parts of a message that most checks compare; the whole message is kept in
// lastMessage for giveBack().
struct Sent {
    QString body;
    std::vector<QString> ids;
};

// A composer in a window of its own, recording what it hands over.
class ComposerTest : public ::testing::Test {
protected:
    // Call it once the starting fields are set and before any helper, because the helpers use
    // composer without a null check. The width picks the layout: 800 and 900 give the desktop one,
    // 400 the phone one.
    void make(ComposerSendKey key = ComposerSendKey::enter, int width = 800, bool drops = true) {
        // The send key reaches the composer through the container, so the override has to be in
        // place before the composer is built.
        container = std::make_unique<Container>(std::vector<Override>{sendKeyProvider.overrideWithValue(key)});
        Composer::Options o;
        o.initialText = initialText;
        o.initialMentions = initialMentions;
        o.mentionCandidates = candidates;
        o.onChanged = [this](const QString& text, const MentionPicks& m) {
            changes.push_back(text);
            lastMentions = m;
            // Changes and sends go into one common log, because two separate lists could not show
            // which of them came first.
            events.push_back(QStringLiteral("changed:") + text);
        };
        o.onSend = [this](const ComposerMessage& m) {
            sent.push_back({m.body, m.mentionIds});
            lastMessage = m;
            events.push_back(QStringLiteral("send:") + m.body);
        };
        o.onTyping = [this] { ++typings; };
        o.onCancelReply = [this] { ++cancels; };
        o.onAttach = [this] { ++attaches; };
        // Left unset when drops is false: an absent callback, not a flag, is what tells the
        // composer to refuse files.
        if (drops) o.onFilesDropped = [this](const QStringList& paths) { dropped.push_back(paths); };
        window = std::make_unique<QWidget>();
        auto* col = new QVBoxLayout(window.get());
        col->setContentsMargins(0, 0, 0, 0);
        // The stretch takes the spare height above, so the composer sits at the bottom and has
        // room to grow upwards.
        col->addStretch();
        // Created without a parent; adding it to the window's layout makes the window its owner,
        // hence the raw pointer.
        composer = new Composer(*container, std::move(o));
        col->addWidget(composer);
        window->resize(width, 500);
        window->show();
        // A widget reports hasFocus() only inside the active window, so activation goes before
        // setFocus().
        QApplication::setActiveWindow(window.get());
        composer->field()->setFocus();
        test::viewTurn();
    }
    // The window goes first because it owns the composer, which was built with a reference to the
    // container.
    void TearDown() override {
        window.reset();
        container.reset();
    }
    // For ASCII only, since QTest turns each character into a single-byte key; Hangul goes through
    // commit().
    void type(const QString& text) { QTest::keyClicks(composer->field(), text); }
    // What an input method sends: the preedit first, then the commit.
    void preedit(const QString& text) {
        // The text is only the composition in progress; with no commit string nothing is added to
        // the document yet.
        QInputMethodEvent e(text, {});
        QApplication::sendEvent(composer->field(), &e);
    }
    void commit(const QString& text) {
        // The default event has an empty preedit, so delivering it ends the composition as well as
        // inserting the text.
        QInputMethodEvent e;
        e.setCommitString(text);
        QApplication::sendEvent(composer->field(), &e);
    }
    // Builds the events by hand because QTest::keyClick offers no auto-repeat flag. The event
    // carries no text, so this suits keys handled by their code, such as Return, the arrows and
    // Backspace, and not letters.
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier, bool autoRepeat = false) {
        QKeyEvent press(QEvent::KeyPress, k, m, QString(), autoRepeat);
        QApplication::sendEvent(composer->field(), &press);
        QKeyEvent release(QEvent::KeyRelease, k, m, QString(), autoRepeat);
        QApplication::sendEvent(composer->field(), &release);
    }
    // setPlainText() leaves the caret at the start. Moving it to the end puts the whole text
    // before the caret, which is the part a mention query is read from.
    void setText(const QString& text) {
        composer->field()->setPlainText(text);
        composer->field()->moveCursor(QTextCursor::End);
    }
    // Counted in UTF-16 units, as QTextCursor does: one per Hangul syllable, two per emoji outside
    // the basic plane.
    int caret() const { return composer->field()->textCursor().position(); }
    // Finds a descendant by object name at any depth. The result is null if there is none of that
    // name and type, so tests check it where a missing widget would otherwise crash them.
    template <class T = QWidget>
    T* child(const QString& name) const {
        return composer->findChild<T*>(name);
    }

    // Read by make() alone; a test that wants a draft assigns these two first.
    QString initialText;
    MentionPicks initialMentions;
    // One name is the beginning of another on purpose: "김" lists u2 and u4 but not u3, and "@김철수"
    // also contains "@김철". Many expected ids and row numbers below depend on this order.
    std::vector<UserRow> candidates{member("u2", "김철수", QStringLiteral("개발팀"), QStringLiteral("과장")),
                                    member("u3", "이서연"), member("u4", "김철")};
    std::unique_ptr<Container> container;
    std::unique_ptr<QWidget> window;
    // Owned by the window and dangling once TearDown() has reset it.
    Composer* composer = nullptr;
    std::vector<QString> changes, events;
    // The mentions that came with the latest change report, which may differ from those of a sent
    // message.
    MentionPicks lastMentions;
    std::vector<Sent> sent;
    ComposerMessage lastMessage;
    std::vector<QStringList> dropped;
    int typings = 0, cancels = 0, attaches = 0;
};

}  // namespace

// The arguments after the key are, in order: pressed, auto-repeat, modifiers, composing and the
// send key setting. The table holds the first two and the composing flag fixed and varies the
// others; the checks after it vary those flags.
TEST(EnterKeyTable, KeysModifiersAndSendKey) {
    using A = EnterKeyAction;
    const auto S = ComposerSendKey::enter;
    const auto C = ComposerSendKey::ctrlEnter;
    const Qt::KeyboardModifiers none = Qt::NoModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier,
                                ctrlShift = Qt::ControlModifier | Qt::ShiftModifier, keypad = Qt::KeypadModifier,
                                alt = Qt::AltModifier, meta = Qt::MetaModifier;
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        ComposerSendKey sendKey;
        A expected;
    };
    // Shift is decided first: Ctrl+Shift+Return breaks the line under both settings, although
    // Ctrl+Return sends under both. The setting therefore matters only for Enter without Shift or
    // Ctrl.
    const Case cases[] = {
        {Qt::Key_Return, none, S, A::send},           {Qt::Key_Return, none, C, A::lineBreak},
        {Qt::Key_Return, shift, S, A::lineBreak},     {Qt::Key_Return, shift, C, A::lineBreak},
        {Qt::Key_Return, ctrl, S, A::send},           {Qt::Key_Return, ctrl, C, A::send},
        {Qt::Key_Return, ctrlShift, S, A::lineBreak}, {Qt::Key_Return, ctrlShift, C, A::lineBreak},
        // The keypad's Enter is the same key; Alt and the Windows key are not looked at.
        {Qt::Key_Enter, keypad, S, A::send},          {Qt::Key_Enter, keypad, C, A::lineBreak},
        {Qt::Key_Enter, keypad | ctrl, C, A::send},   {Qt::Key_Enter, keypad | shift, S, A::lineBreak},
        {Qt::Key_Return, alt, S, A::send},            {Qt::Key_Return, meta, C, A::lineBreak},
        // Other keys are the field's.
        {Qt::Key_A, none, S, A::passOn},              {Qt::Key_Tab, ctrl, S, A::passOn},
        {Qt::Key_Space, shift, C, A::passOn},
    };
    for (const Case& c : cases)
        EXPECT_EQ(enterKeyAction(c.key, true, false, c.mods, false, c.sendKey), c.expected)
            << "key " << c.key << " modifiers " << int(c.mods) << " send key " << int(c.sendKey);

    // A release passes on, a repeat does nothing, an open composition only commits.
    EXPECT_EQ(enterKeyAction(Qt::Key_Return, false, false, none, false, S), A::passOn);
    // Without this rule a held key would go on sending, or go on adding lines, for as long as it
    // is down.
    EXPECT_EQ(enterKeyAction(Qt::Key_Return, true, true, none, false, S), A::nothing);
    EXPECT_EQ(enterKeyAction(Qt::Key_Enter, true, true, ctrl, false, C), A::nothing);
    EXPECT_EQ(enterKeyAction(Qt::Key_Return, true, false, none, true, S), A::commitComposition);
    // The open composition is looked at before the repeat: the same key would give nothing if no
    // text were being composed.
    EXPECT_EQ(enterKeyAction(Qt::Key_Return, true, true, ctrl, true, C), A::commitComposition);
    // Composition changes the meaning of Enter alone; letters must still reach the field, or the
    // input method's user could not go on typing.
    EXPECT_EQ(enterKeyAction(Qt::Key_A, true, false, none, true, S), A::passOn);
}

// The expected pair is the text between "@" and the caret, and the index of the "@". In "안녕 @김철"
// the two syllables and the space take 0 to 2, so the query "김철" starts at 3.
TEST(MentionQueryTable, AtAfterStartOrWhiteSpaceOnly) {
    struct Case {
        QString text;
        int caret;  // -1: the end
        std::optional<MentionQuery> expected;
    };
    // The nearest "@" decides. In "@a@b" that is the one at index 2, which follows "a" and so
    // opens nothing; the search does not fall back to the one at index 0.
    const Case cases[] = {
        {"@", -1, MentionQuery{"", 0}},
        {"@김", -1, MentionQuery{"김", 0}},
        {"안녕 @김철", -1, MentionQuery{"김철", 3}},
        {"안녕\n@", -1, MentionQuery{"", 3}},
        {"안녕\t@이", -1, MentionQuery{"이", 3}},
        {QStringLiteral("안녕\u3000@이"), -1, MentionQuery{"이", 3}},  // the ideographic space
        {QStringLiteral("안녕\u00a0@이"), -1, MentionQuery{"이", 3}},
        {"mail@host", -1, std::nullopt},  // inside an e-mail address
        {"a1@", -1, std::nullopt},
        {"@김 ", -1, std::nullopt},       // a space ends the query
        {"@김\n", -1, std::nullopt},      // so does a line break at the caret
        {"@a@b", -1, std::nullopt},
        {"@@", -1, std::nullopt},
        {"", -1, std::nullopt},
        {"plain text", -1, std::nullopt},
        {"@김철수 안녕", 2, MentionQuery{"김", 0}},  // only the text before the caret counts
        {"x @이서연 y", 4, MentionQuery{"이", 2}},
    };
    for (const Case& c : cases) {
        // The table uses -1 as shorthand for the end, so it can't pass a truly negative caret;
        // that case is checked after the loop.
        const int caret = c.caret < 0 ? int(c.text.size()) : c.caret;
        EXPECT_EQ(mentionQueryBefore(c.text, caret), c.expected) << c.text.toStdString() << " @" << caret;
    }
    // The text is two units long, so a caret at 5 lies beyond it. The answer is no query, not one
    // clamped to the end.
    EXPECT_EQ(mentionQueryBefore("@김", 5), std::nullopt);  // no caret in the text
    EXPECT_EQ(mentionQueryBefore("@김", -1), std::nullopt);
}

// A pick counts as present when the body contains "@" followed by its name, with no check of what
// comes after the name. So "@김철수" also yields the id picked for "김철".
TEST(MentionIdsTable, PickedNamesStillInTheBody) {
    // The order matters: ids come out in the order of this list, wherever the names stand in the
    // body.
    const MentionPicks picks{{"김철수", "u2"}, {"김철", "u4"}, {"이서연", "u3"}};
    struct Case {
        QString body;
        std::vector<QString> ids;
    };
    const Case cases[] = {
        {"@김철수 안녕하세요", {"u2", "u4"}},  // the longer name also satisfies the shorter one's test
        {"@김철 안녕하세요", {"u4"}},
        {"@이서연 @김철수", {"u2", "u4", "u3"}},  // in picking order
        {"김철수 님", {}},                        // no "@"
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(mentionedIds(c.body, picks), c.ids) << c.body.toStdString();
}

// Only the ends are trimmed: the two leading and two trailing spaces go, the line break in the
// middle stays. The keypad's Enter is used for sending, so its modifier must not get in the way.
TEST_F(ComposerTest, EnterSendsTrimmedTextAndShiftEnterBreaksTheLine) {
    make();
    type("  hello");
    key(Qt::Key_Return, Qt::ShiftModifier);
    type("world  ");
    // text() gives the field as typed; trimming happens on the way out.
    EXPECT_EQ(composer->text(), "  hello\nworld  ");
    key(Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, "hello\nworld");
    EXPECT_EQ(composer->text(), "");
    // The field was cleared (and the draft dropped) before the message was handed on.
    ASSERT_GE(events.size(), 2u);
    // The size check above matters here, since size() - 2 would wrap round on a log of fewer than
    // two entries.
    EXPECT_EQ(events[events.size() - 2], "changed:");
    EXPECT_EQ(events.back(), "send:hello\nworld");
}

// With this setting plain Enter edits the text as a typed character would. Positions 2 to 4 hold
// "cd"; the break replaces them, and the caret lands after it at 2 + 1 = 3.
TEST_F(ComposerTest, CtrlEnterSendKeyBreaksTheLineReplacingTheSelection) {
    make(ComposerSendKey::ctrlEnter);
    type("abcdef");
    QTextCursor c = composer->field()->textCursor();
    // The first call moves the anchor too, the second only the position, and that makes the
    // selection.
    c.setPosition(2);
    c.setPosition(4, QTextCursor::KeepAnchor);
    // textCursor() returns a copy, so the selection has no effect until it is set back.
    composer->field()->setTextCursor(c);
    key(Qt::Key_Return);
    EXPECT_EQ(composer->text(), "ab\nef");
    EXPECT_EQ(caret(), 3);
    EXPECT_TRUE(sent.empty());
    key(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, "ab\nef");
}

// The text is three spaces, a line break and a space, which trims to nothing. Enter is still taken
// by the composer in that case; if it were passed on, the field would insert a line break.
TEST_F(ComposerTest, WhiteSpaceOnlyCannotBeSentAndEnterIsConsumed) {
    make();
    type("   ");
    key(Qt::Key_Return, Qt::ShiftModifier);
    type(" ");
    EXPECT_FALSE(composer->canSend());
    EXPECT_FALSE(child<QAbstractButton>("send")->isEnabled());
    key(Qt::Key_Return);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(composer->text(), "   \n ");  // no line break added by the consumed Enter
    // A disabled button ignores the click, so the mouse offers no way round the check made for the
    // key.
    QTest::mouseClick(child<QAbstractButton>("send"), Qt::LeftButton);
    EXPECT_TRUE(sent.empty());
}

// The first press sends "a" and empties the field. "b" stands for text that is there while the key
// is still held: a repeat treated as a press would send it, and one passed to the field would add
// a line.
TEST_F(ComposerTest, HoldingEnterSendsOnce) {
    make();
    type("a");
    key(Qt::Key_Return);
    type("b");
    for (int i = 0; i < 5; ++i) key(Qt::Key_Return, Qt::NoModifier, true);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, "a");
    EXPECT_EQ(composer->text(), "b");
}

// Each preedit replaces the one before, as one syllable is built up from "ㅎ" to "한". Enter in that
// state belongs to the composition, so it takes a second Enter, after the commit, to send.
TEST_F(ComposerTest, KoreanThroughTheInputMethodAndEnterWhileComposing) {
    make();
    preedit("ㅎ");
    preedit("하");
    preedit("한");
    EXPECT_TRUE(composer->field()->isComposing());
    key(Qt::Key_Return);  // commits, neither sends nor breaks the line
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(composer->text().contains('\n'));
    // The test plays the input method and delivers the commit itself. The later comparison with
    // "한글" would fail if Enter had also put the syllable into the text.
    commit("한");
    EXPECT_FALSE(composer->field()->isComposing());
    preedit("그");
    commit("글");
    EXPECT_EQ(composer->text(), "한글");
    // Only a lower bound, so the test does not fix how often typing is reported during a
    // composition.
    EXPECT_GE(typings, 1);
    EXPECT_EQ(changes.back(), "한글");
    key(Qt::Key_Return);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, "한글");
}

// The limit is 10,000 user-perceived characters, not UTF-16 units. One family emoji takes eight
// units but counts as one, so 10,000 of them, 80,000 units long, still pass and one more does not.
TEST_F(ComposerTest, GraphemeLimit) {
    make();
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");  // five code points, one cluster
    const QString jamo = QStringLiteral("\u1112\u1161\u11AB");                               // 한 in conjoining jamo
    struct Case {
        QString text;
        bool over;
    };
    // The last two rows show that spaces count: 10,001 spaces and an "x" make 10,002, which is
    // over the limit although the trimmed message would be one character.
    const Case cases[] = {
        {QString(10000, 'a'), false},
        {QString(10001, 'a'), true},
        {QString(9999, 'a') + family, false},
        {QString(10000, 'a') + family, true},
        {family.repeated(10000), false},
        {family.repeated(10001), true},
        {jamo.repeated(10000), false},
        {jamo.repeated(10000) + "b", true},
        {QString(9999, ' ') + "x", false},  // counted untrimmed
        {QString(10001, ' ') + "x", true},
    };
    auto* note = child<TextBlock>("composer-limit");
    ASSERT_NE(note, nullptr);
    for (const Case& c : cases) {
        setText(c.text);
        EXPECT_EQ(composer->isOverLimit(), c.over) << c.text.size();
        // The two are exact opposites here only because each text has something besides white
        // space in it.
        EXPECT_EQ(composer->canSend(), !c.over);
        EXPECT_EQ(note->isVisible(), c.over);
        EXPECT_EQ(child<QAbstractButton>("send")->isEnabled(), !c.over);
    }
    EXPECT_EQ(note->text(), "10,000자까지 보낼 수 있습니다");
    // Over the limit, Enter sends nothing and cuts nothing; the user keeps the text to shorten it.
    setText(QString(10001, 'a'));
    key(Qt::Key_Return);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(composer->text().size(), 10001);  // kept and editable
}

// Goes through one message with two mentions, the first picked with the mouse and the second
// through pickMention(). The list opens at the "@", narrows with the query and closes on the pick.
TEST_F(ComposerTest, MentionListPickAndSend) {
    make();
    type("hi ");
    EXPECT_FALSE(composer->mentionList()->isVisible());
    type("@");
    ASSERT_TRUE(composer->mentionList()->isVisible());
    EXPECT_EQ(composer->mentionModel()->rowCount(), 3);  // nothing typed: every member
    commit("김");
    ASSERT_EQ(composer->mentionModel()->rowCount(), 2);
    // Rows are found by a key made from the person's id and keep the candidates' order; -1 means
    // that the person is not listed.
    EXPECT_EQ(composer->mentionModel()->rowOfKey("mention-u2"), 0);
    EXPECT_EQ(composer->mentionModel()->rowOfKey("mention-u4"), 1);
    EXPECT_EQ(composer->mentionModel()->rowOfKey("mention-u3"), -1);
    const QModelIndex first = composer->mentionModel()->index(0);
    // The title joins name and position, while the department has a role of its own.
    EXPECT_EQ(first.data(MentionListModel::TitleRole).toString(), "김철수 과장");
    EXPECT_EQ(first.data(MentionListModel::DepartmentRole).toString(), "개발팀");
    EXPECT_LE(composer->mentionList()->height(), Composer::kMentionListMaxHeight);

    // A tap on the row picks it.
    const QRect r = composer->mentionList()->visualRect(first);
    QTest::mouseClick(composer->mentionList()->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(composer->text(), "hi @김철수 ");
    // Three for "hi ", four for "@김철수" and one for the space that the pick adds: the caret stands
    // at 8, ready for typing.
    EXPECT_EQ(caret(), 8);
    EXPECT_FALSE(composer->mentionList()->isVisible());
    EXPECT_EQ(composer->mentions(), (MentionPicks{{"김철수", "u2"}}));
    EXPECT_EQ(lastMentions, (MentionPicks{{"김철수", "u2"}}));
    // The click on the list must not take the focus, or the next key would miss the field.
    EXPECT_TRUE(composer->field()->hasFocus());

    // A second "@" opens the list only because the first pick left a space before it.
    type("@");
    commit("이");
    composer->pickMention(candidates[1]);
    key(Qt::Key_Return);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, "hi @김철수 @이서연");
    EXPECT_EQ(sent[0].ids, (std::vector<QString>{"u2", "u3"}));
    // The picks go with the sent text; otherwise a later message could carry ids from this one.
    EXPECT_TRUE(composer->mentions().empty());
}

// While the list is open, the arrows, Enter and Tab belong to it; once it is closed they act on
// the message again. The field keeps the focus throughout, so the keys are sent to the field, not
// to the list.
TEST_F(ComposerTest, TheMentionListFollowsTheKeys) {
    make();
    const auto highlighted = [&] {
        const int row = composer->mentionList()->currentIndex().row();
        // An empty id stands for no highlighted row, which also keeps a row of -1 from being used
        // as an index.
        return row < 0 ? QString() : composer->mentionModel()->rows()[size_t(row)].id;
    };
    type("@");
    ASSERT_TRUE(composer->mentionList()->isVisible());
    EXPECT_EQ(highlighted(), "u2");  // the first one, at once
    const QModelIndex current = composer->mentionList()->currentIndex();
    EXPECT_TRUE(composer->mentionList()->selectionModel()->isSelected(current));  // drawn highlighted
    // The steps go round the end in both directions: Down from the last row u4 returns to u2, and
    // Up from u2 goes to u4.
    struct Step {
        int key;
        const char* id;
    } steps[] = {{Qt::Key_Down, "u3"}, {Qt::Key_Down, "u4"}, {Qt::Key_Down, "u2"}, {Qt::Key_Up, "u4"}};
    for (const Step& s : steps) {
        key(s.key);
        EXPECT_EQ(highlighted(), s.id) << s.key;
    }
    // Narrowing keeps the highlighted person while listed.
    commit("김");
    ASSERT_EQ(composer->mentionModel()->rowCount(), 2);
    // u4 was in row 2 and is now in row 1. The highlight follows the person and not the row
    // number, so typing on does not change who Enter would pick.
    EXPECT_EQ(highlighted(), "u4");
    key(Qt::Key_Return);  // picks, sends nothing
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(composer->text(), "@김철 ");
    EXPECT_FALSE(composer->mentionList()->isVisible());

    type("@");
    commit("이");
    // Tab would normally move the focus to the next widget; here the open list uses it up.
    key(Qt::Key_Tab);  // picks and the focus stays
    EXPECT_EQ(composer->text(), "@김철 @이서연 ");
    EXPECT_TRUE(composer->field()->hasFocus());
    EXPECT_EQ(composer->mentions(), (MentionPicks{{"김철", "u4"}, {"이서연", "u3"}}));
    // Without the list, Enter sends again.
    key(Qt::Key_Return);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, "@김철 @이서연");
    EXPECT_EQ(sent[0].ids, (std::vector<QString>{"u4", "u3"}));
}

// The caret stands between "@김" and an existing space. The pick uses that space instead of adding
// a second one and steps over it: one, one, four and one characters put the caret at 7.
TEST_F(ComposerTest, APickBeforeASpaceLeavesOneSpace) {
    make();
    setText(QStringLiteral("앞 @김 뒤"));
    QTextCursor c = composer->field()->textCursor();
    c.setPosition(4);  // after "@김"
    // Moving the caret back to the query opens the list, with no text typed.
    composer->field()->setTextCursor(c);
    ASSERT_TRUE(composer->mentionList()->isVisible());
    composer->pickMention(candidates[0]);
    EXPECT_EQ(composer->text(), "앞 @김철수 뒤");
    EXPECT_EQ(caret(), 7);
}

// Two sides of one rule: an id is sent only if the name was picked and still stands in the body.
// The first mention was picked and then deleted, the second is in the body but was only typed.
TEST_F(ComposerTest, DeletedMentionSendsNoIdAndHandTypedNamesAreNoMentions) {
    make();
    type("@");
    composer->pickMention(candidates[0]);
    EXPECT_EQ(composer->text(), "@김철수 ");
    // "@김철수 " is five characters long, so five presses empty the field.
    for (int i = 0; i < 5; ++i) key(Qt::Key_Backspace);
    type("x @");
    commit("이서연");  // typed, never picked
    type(" ");          // the list closes; Enter sends again
    key(Qt::Key_Return);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, "x @이서연");
    EXPECT_TRUE(sent[0].ids.empty());
}

// Picks are held by name. Choosing another person with the same name replaces the id in place, so
// the first entry becomes u9 and no third one is added.
TEST_F(ComposerTest, RePickedNameKeepsItsPlaceAndTakesTheNewId) {
    make();
    type("@");
    composer->pickMention(candidates[0]);
    type("@");
    composer->pickMention(candidates[1]);
    type("@");
    // This person is not among the candidates; pickMention() takes the row it is given and does
    // not look it up.
    UserRow again = member("u9", "김철수");
    composer->pickMention(again);
    EXPECT_EQ(composer->mentions(), (MentionPicks{{"김철수", "u9"}, {"이서연", "u3"}}));
    // No query open: nothing is picked.
    composer->pickMention(candidates[2]);
    EXPECT_EQ(composer->mentions().size(), 2u);
}

// The button has to leave an "@" that really opens a query, so it puts a space in front where the
// caret follows a character other than white space. "abc" becomes "abc @", while "abc " and a
// fresh line get the "@" alone.
TEST_F(ComposerTest, MentionButtonInsertsTheTrigger) {
    make();
    struct Case {
        QString before;
        QString after;
    };
    const Case cases[] = {{"", "@"}, {"abc", "abc @"}, {"abc ", "abc @"}, {"줄\n", "줄\n@"}};
    auto* button = child<QAbstractButton>("mention");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->toolTip(), "멘션 (@)");
    for (const Case& c : cases) {
        setText(c.before);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(composer->text(), c.after);
        EXPECT_EQ(caret(), c.after.size());
        EXPECT_TRUE(composer->mentionList()->isVisible());
        EXPECT_EQ(composer->mentionModel()->rowCount(), 3);
    }
    // A selection is replaced.
    setText("hello world");
    QTextCursor cur = composer->field()->textCursor();
    // Positions 5 to 11 cover " world". With these gone the caret follows "hello", so the
    // separating space is added anew.
    cur.setPosition(5);
    cur.setPosition(11, QTextCursor::KeepAnchor);
    composer->field()->setTextCursor(cur);
    composer->insertMentionTrigger();
    EXPECT_EQ(composer->text(), "hello @");
}

TEST_F(ComposerTest, NoCandidatesNoMentionButtonAndNoList) {
    // Has to happen before make(), which copies the candidates into the options.
    candidates.clear();
    make();
    EXPECT_FALSE(child<QAbstractButton>("mention")->isVisible());
    type("@");
    EXPECT_FALSE(composer->mentionList()->isVisible());
}

// The owner hears about edits, not about the text it supplied itself or about caret moves.
// Otherwise opening a room with a draft would already look like a change.
TEST_F(ComposerTest, ChangesAreReportedOnlyForRealTextChanges) {
    initialText = "draft";
    initialMentions = {{"이서연", "u3"}};
    make();
    EXPECT_EQ(composer->text(), "draft");
    EXPECT_EQ(composer->mentions(), initialMentions);
    EXPECT_TRUE(changes.empty());
    composer->field()->moveCursor(QTextCursor::Start);  // a caret move alone
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(typings, 0);
    type("x");
    EXPECT_EQ(changes, (std::vector<QString>{"xdraft"}));
    // The report still carries the pick although "xdraft" does not contain the name; picks are
    // matched with the body on sending, not on each edit.
    EXPECT_EQ(lastMentions, initialMentions);
    EXPECT_EQ(typings, 1);
    composer->field()->selectAll();
    key(Qt::Key_Delete);
    EXPECT_EQ(changes.back(), "");
    // Emptying the field is reported as a change, so that a draft can go, but not as typing.
    EXPECT_EQ(typings, 1);  // the empty text is no typing
}

// An owner can return a message, for example one that could not be delivered. With an empty field
// its text and picks come back as they were; with newer text in the field, the message goes first
// and the new text follows on its own line.
TEST_F(ComposerTest, GiveBackRestoresTextAndMentions) {
    make();
    type("@");
    composer->pickMention(candidates[1]);
    commit("안녕");
    key(Qt::Key_Return);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(composer->text(), "");
    composer->giveBack(lastMessage);
    EXPECT_EQ(composer->text(), "@이서연 안녕");
    EXPECT_EQ(composer->mentions(), (MentionPicks{{"이서연", "u3"}}));
    EXPECT_EQ(changes.back(), "@이서연 안녕");  // the owner's draft comes back too
    // Typed meanwhile: kept after the message given back.
    key(Qt::Key_Return);
    type("new");
    composer->giveBack(lastMessage);
    EXPECT_EQ(composer->text(), "@이서연 안녕\nnew");
}

// The events go straight to the field's viewport, where Qt delivers drags over a text edit. The
// composer must take the files before the field turns them into text.
TEST_F(ComposerTest, DroppedLocalFilesInOrder) {
    make();
    auto drop = [&](const QList<QUrl>& urls) {
        // The events only point to the mime data, so it has to live until both have been sent.
        QMimeData mime;
        mime.setUrls(urls);
        const QPoint at = composer->field()->viewport()->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(composer->field()->viewport(), &enter);
        // Read between the two events, because the drop ends the hover.
        const bool hovered = composer->isDragHover();
        QDropEvent dropEvent(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(composer->field()->viewport(), &dropEvent);
        EXPECT_FALSE(composer->isDragHover());
        return hovered;
    };
    EXPECT_TRUE(drop({QUrl::fromLocalFile("/tmp/a.txt"), QUrl("https://example.com/x.png"), QUrl::fromLocalFile("/tmp/b c.pdf"),
                      QUrl::fromLocalFile("/tmp/ㄱ.hwp")}));
    ASSERT_EQ(dropped.size(), 1u);
    // The web link in the middle is left out, and the local files keep their order; the space in
    // one name and the Hangul in another arrive decoded.
    EXPECT_EQ(dropped[0], (QStringList{"/tmp/a.txt", "/tmp/b c.pdf", "/tmp/ㄱ.hwp"}));
    EXPECT_EQ(composer->text(), "");  // no file name was typed into the field
    // Nothing usable: no files handed over (a web link is the field's, as text).
    EXPECT_FALSE(drop({QUrl("https://example.com/x.png")}));
    EXPECT_FALSE(drop({}));
    EXPECT_EQ(dropped.size(), 1u);

    // Leaving clears the hover.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile("/tmp/a.txt")});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // Sent to the composer itself this time: the hover also has to work outside the text field.
    QApplication::sendEvent(composer, &enter);
    EXPECT_TRUE(composer->isDragHover());
    QDragLeaveEvent leave;
    QApplication::sendEvent(composer, &leave);
    EXPECT_FALSE(composer->isDragHover());
}

// Checks the composer's own setting and then an enter event on the field, which is a separate way
// in for files.
TEST_F(ComposerTest, WithoutADropCallbackFilesAreNotTaken) {
    make(ComposerSendKey::enter, 800, false);
    EXPECT_FALSE(composer->acceptDrops());
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile("/tmp/a.txt")});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(composer->field()->viewport(), &enter);
    EXPECT_FALSE(composer->isDragHover());
}

TEST_F(ComposerTest, PastedRichTextArrivesAsPlainText) {
    make();
    // The clipboard takes ownership in setMimeData(), so the object is not deleted here.
    auto* mime = new QMimeData;
    mime->setHtml("<b>굵게</b> <img src=x>");
    // The text differs from the HTML, which also has an image, so the result shows which of the
    // two was pasted. The tags stay as plain characters.
    mime->setText("<b>굵게</b>");
    QApplication::clipboard()->setMimeData(mime);
    composer->field()->paste();
    EXPECT_EQ(composer->text(), "<b>굵게</b>");
}

// Object names, tooltips and sizes are checked exactly, as other code and tests may find widgets
// by them; the field's height has only a lower bound.
TEST_F(ComposerTest, DesktopLayoutKeysAndTexts) {
    make(ComposerSendKey::enter, 900);
    EXPECT_FALSE(composer->isPhoneLayout());
    ASSERT_NE(child("composer-box"), nullptr);
    EXPECT_TRUE(child("composer-box")->isVisible());
    EXPECT_TRUE(child("composer-toolbar")->isVisible());
    EXPECT_EQ(child("composer-toolbar")->height(), 34);
    auto* attach = child<QAbstractButton>("attach");
    ASSERT_NE(attach, nullptr);
    EXPECT_TRUE(attach->isVisible());
    EXPECT_EQ(attach->toolTip(), "파일 첨부");
    QTest::mouseClick(attach, Qt::LeftButton);
    EXPECT_EQ(attaches, 1);
    EXPECT_EQ(child<TextBlock>("composer-hint")->text(), "Enter 보내기 · Shift+Enter 줄바꿈");
    EXPECT_EQ(composer->field()->objectName(), "composer");
    EXPECT_EQ(composer->field()->placeholderText(), "메시지를 입력하세요");
    EXPECT_GE(composer->field()->height(), 36);
    auto* send = child<QAbstractButton>("send");
    EXPECT_EQ(send->size(), QSize(36, 36));
    EXPECT_EQ(send->toolTip(), "보내기");
    EXPECT_FALSE(send->isEnabled());
    type("x");
    EXPECT_TRUE(send->isEnabled());
    QTest::mouseClick(send, Qt::LeftButton);
    EXPECT_EQ(sent.size(), 1u);
}

// The hint is built from the send key, so it must change along with what Enter does.
TEST_F(ComposerTest, CtrlEnterHint) {
    make(ComposerSendKey::ctrlEnter);
    EXPECT_EQ(child<TextBlock>("composer-hint")->text(), "Ctrl+Enter 보내기 · Enter 줄바꿈");
}

// A narrow composer hides the box and the mention button and uses larger buttons; mentions are
// still reached by typing "@". Widening the window must switch the layout without losing the text.
TEST_F(ComposerTest, PhoneLayoutAndTheWayBack) {
    make(ComposerSendKey::enter, 400);
    EXPECT_TRUE(composer->isPhoneLayout());
    EXPECT_FALSE(child("composer-box")->isVisible());
    auto* attach = child<QAbstractButton>("attach");
    ASSERT_NE(attach, nullptr);
    EXPECT_TRUE(attach->isVisible());
    EXPECT_EQ(attach->toolTip(), "첨부");
    EXPECT_EQ(attach->size(), QSize(48, 48));
    EXPECT_FALSE(child<QAbstractButton>("mention")->isVisible());
    EXPECT_EQ(child<QAbstractButton>("send")->size(), QSize(48, 48));
    EXPECT_EQ(composer->field()->placeholderText(), "메시지 입력");
    type("@");
    EXPECT_TRUE(composer->mentionList()->isVisible());  // typing "@" still opens the list

    // The text stays with the field when the window widens.
    window->resize(900, 500);
    // The switch follows from the resize, so the view gets a turn before the checks.
    test::viewTurn();
    EXPECT_FALSE(composer->isPhoneLayout());
    EXPECT_TRUE(child("composer-box")->isVisible());
    EXPECT_EQ(composer->text(), "@");
    // Looked up again by name, so the check does not depend on the earlier pointer still being the
    // button in use.
    EXPECT_EQ(child<QAbstractButton>("attach")->toolTip(), "파일 첨부");
}

// The owner controls the bar: setReply() with a name shows it, and with nullopt hides it. The
// cancel button only calls onCancelReply, and the test then clears the reply as an owner would.
TEST_F(ComposerTest, ReplyBar) {
    make();
    auto* bar = child("reply-preview");
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isVisible());
    composer->setReply(QStringLiteral("이서연"), QStringLiteral("<b>내일</b> 회의"));
    EXPECT_TRUE(bar->isVisible());
    const auto blocks = bar->findChildren<TextBlock*>();
    ASSERT_EQ(blocks.size(), 1);
    // Name and quoted text share one block, and markup in the quote is shown as typed.
    EXPECT_EQ(blocks[0]->text(), "이서연에게 답장: <b>내일</b> 회의");
    auto* cancel = bar->findChild<QAbstractButton*>("reply-cancel");
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->toolTip(), "답장 취소");
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(cancels, 1);
    composer->setReply(std::nullopt, QString());
    EXPECT_FALSE(bar->isVisible());
}

// Heights are compared with each other and not with pixel numbers, which depend on the font. Ten
// lines must give the height of six; the others are reached by scrolling.
TEST_F(ComposerTest, FieldGrowsToSixLinesThenScrolls) {
    make();
    const int one = composer->field()->height();
    setText("1\n2\n3");
    test::viewTurn();
    const int three = composer->field()->height();
    EXPECT_GT(three, one);
    setText("1\n2\n3\n4\n5\n6");
    test::viewTurn();
    const int six = composer->field()->height();
    setText("1\n2\n3\n4\n5\n6\n7\n8\n9\n10");
    test::viewTurn();
    EXPECT_GT(six, three);
    EXPECT_EQ(composer->field()->height(), six);
}
