#pragma once

// The screen of one conversation: the header, the room's cached messages as a virtualised list
// placed at the read line when the room opens, the two floating list buttons, who is typing, the
// composer, the side panels beside or over the messages, and the read mark reported exactly when
// the newest messages can be seen.

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "chat/chat_state.h"
#include "chat/message_list_items.h"
#include "core/async.h"
#include "core/bind.h"
#include "core/clock.h"
#include "store/chat_database.h"

class QKeyEvent;
class QLabel;
class QVBoxLayout;

namespace kesto {

struct MessageTileActions;

class AppButton;
class ChatSession;
class ChatTextScale;
class ChatTopBlock;
class RoomBackGuard;
class RoomHeader;
class RoundedCorners;
struct RoomHeaderActions;
class ChatWindowScope;
class Composer;
class InRoomSearchPanel;
struct ComposerMessage;
class Container;
class MessageListModel;
struct MessageListContent;
class MessageListView;
class PinnedNoticeBar;
struct PendingCameraPhoto;
class RectReporter;
class RoomView;
class RoomUploadsView;
struct TypingEvent;
enum class RealtimeLinkState;

// True when the page holding the widget is the one its window shows (each navigator level's
// topmost route is the one around it) and the window is shown.
bool isRouteOnTop(const QWidget* widget);

class RoomViewState : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kFirstSyncWait{2};
    static constexpr std::chrono::seconds kTypingLife{3};
    static constexpr std::chrono::seconds kHighlightLife{2};
    static constexpr std::chrono::seconds kReadLineButtonLife{8};
    static constexpr double kBottomSlack = 40;
    static constexpr int kLatestMs = 200;
    static constexpr int kRevealMs = 150;
    static constexpr int kMaxAttempts = 20;
    static constexpr int kRevealAttempts = 4;

    RoomViewState(Container& container, QString roomId, RoomView* view);
    ~RoomViewState() override;

    const QString roomId;

    // The fields the view draws from.
    std::optional<std::int64_t> readSeq;
    std::int64_t maxSeq = 0;
    bool readLineStale = false;
    bool initialLoadDone = false;
    bool positioned = false;
    bool jumping = false;
    bool readLineAbove = false;
    bool readLineButtonDismissed = false;
    std::optional<bool> paneWasActive;
    std::optional<QString> typingUserId;
    std::optional<QString> highlightedClientId;
    bool atBottom = true;
    bool newMessageMarker = false;
    bool searchOpen = false;
    bool membersPanelOpen = false;
    bool filesPanelOpen = false;
    std::optional<QString> lastNewestClientId;
    std::optional<QString> arrivingClientId;
    MessageListItems items;
    // The rows last received from the room's messages holder (the list's own copy).
    const MessageRows& messages() const;
    bool messagesLoaded = false;
    std::optional<RoomWithMembers> room;
    std::shared_ptr<ChatSession> session;
    std::optional<double> readLineOffset;
    QPointer<ChatWindowScope> dropWindow;
    NamesMap names;
    UsersById usersById;

    bool readLineButtonTimerRunning() const { return bool(readLineButtonTimer_); }
    // Dropped files of the pop-out window the view is in (uploads install it).
    std::function<void(const QStringList& paths)> onDroppedPaths;
    // The composer's attach action: the platform's file chooser, or on phones the attach sheet
    // (camera, gallery or file); the files go up into the room.
    void attachWithPicker();
    void attachOnPhone();
    // What the attach button runs where the view stands.
    void attach();
    // Asks whether a camera photo taken for this room goes in (once, while it is still pending).
    void confirmCameraPhoto(const PendingCameraPhoto& photo);
    QString myId() const;

    // The list position, jumps and buttons.
    void scrollToLatest();
    void jumpToMessage(const std::optional<QString>& messageId);
    void jumpToReadLine();
    void positionAtReadLine();
    void onScroll();
    void updateReadLineButton();
    void onMessagesChanged(const MessageRows& rows);
    // Reaches the item (built or estimated, up to 20 tries), then reveals it with the alignment.
    void scrollToItem(int index, const QString& key, double alignment, std::function<void()> done = {});
    // Runs to a built item and, while it did not end there, runs again (at most `attempts` runs).
    void revealBuilt(int position, const QString& key, double alignment, int attempts, std::function<void()> done);

