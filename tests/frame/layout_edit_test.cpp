// Layout editing mode on screen, in the desktop frame: drop areas, drags from heads and the tray,
// the tray's refusals and note, the guarded removal of mail, the heads' keyboard moves, the mail
// block's location guard, a piece's sub-page and the new-chat piece.

#include <gtest/gtest.h>

#include "support/test_chat_windows.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include "../core/routing_test_support.h"
#include "composition/app_router.h"
#include "core/router.h"
#include "frame/app_rail.h"
#include "core/workspace_layout.h"
#include "frame_model/layout_edit.h"
#include "frame/layout_edit_view.h"
#include "frame/main_frame.h"
#include "chat/new_chat_window.h"
#include "platform/chat_window_registry.h"
#include "core/clock.h"
#include "core/log.h"
#include "frame/rail_edit_item.h"
#include "frame_model/saved_layouts.h"
#include "core/section_events.h"
#include "frame/workspace_pieces.h"
#include "frame/workspace_tree_view.h"
#include "core/mail_compose_registry.h"
#include "mail/mail_pages.h"
#include "mail/mail_section_host.h"
#include "notices/notice_views.h"
#include "session/session_notifier.h"
#include "link/chat_session.h"
#include "support/coro_test.h"
#include "ui/dialogs.h"
#include "ui/filter_chips.h"
#include "ui/rows.h"
#include "ui/text_block.h"
#include "ui/toast.h"

