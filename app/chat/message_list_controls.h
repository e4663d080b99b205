#pragma once

// The small controls of a room's message list: the day pill, the read line, notice lines, the
// pinned notice bar above the list, the side panels' header bar, the entrance of a message that
// just arrived, the message tile, and the stand-in of the room's top block.

#include <QAbstractButton>
#include <QDateTime>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "chat/message_bubble.h"
#include "chat/message_list_items.h"
#include "store/rows.h"

namespace kesto {

class AppButton;
class AppIconButton;
class MotionController;
class PersonAvatar;

inline constexpr char32_t kCalendarGlyph = 0xE063;
inline constexpr char32_t kArrowUpGlyph = 0xE04A;
inline constexpr char32_t kArrowDownGlyph = 0xE042;
inline constexpr char32_t kCloseGlyph = 0xE1B2;

// A centred pill with a calendar icon and the day's label (key "date-pill").
class DayPill : public QWidget {
    Q_OBJECT
public:
    DayPill(const QDateTime& day, const QDateTime& now, QWidget* parent = nullptr);
    QString label() const { return label_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {200, heightForWidth(400)}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
};

// "여기까지 읽었어요" between two rules.
class ReadLine : public QWidget {
    Q_OBJECT
public:
    static const QString kText;
    static const QString kAccessibleText;
    explicit ReadLine(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {200, 32}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A system or notice message: centred secondary text.
class NoticeLine : public QWidget {
    Q_OBJECT
public:
    explicit NoticeLine(const QString& text, QWidget* parent = nullptr);
    QString text() const { return text_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {200, heightForWidth(400)}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

// One message row: the avatar and sender line at the start of another user's run, the bubble
// with its tail, the send-state column, the failed row under a failed message of mine, and, on
// desktop widths, the tool bar beside the bubble while the pointer is over the row.
class MessageTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSide = 16;
    static constexpr int kAvatar = 36;
    static constexpr int kAvatarGap = 10;
    static constexpr int kColumnGap = 6;
    // Below this the bubble beside the send-state column would break its text a syllable or two
    // per line (a narrow workspace block): the column then goes under the bubble.
    static constexpr int kColumnBesideMinimum = 120;
    MessageTile(MessageTileData data, std::optional<MessageTools> tools, std::shared_ptr<const MessageTileActions> actions,
                Container* container, QWidget* parent = nullptr);
    const MessageTileData& data() const { return data_; }
    const std::optional<MessageTools>& tools() const { return tools_; }
    MessageBubble* bubble() const { return bubble_; }
    SendStateColumn* sendState() const { return column_; }
    FailedSendRow* failedRow() const { return failed_; }
    BubbleTailPainter* tail() const { return tail_; }
    MessageToolsBar* toolsBar() const { return bar_; }
    const std::optional<ToolsBarPlacement>& toolsPlacement() const { return placement_; }
    // The sender line: "알 수 없음" without a cached user; empty when the row shows none.
    QString senderLine() const { return senderLine_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {300, heightForWidth(600)}; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Layout {
        int width = -1;
        QRect name, avatar, bubble, column, failed;
        int height = 0;
    };
    const Layout& layoutFor(int width) const;
    void placeToolsBar();
    MessageTileData data_;
    std::optional<MessageTools> tools_;
    std::shared_ptr<const MessageTileActions> actions_;
    QString senderLine_;
    MessageBubble* bubble_;
    BubbleTailPainter* tail_ = nullptr;
    SendStateColumn* column_ = nullptr;
    FailedSendRow* failed_ = nullptr;
    PersonAvatar* avatar_ = nullptr;
    MessageToolsBar* bar_ = nullptr;
    std::optional<ToolsBarPlacement> placement_;
    mutable Layout layout_;
};

// Wraps a message tile; when told that the message just arrived, slides and fades it in over
// 150 ms once (none under reduced motion).
class MessageArrivalEffect : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDurationMs = 150;
    // `from`: the share already run when the tile is built again during its entrance.
    MessageArrivalEffect(bool arriving, QWidget* child, double from = 0, QWidget* parent = nullptr);
    QWidget* child() const { return child_; }
    bool running() const;
    // None when no entrance runs (not arriving, or reduced motion).
    const MotionController* controller() const { return controller_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return child_->heightForWidth(width); }
    QSize sizeHint() const override { return child_->sizeHint(); }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    QWidget* child_;
    MotionController* controller_ = nullptr;
};

// The card at the top of every room: a tinted badge and "메시지는 암호화되어 안전하게 보호합니다."
// (key "secure-note").
class SecureNote : public QWidget {
    Q_OBJECT
public:
    static const QString kText;
    explicit SecureNote(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The oldest end of the list (key "chat-top"): for a direct room the partner's card (avatar,
// name, organisation details), then the secure note.
class ChatTopBlock : public QWidget {
    Q_OBJECT
public:
    explicit ChatTopBlock(const std::optional<UserRow>& partner, QWidget* parent = nullptr);
    // The partner's name and details shown; empty without a partner.
    QString partnerName() const { return partnerName_; }
    QString partnerDetails() const { return partnerDetails_; }

private:
    QString partnerName_, partnerDetails_;
};

// The room notice above the list (key "pinned-bar"); a tap jumps to it, "해제" removes it when
// the room view offers that.
class PinnedNoticeBar : public QWidget {
    Q_OBJECT
public:
    static const QString kPrefix;
    PinnedNoticeBar(const PinnedMessage& pinned, std::function<void()> onTap,
                    std::function<void()> onUnpin = {}, QWidget* parent = nullptr);
    QString text() const { return text_; }
    AppButton* unpinButton() const { return unpin_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {300, heightForWidth(600)}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRectF textRect(int width) const;
    QString text_;
    std::function<void()> onTap_;
    AppButton* unpin_ = nullptr;
};

// The 52-pixel header of side panels and pages: a bold title and one icon button.
class PanelHeaderBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 52;
    PanelHeaderBar(const QString& title, const QString& tooltip, std::function<void()> action, QWidget* parent = nullptr);
    QString title() const { return title_; }
    AppIconButton* button() const { return button_; }
    QSize sizeHint() const override { return {300, kHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString title_;
    AppIconButton* button_;
};

}  // namespace kesto