    // Read marks.
    void maybeMarkRead();
    // One zero-delay step after the current work, however many ask.
    void scheduleMarkRead();
    void resetTransientState();
    // Lets go of the room panel claim after the current work, only while this view owns it.
    void releasePanelClaim();
    bool isWindowFocused() const;

    void onSessionChanged(const std::shared_ptr<ChatSession>& next);
    void markInitialLoadDone();
    void onTyping(const TypingEvent& event);
    void onSurroundingsChanged();
    void setSidePanels(bool files, bool members);
    void toggleMembersPanel() { setSidePanels(false, !membersPanelOpen); }
    void toggleFilesPanel() { setSidePanels(!filesPanelOpen, false); }
    void closeSidePanels() { setSidePanels(false, false); }

    // The message being answered (the composer's reply bar); its sender's name for the bar.
    std::optional<MessageRow> replyTarget;
    void setReplyTarget(const MessageRow& row);
    void clearReplyTarget();
    QString replyTargetName() const;
    QString replyTargetPreview() const;

    // The room's keys (room_keys.cpp): true when the key was used. keyAction is what the key
    // would do, or nothing when it passes on.
    bool onKey(QKeyEvent& event);
    std::function<bool()> keyAction(const QKeyEvent& event);
    // Clears the reply, else closes the search (the composer takes the focus), else the side
    // panels; false when nothing was open.
    bool closeTopmost();
    // Asks, leaves on the server and goes to the section's root; a refusal keeps the room open.
    QCoro::Task<void> leaveRoom(RoomWithMembers room, std::shared_ptr<ChatSession> session);
    // The pinned notice bar's removal: on the server, then in the cache.
    QCoro::Task<void> unpinNotice();

    // What the state derives before the view draws (called once per turn after changes).
    void rebuild();
    // The content given to the list; rebuilt only when its inputs change.
    Changes changes;
    void changed() { changes.notify(); }

private:
    void startSession(std::shared_ptr<ChatSession> session);
    void onLinkStatus(std::optional<RealtimeLinkState> status);
    void attachDropTarget();
    void updateContent();
    QCoro::Task<void> firstSync(std::shared_ptr<ChatSession> session);
    std::int64_t highestLoadedSeq() const;

    Container& container_;
    RoomView* view_;
    NotifierProvider<StreamNotifier<MessageRows>> messagesHolder_;
    std::shared_ptr<Clock> clock_;
    TaskScope scope_;
    TaskScope sessionScope_;
    TimerHandle loadWaitTimer_, typingTimer_, highlightTimer_, readLineButtonTimer_;
    std::unique_ptr<QObject> typingSubscription_;
    std::vector<Subscription> subscriptions_;
    std::optional<RealtimeLinkState> lastLinkStatus_;
    bool markReadQueued_ = false;
    bool positionQueued_ = false;
    // What the shown items were built from.
    std::uint64_t messagesVersion_ = 0, builtVersion_ = ~0ull;
    std::optional<std::int64_t> builtReadSeq_;
    std::int64_t builtMaxSeq_ = -1;
    QString builtMyId_;
    std::shared_ptr<const MessageListContent> content_;
    LifeGuard containerAlive_;
    std::unique_ptr<QObject> keyFilter_;
    friend class RoomView;
    friend class RoomKeyFilter;
};

class RoomView : public QWidget {
    Q_OBJECT
public:
    RoomView(Container& container, const QString& roomId, QWidget* parent = nullptr);
    ~RoomView() override;