namespace kesto {
namespace {

using B = LayoutBlock;

// No chat session starts: these tests are about the frame, not the user's database (which other
// tests running at the same time may hold).
Override noChatSession() {
    // Each container in these tests takes this override, also the two that are built without
    // EditFrame. The new-chat test relies on it as well: its button has to be disabled.
    return chatSessionProvider.overrideWith([](Ref& ref) { return std::make_shared<ChatSessionNotifier>(ref.container()); });
}

// Starts editing from any tree a test hands it, without going through the settings page.
// Everything else, such as cancelling, drops and the rail's order mode, is inherited, so the tests
// run the real notifier's code for it.
class EditForTest : public LayoutEditNotifier {
public:
    void begin(WorkspaceLayout layout) { setEditState(LayoutEditState{false, std::move(layout), layout.name, RailMenuLayout::defaults()}); }
};

// A signed-in main window with the workspace on and the test's edit notifier in place. The
// container is declared before the window, so the widgets are destroyed first, while the providers
// they read from still exist.
struct EditFrame {
    Container c{{test::sessionWithoutRestore(), noChatSession(), workspaceLayoutsEnabledProvider.overrideWithValue(true),
                 layoutEditProvider.overrideWith([](Ref&) { return std::shared_ptr<LayoutEditNotifier>(std::make_shared<EditForTest>()); })}};
    QWidget window;
    EditFrame() {
        c.read(sessionProvider.notifier()).setSession(SessionSignedIn{test::demoUser(), false});
        auto* col = new QVBoxLayout(&window);
        col->setContentsMargins(0, 0, 0, 0);
        col->addWidget(c.read(routerProvider)->view());
        window.resize(1280, 720);
        window.show();
        test::pump();
        go(QStringLiteral("/talk"));
    }
    MainFrame* frame() { return window.findChild<MainFrame*>(QStringLiteral("main-frame")); }
    WorkspaceTreeView* ws() { return frame()->workspace(); }
    // Valid because the override in this struct creates an EditForTest; with another notifier
    // behind the provider the cast would be wrong.
    EditForTest& edit() { return static_cast<EditForTest&>(c.read(layoutEditProvider.notifier())); }
    // A copy of the layout being edited. Call it only while editing is on: outside editing the
    // state is an empty optional and must not be dereferenced.
    WorkspaceLayout edited() { return c.read(layoutEditProvider)->layout; }
    void begin(LayoutNode root) {
        edit().begin(WorkspaceLayout{kDefaultLayoutName, std::move(root)});
        settle();
    }
    // Two rounds, so that work posted by the first round has also run before a test looks at the
    // widgets.
    void settle() {
        test::pump();
        test::pump();
    }
    void go(const QString& location) {
        c.read(routerProvider)->go(location);
        settle();
    }
    // Finds hidden widgets too. A null result therefore means the widget was not built, while a
    // widget that is merely hidden has to be checked with isVisible().
    template <class T = QWidget>
    T* find(const QString& key) { return window.findChild<T*>(key); }
    // Drag sessions work in global coordinates, so sources and targets are both given this way.
    static QPoint centreOf(QWidget* w) { return w->mapToGlobal(w->rect().center()); }
    // A drag from the source onto the point, as the pointer would run it.
    void drag(QWidget* source, DragPayload payload, QPoint to) {
        DragSession* s = DragSession::start(source, payload, QPixmap(10, 10), centreOf(source), {});
        s->moveTo(to);
        s->release(to);
        settle();
    }
    // Sends the key to the widget directly, so it needs no focus. Qt passes an ignored key press
    // on to the parents, so lastAccepted is true when the widget or one of its ancestors took the
    // key.
    void press(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, bool repeat = false) {
        QKeyEvent e(QEvent::KeyPress, key, mods, QString(), repeat);
        QCoreApplication::sendEvent(w, &e);
        lastAccepted = e.isAccepted();
        settle();
    }
    bool lastAccepted = false;
    // The question comes up some time after the click or drop that caused it, so this polls: up to
    // 50 rounds of 10 ms, about half a second. It returns null when no dialog appears.
    DialogFrame* dialog() {
        DialogFrame* d = nullptr;
        for (int i = 0; i < 50 && !d; ++i) {
            d = window.findChild<DialogFrame*>(QStringLiteral("mail-discard-dialog"));
            if (!d) test::pump(std::chrono::milliseconds(10));
        }
        return d;
    }
    // An ASSERT in a helper leaves only the helper. If the dialog or button is missing, the
    // failure is recorded here and the calling test still runs on, so its later checks may fail as
    // a consequence.
    void answer(const QString& key) {
        DialogFrame* d = dialog();
        ASSERT_TRUE(d);
        auto* b = d->findChild<QAbstractButton*>(key);
        ASSERT_TRUE(b);
        b->click();
        settle();
    }
};

// Mail shares a tab group with the body here. The keyboard test depends on that, because moving
// mail out has to create a third group.
const LayoutNode kListBodyMail = makeSplit(LayoutAxis::horizontal, {makeTabs({B::list}), makeTabs({B::body, B::mail})}, {300, 960}, 300);

// The compose form a mail page holds (the page puts a phone bar and banner around it).
MailComposeView* composeIn(QWidget* page) {
    // The page may be the form itself or may contain it. A null page gives null, so callers can
    // pass subPage() without checking it first.
    if (auto* view = qobject_cast<MailComposeView*>(page)) return view;
    return page ? page->findChild<MailComposeView*>() : nullptr;
}

TEST(LayoutEditTest, FiveDropAreasCoverABlockWithoutOverlap) {
    // The side strips run the full height and the top and bottom ones fit between them: 90 + 220 +
    // 90 = 400 across and 75 + 150 + 75 = 300 down. A quarter of 300 is 75, but a quarter of 400
    // would be 100, so the side strips stop at 90.
    const std::array<QRectF, 5> r = dropAreaRects(QSizeF(400, 300));
    EXPECT_EQ(r[int(DropArea::left)], QRectF(0, 0, 90, 300));
    EXPECT_EQ(r[int(DropArea::right)], QRectF(310, 0, 90, 300));
    EXPECT_EQ(r[int(DropArea::top)], QRectF(90, 0, 220, 75));
    EXPECT_EQ(r[int(DropArea::bottom)], QRectF(90, 225, 220, 75));
    EXPECT_EQ(r[int(DropArea::center)], QRectF(90, 75, 220, 150));
    // Small blocks: a quarter of each side.
    const std::array<QRectF, 5> s = dropAreaRects(QSizeF(200, 160));
    // 200 / 4 = 50 and 160 / 4 = 40, both below the limit that the larger block reached.
    EXPECT_EQ(s[int(DropArea::left)].width(), 50);
    EXPECT_EQ(s[int(DropArea::top)].height(), 40);
}

TEST(LayoutEditTest, EditingShowsTheBarHeadsAndAreasAndNoPanel) {
    EditFrame f;
    EXPECT_FALSE(f.frame()->editBar());
    // The heads exist outside editing and are only hidden, so this lookup must find one. The edit
    // bar, in contrast, is not there at all until editing starts.
    EXPECT_FALSE(f.find(QStringLiteral("block-head-list"))->isVisible());
    f.begin(defaultWorkspaceLayout().root);
    ASSERT_TRUE(f.frame()->editBar());
    EXPECT_TRUE(f.frame()->editBar()->isVisible());
    EXPECT_FALSE(f.frame()->dockedPanel());
    EXPECT_FALSE(f.frame()->railHandleSlot()->isVisible());
    EXPECT_TRUE(f.find(QStringLiteral("block-head-list"))->isVisible());
    EXPECT_TRUE(f.find(QStringLiteral("drop-body-center"))->isVisible());
    // list and body cannot be taken out.
    EXPECT_FALSE(f.find(QStringLiteral("block-remove-list")));
    EXPECT_FALSE(f.find(QStringLiteral("block-remove-body")));
    // The rail: narrow, edit rows.
    EXPECT_FALSE(f.frame()->rail()->isWide());
    EXPECT_TRUE(f.find(QStringLiteral("rail-edit-talk")));
    EXPECT_TRUE(f.find(QStringLiteral("rail-hide-notices")));
    // Organisation has no hide button, unlike notices just above.
    EXPECT_FALSE(f.find(QStringLiteral("rail-hide-org")));
    // Cancelling has to undo the whole view: the bar goes away and the heads stay in place, hidden
    // again.
    f.edit().cancel(f.c);
    f.settle();
    EXPECT_FALSE(f.frame()->editBar());
    EXPECT_FALSE(f.find(QStringLiteral("block-head-list"))->isVisible());
}

TEST(LayoutEditTest, TheChatSettingsPageStartsEditing) {
    EditFrame f;
    f.go(QStringLiteral("/settings/chat"));
    auto* start = f.find<QAbstractButton>(QStringLiteral("layout-edit-open-settings"));
    ASSERT_TRUE(start);
    EXPECT_TRUE(start->isVisible());
    EXPECT_EQ(start->text(), QStringLiteral("화면 편집 시작"));
    start->click();
    f.settle();
    EXPECT_TRUE(f.c.read(layoutEditProvider).has_value());
    EXPECT_TRUE(f.frame()->editBar());
    // The same button pointer is read again on purpose: starting to edit changes the open settings
    // page in place and does not rebuild it.
    EXPECT_EQ(start->text(), QStringLiteral("편집 중이에요"));
    EXPECT_FALSE(start->isEnabled());
}

TEST(LayoutEditTest, ABlockIsNeverAcceptedOnItsOwnAreasAndMovesOnAnothers) {
    EditFrame f;
    f.begin(defaultWorkspaceLayout().root);
    QWidget* head = f.find(QStringLiteral("block-head-body"));
    ASSERT_TRUE(head);
    // Each of the body's own five areas gets a session of its own. Hovering must give no target
    // and no wash, and a release there must leave the tree equal to the one editing began with.
    for (const char* area : {"left", "right", "top", "bottom", "center"}) {
        auto* own = f.find<DropAreaTarget>(QStringLiteral("drop-body-") + QLatin1String(area));
        ASSERT_TRUE(own);
        DragSession* s = DragSession::start(head, B::body, QPixmap(10, 10), EditFrame::centreOf(head), {});
        s->moveTo(EditFrame::centreOf(own));
        EXPECT_EQ(s->target(), nullptr) << area;
        EXPECT_FALSE(own->isWashed());
        s->release(EditFrame::centreOf(own));
        f.settle();
        EXPECT_EQ(f.edited(), (WorkspaceLayout{kDefaultLayoutName, defaultWorkspaceLayout().root}));
    }
    // On the list's top area it is washed while over it, and lands above the list.
    auto* top = f.find<DropAreaTarget>(QStringLiteral("drop-list-top"));
    DragSession* s = DragSession::start(head, B::body, QPixmap(10, 10), EditFrame::centreOf(head), {});
    s->moveTo(EditFrame::centreOf(top));
    EXPECT_EQ(s->target(), top);
    EXPECT_TRUE(top->isWashed());
    s->release(EditFrame::centreOf(top));
    f.settle();
    EXPECT_FALSE(top->isWashed());
    // edited() returns by value. Binding a reference to its member keeps the whole temporary alive
    // until the end of the test, so root stays valid.
    const LayoutNode& root = f.edited().root;
    ASSERT_TRUE(root.split());
    EXPECT_EQ(root.split()->axis, LayoutAxis::vertical);
    // The order of the sections shows which half is on top: the body was dropped on the list's top
    // area, so it comes first.
    EXPECT_EQ(layoutSections(root), (std::vector<B>{B::body, B::list}));
}

TEST(LayoutEditTest, TheTrayRefusesListAndBodyAndTakesPiecesInAndOut) {
    EditFrame f;
    f.begin(defaultWorkspaceLayout().root);
    PiecesTray* tray = f.find<PiecesTray>(QStringLiteral("piece-tray"));
    ASSERT_TRUE(tray);
    EXPECT_FALSE(tray->acceptsDrop(B::list));
    EXPECT_FALSE(tray->acceptsDrop(B::body));
    EXPECT_TRUE(tray->acceptsDrop(B::org));
    // A payload is either a block or a rail item. Organisation exists as both, and the tray takes
    // only the block.
    EXPECT_FALSE(tray->acceptsDrop(RailMenuItem::org));
    // The same refusal through a whole drag: the drop on the tray must leave the body in the
    // layout.
    f.drag(f.find(QStringLiteral("block-head-body")), B::body, EditFrame::centreOf(tray));
    EXPECT_TRUE(nodeHasBlock(f.edited().root, B::body));

    // Every piece dropped on some area goes in; the chip leaves the tray; after eight the note.
    // A side, a top, then into the tab group of the last one placed (shown as its active tab).
    QString target = QStringLiteral("drop-body-left");
    int i = 0;
    // The first piece lands left of the body and the second above the first. From the third on,
    // each drops into the centre of the piece placed just before it, which makes them tabs of one
    // group. That piece is the active tab, so its areas are visible to aim at.
    for (B piece : f.c.read(pieceCatalogProvider)) {
        QWidget* chip = f.find(QStringLiteral("tray-") + layoutBlockName(piece));
        ASSERT_TRUE(chip) << layoutBlockName(piece).toStdString();
        EXPECT_FALSE(f.find(QStringLiteral("piece-tray-note")));
        // Looked up before target is changed: this drop uses the area chosen in the round before,
        // and the next line names the area for the following piece.
        auto* area = f.find<DropAreaTarget>(target);
        target = QStringLiteral("drop-") + layoutBlockName(piece) + (i++ == 0 ? QStringLiteral("-top") : QStringLiteral("-center"));
        ASSERT_TRUE(area && area->isVisible());
        f.drag(chip, piece, EditFrame::centreOf(area));
        EXPECT_TRUE(nodeHasBlock(f.edited().root, piece)) << layoutBlockName(piece).toStdString();
        EXPECT_FALSE(f.find(QStringLiteral("tray-") + layoutBlockName(piece)));
    }
    EXPECT_TRUE(f.find(QStringLiteral("piece-tray-note")));
    // Still the tray found at the start, so it has updated its chips in place through all the
    // drops.
    EXPECT_EQ(tray->pieces().size(), 0u);

    // Back into the tray: out of the layout, a chip again.
    f.drag(f.find(QStringLiteral("block-head-org")), B::org, EditFrame::centreOf(tray));
    EXPECT_FALSE(nodeHasBlock(f.edited().root, B::org));
    EXPECT_TRUE(f.find(QStringLiteral("tray-org")));
    EXPECT_FALSE(f.find(QStringLiteral("piece-tray-note")));
}

TEST(LayoutEditTest, RemovingMailWithAnUnsentMailAsksFirst) {
    EditFrame f;
    f.begin(kListBodyMail);
    // A form with unsent content stands open.
    struct UnsentForm : MailComposeForm {
        // Being dirty is all the guard has to see here, so the form needs no widgets or text.
        bool isDirty() const override { return true; }
    } unsent;
    auto registry = f.c.read(mailComposeRegistryProvider);
    // The registry keeps a plain pointer to a local object. It is declared after the frame and so
    // destroyed before it, which is why the pointer has to be cleared before the test ends.
    registry->current = &unsent;
    auto* remove = f.find<QAbstractButton>(QStringLiteral("block-remove-mail"));
    ASSERT_TRUE(remove);
    remove->click();
    f.answer(QStringLiteral("piece-mail-keep"));
    // Keeping the mail must leave both sides alone: the block stays in the layout and the form
    // still counts as unsent.
    EXPECT_TRUE(nodeHasBlock(f.edited().root, B::mail));
    EXPECT_TRUE(isMailComposeDirty(f.c));
    // From the tray too; "버리기" takes it out.
    f.drag(f.find(QStringLiteral("block-head-mail")), B::mail, EditFrame::centreOf(f.find(QStringLiteral("piece-tray"))));
    f.answer(QStringLiteral("piece-mail-discard"));
    EXPECT_FALSE(nodeHasBlock(f.edited().root, B::mail));
    registry->current = nullptr;  // the form went with its block
    // Without unsent content nothing asks.
    f.begin(kListBodyMail);
    // The begin() above put mail back into the layout and the registry is empty now, so one click
    // has to remove the block without a dialog.
    f.find<QAbstractButton>(QStringLiteral("block-remove-mail"))->click();
    f.settle();
    EXPECT_FALSE(f.window.findChild<DialogFrame*>(QStringLiteral("mail-discard-dialog")));
    EXPECT_FALSE(nodeHasBlock(f.edited().root, B::mail));
}

TEST(LayoutEditTest, HeadsMoveWithControlAndAnArrowOnly) {
    EditFrame f;
    f.begin(kListBodyMail);
    QWidget* head = f.find(QStringLiteral("block-head-mail"));
    ASSERT_TRUE(head);
    // Ctrl with a letter, or a bare arrow: left to others.
    f.press(head, Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(f.lastAccepted);
    f.press(head, Qt::Key_Left);
    EXPECT_FALSE(f.lastAccepted);
    EXPECT_EQ(f.edited().root, kListBodyMail);
    // Ctrl+Left on a block sharing its group: a pane of its own left of the group.
    f.press(head, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_TRUE(f.lastAccepted);
    // Before, the tree was the list beside one group of body and mail. Now it is list, mail, body
    // in three groups, with mail directly left of the group it came from.
    EXPECT_EQ(layoutSections(f.edited().root), (std::vector<B>{B::list, B::mail, B::body}));
    EXPECT_EQ(countTabGroups(f.edited().root), 3);
    // The same head, moved with its block; a repeat that changes nothing is handled too.
    EXPECT_EQ(f.find(QStringLiteral("block-head-mail")), head);
    f.press(head, Qt::Key_Up, Qt::ControlModifier, true);
    EXPECT_TRUE(f.lastAccepted);
    // Releases are not looked at.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Left, Qt::ControlModifier);
    // Called directly because the press() helper sends key presses only. False means the event is
    // left for others.
    EXPECT_FALSE(blockHeadKeyHandler(f.c, B::mail, &release));
}

TEST(LayoutEditTest, RailItemsHideMoveAndTakeDrops) {
    EditFrame f;
    f.begin(defaultWorkspaceLayout().root);
    // The arrows belong to order mode, so it has to be on before the arrow checks below.
    f.edit().toggleRailOrderMode();
    f.settle();
    auto* talk = f.find<RailEditItem>(QStringLiteral("rail-edit-talk"));
    ASSERT_TRUE(talk);
    EXPECT_FALSE(f.find(QStringLiteral("rail-up-talk")));  // an empty arrow row
    // Talk has no arrows, yet its row keeps the full height, so the item takes the same space as
    // one with arrows.
    EXPECT_EQ(f.find(QStringLiteral("rail-arrows-talk"))->height(), RailEditItem::kArrowRowHeight);
    // Approvals cannot go up, because that would put it above talk, which keeps the first place.
    EXPECT_FALSE(f.find<QAbstractButton>(QStringLiteral("rail-up-approvals"))->isEnabled());
    f.find<QAbstractButton>(QStringLiteral("rail-hide-notices"))->click();
    f.settle();
    // Hiding only marks the item. Its row stays in the rail during editing, and the same button
    // then offers to show it again.
    EXPECT_TRUE(f.c.read(layoutEditProvider)->rail.hidden.count(RailMenuItem::notices));
    EXPECT_EQ(f.find<AppIconButton>(QStringLiteral("rail-hide-notices"))->toolTip(), QStringLiteral("공지 보이기"));
    // Dropped on talk: second place.
    auto* mail = f.find<RailEditItem>(QStringLiteral("rail-edit-mail"));
    f.drag(mail, RailMenuItem::mail, EditFrame::centreOf(f.find(QStringLiteral("rail-edit-talk"))));
    // Index 0 stays with talk, so an item dropped on it lands at index 1.
    EXPECT_EQ(f.c.read(layoutEditProvider)->rail.order.at(1), RailMenuItem::mail);
    // Not on itself; talk cannot be dragged, blocks are not rail drops.
    auto* approvals = f.find<RailEditItem>(QStringLiteral("rail-edit-approvals"));
    EXPECT_FALSE(approvals->acceptsDrop(RailMenuItem::approvals));
    EXPECT_FALSE(approvals->acceptsDrop(B::org));
}

TEST(LayoutEditTest, TheMailGuardHoldsBackAndPutsBack) {
    EditFrame f;
    f.c.read(currentLayoutProvider.notifier()).applyLayout(WorkspaceLayout{kDefaultLayoutName, kListBodyMail});
    f.settle();
    // The block page and the event notifier are kept for the whole test: the page must be the same
    // object through all the questions and answers.
    auto* page = f.find<MailBlockPage>(QStringLiteral("mail-block"));
    ASSERT_TRUE(page);
    auto& events = f.c.read(sectionEventsProvider.notifier());
    events.put(B::mail, QStringLiteral("/mail/compose"), MailComposeDraft{.subject = QStringLiteral("안녕")});
    f.settle();
    ASSERT_TRUE(page->frame()->subPage());
    auto* compose = composeIn(page->frame()->subPage());
    ASSERT_TRUE(compose);
    EXPECT_EQ(compose->draft()->subject, QStringLiteral("안녕"));
    // The draft handed over already has a subject, so the form counts as unsent without any
    // typing.
    EXPECT_TRUE(isMailComposeDirty(f.c));

    // The rail's mail entry brings the block forward as it stands: no question, the same form.
    f.frame()->selectSection(ShellSection::mail);
    f.settle();
    EXPECT_FALSE(page->isAsking());
    // Comparing the pointers shows that the form was kept; a new form with the same draft would
    // fail here.
    EXPECT_EQ(composeIn(page->frame()->subPage()), compose);

    // Two new entries while asking: the latest wins; "계속 쓰기" puts the shown one back.
    events.put(B::mail, QStringLiteral("/mail/inbox/1"), {});
    events.put(B::mail, QStringLiteral("/mail/inbox/2"), {});
    f.settle();
    // The held location must not show yet: the page keeps the form for as long as the question is
    // open.
    EXPECT_TRUE(page->isAsking());
    EXPECT_EQ(composeIn(page->frame()->subPage()), compose);
    f.answer(QStringLiteral("piece-mail-keep"));
    EXPECT_FALSE(page->isAsking());
    EXPECT_EQ(composeIn(page->frame()->subPage()), compose);
    // Keeping the form also writes the target back, location and draft both. Otherwise the target
    // would name a message while the block shows the form.
    EXPECT_EQ(f.c.read(sectionTargetsProvider).at(B::mail).location, QStringLiteral("/mail/compose"));
    EXPECT_TRUE(std::any_cast<MailComposeDraft>(&f.c.read(sectionTargetsProvider).at(B::mail).extra));
    // Two entries came in, but one answer settles them: no second dialog may follow.
    EXPECT_FALSE(f.window.findChild<DialogFrame*>(QStringLiteral("mail-discard-dialog")));

    // "버리기" takes the held one.
    events.put(B::mail, QStringLiteral("/mail/inbox/3"), {});
    // No settle() is needed before this, since answer() waits for the dialog itself.
    f.answer(QStringLiteral("piece-mail-discard"));
    auto* message = qobject_cast<MailMessageRoutePage*>(page->frame()->subPage());
    ASSERT_TRUE(message);
    EXPECT_EQ(message->folder(), QStringLiteral("inbox"));
    EXPECT_EQ(message->messageId(), QStringLiteral("3"));
    // Nothing unsent: at once.
    events.put(B::mail, QStringLiteral("/mail"), {});
    f.settle();
    // The mail root has no sub-page, so null here means the root page shows.
    EXPECT_FALSE(page->frame()->subPage());
}

TEST(LayoutEditTest, TheRoutedMailSectionAsksBeforeItsLocationMoves) {
    EditFrame f;
    // No mail block: the main window's mail branch shows the mail locations.
    f.c.read(currentLayoutProvider.notifier())
        .applyLayout(WorkspaceLayout{kDefaultLayoutName, makeSplit(LayoutAxis::horizontal, {makeTabs({B::list}), makeTabs({B::body})}, {300, 960}, 300)});
    f.settle();
    Router& router = *f.c.read(routerProvider);
    router.go(QStringLiteral("/mail/compose"), MailComposeDraft{.subject = QStringLiteral("안녕")});
    f.settle();
    auto* host = f.find<MailSectionHost>(QStringLiteral("mail-section"));
    ASSERT_TRUE(host);
    // A QPointer turns null when its widget is deleted. That makes the check after the discard
    // possible, where a plain pointer would dangle.
    QPointer<MailComposeView> compose = composeIn(host->subPage());
    ASSERT_TRUE(compose);
    auto* body = compose->findChild<QPlainTextEdit*>(QStringLiteral("compose-body"));
    // The typed text exists only in this form and not in the draft, so finding it again later
    // proves that the form was not made anew.
    body->setPlainText(QStringLiteral("쓰던 본문"));
    EXPECT_TRUE(isMailComposeDirty(f.c));

    // Another mail location asks; "계속 쓰기" keeps the same form and moves the section back.
    router.go(QStringLiteral("/mail/INBOX/3"));
    f.settle();
    EXPECT_TRUE(host->isAsking());
    EXPECT_EQ(composeIn(host->subPage()), compose);
    f.answer(QStringLiteral("piece-mail-keep"));
    EXPECT_FALSE(host->isAsking());
    EXPECT_EQ(composeIn(host->subPage()), compose);
    EXPECT_EQ(body->toPlainText(), QStringLiteral("쓰던 본문"));
    // The router had already moved to the message. Keeping the form has to bring both its location
    // and its extra back, so that they match what is on screen.
    EXPECT_EQ(router.location(), QStringLiteral("/mail/compose"));
    ASSERT_TRUE(router.currentState());
    EXPECT_TRUE(std::any_cast<MailComposeDraft>(&router.currentState()->extra));
    EXPECT_FALSE(f.window.findChild<DialogFrame*>(QStringLiteral("mail-discard-dialog")));
    EXPECT_EQ(f.find<MailSectionHost>(QStringLiteral("mail-section")), host);

    // Another section leaves the mail section's location as it is: nothing asks, the form waits.
    f.go(QStringLiteral("/talk"));
    EXPECT_FALSE(host->isAsking());
    // Returning by branch opens the section where it was left, so the location is the compose page
    // again and the waiting form shows without a question.
    router.goBranch(int(ShellSection::mail));
    f.settle();
    EXPECT_EQ(router.location(), QStringLiteral("/mail/compose"));
    EXPECT_EQ(composeIn(host->subPage()), compose);

    // "버리기" shows the new location; the form goes.
    router.go(QStringLiteral("/mail/INBOX/3"));
    f.answer(QStringLiteral("piece-mail-discard"));
    auto* message = qobject_cast<MailMessageRoutePage*>(host->subPage());
    ASSERT_TRUE(message);
    EXPECT_EQ(message->folder(), QStringLiteral("INBOX"));
    EXPECT_EQ(message->messageId(), QStringLiteral("3"));
    EXPECT_EQ(router.location(), QStringLiteral("/mail/INBOX/3"));
    // The discarded form must really be deleted and not just hidden behind the message.
    EXPECT_FALSE(compose);

    // A clean form follows at once.
    f.go(QStringLiteral("/mail/compose"));
    ASSERT_TRUE(composeIn(host->subPage()));
    // Opened without a draft and untouched, this form has nothing unsent. That is why the next
    // location may replace it at once.
    EXPECT_FALSE(isMailComposeDirty(f.c));
    f.go(QStringLiteral("/mail/INBOX/4"));
    EXPECT_FALSE(host->isAsking());
    ASSERT_TRUE(qobject_cast<MailMessageRoutePage*>(host->subPage()));
    EXPECT_EQ(qobject_cast<MailMessageRoutePage*>(host->subPage())->messageId(), QStringLiteral("4"));
    f.go(QStringLiteral("/mail"));
    EXPECT_FALSE(host->subPage());
    // The host outlives all these changes; only its sub-page is exchanged.
    EXPECT_EQ(f.find<MailSectionHost>(QStringLiteral("mail-section")), host);
}

TEST(LayoutEditTest, PieceBackShowsTheRootPageAsItWas) {
    EditFrame f;
    const LayoutNode root = makeSplit(LayoutAxis::horizontal, {makeTabs({B::list}), makeTabs({B::body}), makeTabs({B::notices})}, {300, 600, 400}, 300);
    f.c.read(currentLayoutProvider.notifier()).applyLayout(WorkspaceLayout{kDefaultLayoutName, root});
    f.settle();
    auto* piece = f.find<PieceFrame>(QStringLiteral("piece-notices"));
    ASSERT_TRUE(piece);
    auto* pane = qobject_cast<NoticeList*>(piece->rootPage());
    ASSERT_TRUE(pane);
    EXPECT_FALSE(piece->backButton()->isVisible());
    // The search text serves as a marker. It survives only if the list is kept under the sub-page
    // and not rebuilt on the way back.
    pane->header()->searchField()->findChild<QLineEdit*>()->setText(QStringLiteral("휴가"));
    f.c.read(sectionEventsProvider.notifier()).put(B::notices, QStringLiteral("/notices/n1"), {});
    f.settle();
    auto* notice = qobject_cast<NoticeDetailPage*>(piece->subPage());
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->noticeId(), QStringLiteral("n1"));
    EXPECT_TRUE(piece->backButton()->isVisible());
    piece->backButton()->click();
    f.settle();
    EXPECT_FALSE(piece->subPage());
    EXPECT_EQ(piece->rootPage(), pane);
    EXPECT_TRUE(pane->isVisible());
    EXPECT_EQ(pane->header()->searchField()->findChild<QLineEdit*>()->text(), QStringLiteral("휴가"));
    const SectionTarget& entry = f.c.read(sectionTargetsProvider).at(B::notices);
    // Going back also resets the block's target to the root with no extra, so that target and view
    // agree and the block does not return to the notice.
    EXPECT_EQ(entry.location, QStringLiteral("/notices"));
    EXPECT_FALSE(entry.extra.has_value());
    // A low piece scrolls a content of at least 280.
    EXPECT_GE(piece->scrollArea()->widget()->minimumHeight(), PieceFrame::kMinContentHeight);
}

TEST(LayoutEditTest, NewChatNeedsAChatSessionAndOpensInTheBody) {
    EditFrame f;
    const LayoutNode root = makeSplit(LayoutAxis::horizontal, {makeTabs({B::list}), makeTabs({B::body, B::newChat})}, {300, 960}, 300);
    f.c.read(currentLayoutProvider.notifier()).applyLayout(WorkspaceLayout{kDefaultLayoutName, root});
    f.settle();
    auto* button = f.find<QAbstractButton>(QStringLiteral("piece-new-chat"));
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->isEnabled());  // no chat session in this frame
    // The body may have no count yet, and at() would throw for a missing key, so a missing one is
    // taken as 0.
    const int before = f.c.read(sectionEventCountsProvider).count(B::body) ? f.c.read(sectionEventCountsProvider).at(B::body) : 0;
    // Calls the handler directly: click() does nothing on a disabled button.
    pressNewChatPiece(button, f.c);
    f.settle();
    EXPECT_GT(f.c.read(sectionEventCountsProvider).at(B::body), before);
    EXPECT_EQ(f.c.read(routerProvider)->location(), QStringLiteral("/talk/new"));
}

TEST(LayoutEditTest, TheSavedLayoutsBarShowsItsMessage) {
    EditFrame f;
    f.begin(defaultWorkspaceLayout().root);
    auto* bar = f.find<SavedLayoutsBar>(QStringLiteral("saved-layouts-bar"));
    ASSERT_TRUE(bar);
    auto* notice = f.find<TextBlock>(QStringLiteral("layout-notice"));
    ASSERT_TRUE(notice);
    EXPECT_FALSE(notice->isVisible());
    // Blanks only: the name has to be refused as if nothing had been entered.
    bar->nameField()->setText(QStringLiteral("  "));
    bar->save();
    f.settle();
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), QStringLiteral("배치 이름을 적어 주세요"));
    // A visible label could still be laid out with no width, so the width is checked too.
    EXPECT_GT(notice->width(), 0);
    // A refused save leaves the field as typed, without trimming or clearing it.
    EXPECT_EQ(bar->nameField()->text(), QStringLiteral("  "));
}

