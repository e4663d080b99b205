#pragma once

// The message input at the foot of a room: the text being written, "@" mentions of the room's
// members, the message being answered, the 10,000-character limit, what Enter does and files
// dropped on it. It hands a finished message to its owner and keeps nothing itself: the owner
// stores the draft it reports and sends what it hands over.

#include <QListView>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>
#include <functional>
#include <optional>
#include <vector>

#include "chat/chat_state.h"
#include "settings_model/appearance_settings.h"
#include "store/rows.h"
#include "ui/buttons.h"
#include "ui/keyed_list_model.h"

class QKeyEvent;
class QMimeData;

namespace kesto {

class Container;
class MotionController;
class TextBlock;

// Either Control key, either Shift key (also what the key-binding editor reads).
bool isControlHeld(Qt::KeyboardModifiers modifiers);
bool isShiftHeld(Qt::KeyboardModifiers modifiers);

// What an Enter key event does in the composer's field.
enum class EnterKeyAction { passOn, commitComposition, nothing, send, lineBreak };
// Only the main and the keypad Enter count; while an input method's composition is open Enter
// only commits it; releases pass on, repeats do nothing; a press sends or breaks the line by
// the send key.
EnterKeyAction enterKeyAction(int key, bool press, bool autoRepeat, Qt::KeyboardModifiers modifiers, bool composing,
                              ComposerSendKey sendKey);

// The choices of the room's attach sheet; printed as "AttachChoice." and the member's name.
enum class AttachChoice { camera, gallery, file };
QString attachChoiceName(AttachChoice choice);

// The "@" being typed before the caret: the text after it and the "@"'s index in the text.
struct MentionQuery {
    QString query;
    int at = 0;
    bool operator==(const MentionQuery&) const = default;
};
// An "@" at the start or after white space (Unicode's, U+3000 too), followed up to the caret by
// neither white space nor another "@"; none otherwise.
std::optional<MentionQuery> mentionQueryBefore(const QString& text, int caret);
// The members whose name contains the query (case-sensitive; the empty query matches all), in order.
std::vector<UserRow> filterMentionCandidates(const std::vector<UserRow>& candidates, const QString& query);
// The ids of picked names that the body still mentions as "@" + name, in picking order.
std::vector<QString> mentionedIds(const QString& body, const MentionPicks& mentions);
// The paths of the local files among dropped items, in drop order (the file drop plug-in's rule).
QStringList droppedLocalPaths(const QMimeData* mime);

// What the composer hands over: the trimmed body and mentioned ids to send, and the text and
// picks as they were, for giving them back when the message could not be stored.
struct ComposerMessage {
    QString body;
    std::vector<QString> mentionIds;
    QString text;
    MentionPicks mentions;
};

// The multi-line field ("composer"): plain text only; key presses go to the composer first.
class ComposerField : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ComposerField(QWidget* parent = nullptr);
    // An input method's composition is open (preedit text shown, not yet committed).
    bool isComposing() const { return composing_; }
    std::function<bool(QKeyEvent*)> keyHandler;
    std::function<void(bool)> onFocus;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    bool composing_ = false;
};

// Rows keyed by "mention-" + the user id.
class MentionListModel : public KeyedListModel<UserRow> {
    Q_OBJECT
public:
    enum Role { KeyRole = Qt::UserRole + 1, TitleRole, DepartmentRole };
    explicit MentionListModel(QObject* parent = nullptr);
    QVariant data(const QModelIndex& index, int role) const override;
    // The row of "mention-" + a user id; -1 when absent.
    int rowOfKey(const QString& key) const { return positionOf(key); }
};

class MentionRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The 30 by 30 icon buttons of the desktop composer's toolbar.
class ComposerToolbarButton : public AppIconButton {
    Q_OBJECT
public:
    ComposerToolbarButton(char32_t glyph, const QString& tooltip, QWidget* parent = nullptr);
};

class Composer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxGraphemes = 10000;
    static constexpr int kMentionListMaxHeight = 180;

    struct Options {
        QString initialText;
        MentionPicks initialMentions;
        // After every real text change: the text and a copy of the picks (the owner's draft).
        std::function<void(const QString& text, const MentionPicks& mentions)> onChanged;
        // The room's members other than me, in member order.
        std::vector<UserRow> mentionCandidates;
        std::function<void(const ComposerMessage& message)> onSend;
        // After every real change to a text that is not empty.
        std::function<void()> onTyping;
        std::function<void()> onCancelReply;
        std::function<void()> onAttach;
        // Paths of dropped local files; none switches dropping off.
        std::function<void(const QStringList& paths)> onFilesDropped;
    };

    Composer(Container& container, Options options, QWidget* parent = nullptr);
    ~Composer() override;

    QString text() const;
    const MentionPicks& mentions() const { return mentions_; }
    bool canSend() const;
    bool isOverLimit() const;
    void send();
    // The key handler around the field; true when the event was used up.
    bool onKey(QKeyEvent* event);
    void insertLineBreak();
    void insertMentionTrigger();
    void pickMention(const UserRow& candidate);
    std::optional<MentionQuery> activeMentionQuery() const;
    // The candidates the mention list shows now (none without a query).
    std::vector<UserRow> mentionCandidates() const;

    // Inputs that follow the owner's state.
    void setMentionCandidates(std::vector<UserRow> candidates);
    // The reply bar: the answered author's name (none: no bar) and a one-line preview.
    void setReply(const std::optional<QString>& name, const QString& preview);
    // Puts back a message that could not be stored (before any text typed since).
    void giveBack(const ComposerMessage& message);

    ComposerField* field() const { return field_; }
    QListView* mentionList() const { return mentionList_; }
    MentionListModel* mentionModel() const { return mentionModel_; }
    bool isDragHover() const { return dragHover_; }
    bool isPhoneLayout() const { return phone_; }
    ComposerSendKey sendKey() const { return sendKey_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Box;
    class FieldFrame;
    class SendButton;
    void onControllerChanged();
    void rebuild();
    void applyLayout(bool phone);
    void fitFieldHeight();
    void setDragHover(bool hover);
    bool acceptsDrag(const QMimeData* mime) const;
    void replaceRange(int from, int to, const QString& with);
    void updateHint();
    // Up, Down, Enter and Tab while the mention list shows; true when taken.
    bool mentionKey(QKeyEvent* event);
    void highlightMention(int row);

    Options options_;
    MentionPicks mentions_;
    QString lastText_;
    ComposerSendKey sendKey_ = ComposerSendKey::enter;
    bool dragHover_ = false;
    bool focused_ = false;
    bool phone_ = false;
    bool laidOut_ = false;
    bool overLimit_ = false;
    std::optional<QString> replyName_;
    QString replyPreview_;

    QListView* mentionList_;
    MentionListModel* mentionModel_;
    QWidget* replyBar_;
    TextBlock* replyText_;
    Box* box_;
    QWidget* toolbar_;
    ComposerToolbarButton* attach_;
    ComposerToolbarButton* mention_;
    TextBlock* hint_;
    QWidget* desktopRow_;
    QWidget* phoneRow_;
    AppIconButton* phoneAttach_;
    FieldFrame* fieldFrame_;
    ComposerField* field_;
    SendButton* sendButton_;
    TextBlock* limitNote_;
    QWidget* tint_;
    MotionController* emphasis_;
};

}  // namespace kesto