    RoomViewState& state() const { return *state_; }
    MessageListView* list() const { return list_; }
    // The chat text size around the messages.
    ChatTextScale* textScale() const { return textScale_; }
    MessageListModel* model() const { return model_; }
    // The position of an item's key in the model and its rectangle in the list's viewport
    // (tests and the jumps); -1 and none when absent.
    int indexOfKey(const QString& key) const;
    std::optional<QRect> rectOfKey(const QString& key) const;
    QWidget* jumpReadLineButton() const;
    QWidget* newMessageButton() const;
    QString typingText() const;
    bool mounted() const { return mounted_; }
    Container& container() const { return container_; }
    // What the message rows' buttons and gestures do (the reply, menu and resend owners fill
    // it); rows built later and rows already shown read it when pressed.
    MessageTileActions& messageActions();
    RoomHeader* header() const { return header_; }
    // The open side panel's card and the scrim under it on narrow rooms; null when none.
    QWidget* sidePanel() const { return sidePanel_; }
    QWidget* sideScrim() const { return scrim_; }
    RoomBackGuard* backGuard() const { return guard_; }
    // The invite and leave flows of the room; the header offers them (not for department rooms)
    // once they are set.
    std::function<void()> onInvite;
    std::function<void()> onLeave;
    Composer* composer() const { return composer_; }
    // What a message's reply action runs: the message is answered and the composer takes focus.
    void requestReply(const MessageRow& row);
    // The in-room search while it is open, else null.
    InRoomSearchPanel* searchPanel() const { return searchPanel_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend class RoomViewState;
    void draw();
    QWidget* buildRow(int position);
    QWidget* buildMessageTile(const MessageRow& row, bool startsGroup);
    void placeOverlays();
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The frame around the column: the back guard, the not-found page, the chat and side cards.
    void buildFrame(QVBoxLayout* outer);
    void drawFrame();
    RoomHeaderActions headerActions();
    void updateSidePanel();
    void placeSidePanel();
    void applyBackdrop();
    void updateEmptyState();
    std::optional<UserRow> topBlockPartner() const;
    QWidget* makeTopBlock();
    void popOutRoom();
    // The room actions behind the header's invite and leave and the message rows' callbacks.
    void installRoomActions();
    void showRoomInMainRoute();
    // Pushes a full-window page over the phone frame; the page is given its close.
    void openPhonePage(const QString& name, const std::function<QWidget*(std::function<void()> close)>& build);
    // Runs onInvite while this view lives (the room information's invite row).
    std::function<void()> inviteHook();
    Composer* makeComposer();
    void drawComposer();
    // The upload strip above the composer, following the session's upload manager.
    QWidget* makeUploadStrip();
    void drawUploadStrip();
    // Makes or drops the in-room search under the header as searchOpen says.
    void drawSearch();
    void sendFromComposer(const ComposerMessage& message);

    Container& container_;
    RoomViewState* state_;
    MessageListModel* model_;
    MessageListView* list_;
    ChatTextScale* textScale_;
    QWidget* column_;
    QLabel* notFound_;
    RoomHeader* header_;
    RoomBackGuard* guard_ = nullptr;
    QWidget* notFoundPage_ = nullptr;
    QWidget* notFoundBar_ = nullptr;
    QWidget* split_ = nullptr;
    QWidget* chatCard_ = nullptr;
    RoundedCorners* chatCorners_ = nullptr;
    QWidget* gap_ = nullptr;
    QWidget* scrim_ = nullptr;
    QWidget* sidePanel_ = nullptr;
    RoundedCorners* sideCorners_ = nullptr;
    RectReporter* sideReporter_ = nullptr;
    int sidePanelKind_ = 0;  // 0 none, 1 room information, 2 files
    QWidget* emptyBox_ = nullptr;
    QWidget* emptyTop_ = nullptr;
    std::optional<std::optional<UserRow>> emptyTopPartner_;
    PinnedNoticeBar* pinned_ = nullptr;
    std::optional<QString> pinnedJson_;
    bool pinnedUnpin_ = false;  // the bar offers "해제"
    QWidget* messageArea_;
    QLabel* emptyText_;
    AppButton* jumpReadLine_;
    AppButton* newMessage_;
    QLabel* typing_;
    Composer* composer_;
    RoomUploadsView* uploads_ = nullptr;
    RectReporter* composerReporter_;
    QDateTime now_;
    QString tileStamp_;
    QHash<QString, QElapsedTimer> entrances_;  // started entrances by client id
    bool mounted_ = true;
    std::shared_ptr<MessageTileActions> messageActions_;
    InRoomSearchPanel* searchPanel_ = nullptr;
};

}  // namespace kesto