TEST(LayoutEditTest, NewChatWindowOpensAPopOutOrFallsBackToTheBody) {
    test::TestChatWindows windows;
    // A reference into windows, so setting it later makes the opener fail. The helper is declared
    // before the container and therefore outlives it.
    bool& fail = windows.fail;
    Container c{{test::sessionWithoutRestore(), noChatSession(), workspaceLayoutsEnabledProvider.overrideWithValue(true),
                 windows.override()}};
    c.read(sessionProvider.notifier()).setSession(SessionSignedIn{test::demoUser(), false});
    QWidget window;
    auto* col = new QVBoxLayout(&window);
    col->addWidget(c.read(routerProvider)->view());
    window.show();
    test::pump();
    c.read(routerProvider)->go(QStringLiteral("/talk"));
    test::pump();
    QWidget* inside = window.findChild<MainFrame*>();
    ASSERT_TRUE(inside);
    ASSERT_TRUE(c.read(canOpenChatWindowsProvider));
    openNewChatWindow(inside, c);
    openNewChatWindow(inside, c);
    const std::vector<QString> keys = test::TestChatWindows::keys(c);
    // Each call opens a window with a key of its own; a second call does not reuse the first
    // draft.
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_TRUE(keys[0].startsWith(QLatin1String("draft:")));
    EXPECT_NE(keys[0], keys[1]);
    // With a window opened, the main window must stay where it was.
    EXPECT_EQ(c.read(routerProvider)->location(), QStringLiteral("/talk"));
    // A failing opener: logged, then the new-chat page.
    QStringList lines;
    // setLogSink() hands back the sink it replaces. The new one writes to a local list by
    // reference, so the old sink has to be restored before that list is gone.
    LogSink before = setLogSink([&](const QString& line) { lines << line; });
    fail = true;
    openNewChatWindow(inside, c);
    test::pump();
    // Restored before the checks, because a failing ASSERT leaves the test early and would skip
    // it.
    setLogSink(before);
    EXPECT_EQ(c.read(routerProvider)->location(), QStringLiteral("/talk/new"));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.join('\n').contains(QStringLiteral("새 대화 창을 열지 못했습니다: 창 없음")));
}

TEST(LayoutEditTest, LocationChangesBringTheirBlocksForward) {
    EditFrame f;
    // Read afresh at each call, since every navigation changes the counts. A higher count means
    // the block was brought forward later and so stands in front.
    auto counts = [&] { return f.c.read(sectionEventCountsProvider); };
    // A detail location of another section: list, then body (in front).
    f.go(QStringLiteral("/approvals/d1"));
    f.settle();
    // Both keys have to exist first, because at() throws on a missing one.
    ASSERT_TRUE(counts().count(B::body) && counts().count(B::list));
    EXPECT_GT(counts().at(B::body), counts().at(B::list));
    // A section root: body, then list.
    f.go(QStringLiteral("/notices"));
    f.settle();
    EXPECT_GT(counts().at(B::list), counts().at(B::body));
    // Within the same section, no detail: only the body.
    const int list = counts().at(B::list);
    f.go(QStringLiteral("/notices/n2"));
    f.settle();
    // Equality is the point here: the list must not have been raised at all, not merely earlier
    // than the body.
    EXPECT_EQ(counts().at(B::list), list);
}

TEST(LayoutEditTest, AnUnreadableStoredLayoutIsReportedOnce) {
    Container c{{test::sessionWithoutRestore(), noChatSession(), workspaceLayoutsEnabledProvider.overrideWithValue(true),
                 layoutLoadWarningProvider.overrideWithValue(std::optional<QString>(QStringLiteral("저장된 배치를 읽지 못해 기본 배치로 열었어요")))}};
    c.read(sessionProvider.notifier()).setSession(SessionSignedIn{test::demoUser(), false});
    // Toasts appear inside this scope widget, so it takes the place of the plain window the other
    // tests use.
    ToastPlacementScope window(c.read(routerProvider)->view(), nullptr, c.read(clockProvider));
    window.resize(1280, 720);
    window.show();
    test::pump();
    c.read(routerProvider)->go(QStringLiteral("/talk"));
    test::pump();
    test::pump();
    QStringList shown;
    // Collects the texts of all the messages on screen, which also makes a failure readable: the
    // joined list is printed with it.
    for (auto* snack : window.findChildren<SnackMessageView*>())
        for (auto* t : snack->findChildren<TextBlock*>()) shown << t->text();
    EXPECT_TRUE(shown.contains(QStringLiteral("저장된 배치를 읽지 못해 기본 배치로 열었어요"))) << shown.join('|').toStdString();
}

}  // namespace
}  // namespace kesto
