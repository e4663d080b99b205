#pragma once

// The pieces of a message row: the bubble with its quote, body, mention chips or attachment
// card, the tail at the start of a run, the send-state column, the hover tool bar and the row
// under a failed message. Outside text is laid out as plain text and painted, never as markup.

#include <QPainter>
#include <QPointer>
#include <QTextLayout>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "chat/message_list_items.h"
#include "chat/message_rules.h"
#include "ui/input_timers.h"

namespace kesto {

class AppButton;
class AppIconButton;
class Container;

// The height of wrapped text in at most `maxLines` lines (0: any number).
double wrappedHeight(const QFont& font, const QString& text, double width, int maxLines = 0);
// Draws text in at most `maxLines` lines, the last one elided.
void drawLines(QPainter& p, const QRectF& rect, const QString& text, int maxLines, Qt::Alignment align);

// What the row's buttons and gestures do; the room view fills it.
struct MessageTileActions {
    std::function<void(const QString& messageId)> openReplyTarget;
    // "답장": the composer takes the message as its reply target.
    std::function<void(const MessageTileData&)> replyRequested;
    std::function<void(const MessageTileData&)> copy;
    // The message menu at a screen point.
    std::function<void(const MessageTileData&, QPoint)> openMenuAt;
    // Phone widths: the action sheet (a press and hold).
    std::function<void(const MessageTileData&)> openActionSheet;
    std::function<void(const MessageTileData&)> resend;
    std::function<void(const MessageTileData&)> discard;
};

// A mention in another user's bubble: bold accent text on the light accent, radius 4.
class MentionChip : public QWidget {
    Q_OBJECT
public:
    static constexpr double kSide = 2;
    MentionChip(const QString& text, const QFont& font, double baseline, QWidget* parent = nullptr);
    QString text() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QFont font_;
    double baseline_;
};

// The quote of the answered message: accent bar, bold name, two lines of its text.
class MessageQuote : public QWidget {
    Q_OBJECT
public:
    MessageQuote(const ReplyPreview& preview, std::function<void()> onTap, QWidget* parent = nullptr);
    double naturalWidth() const;
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ReplyPreview preview_;
    std::function<void()> onTap_;
};

class MessageBubble : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 460;
    static constexpr int kPadX = 14;
    static constexpr int kPadY = 10;
    static constexpr double kRadius = 10;

    MessageBubble(const MessageTileData& data, Container* container, std::shared_ptr<const MessageTileActions> actions,
                  QWidget* parent = nullptr);
    // The bubble's size when it may be at most `maxWidth` wide.
    QSize sizeFor(int maxWidth) const;
    bool ownStyle() const { return ownStyle_; }
    BubbleBorder border() const { return border_; }
    QColor fillColor() const;
    QColor borderColor() const;
    // The text shown (the body, the deleted notice or the placeholder word); empty with a card.
    QString shownText() const { return text_; }
    const std::vector<MentionSpan>& spans() const { return spans_; }
    QWidget* attachment() const { return attachment_; }
    MessageQuote* quote() const { return quote_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct TextLines {
        double width = -1;
        std::shared_ptr<QTextLayout> layout;
        double natural = 0;
        double height = 0;
        bool wrapped = false;  // a line broke for want of width, not at a line break
    };
    const TextLines& linesFor(double width) const;
    QSize attachmentSize(int contentWidth) const;
    void placeChips();
    QFont bodyFont() const;
    double lineHeight() const;

    MessageTileData data_;
    std::shared_ptr<const MessageTileActions> actions_;
    bool ownStyle_ = false;
    BubbleBorder border_;
    QString text_;
    bool italic_ = false;
    std::vector<MentionSpan> spans_;
    mutable TextLines lines_;
    MessageQuote* quote_ = nullptr;
    QWidget* attachment_ = nullptr;
    std::vector<MentionChip*> chips_;
    LongPress* hold_;
};

// The little wedge at the bubble's start of a run, 5 by 8, in the bubble's fill and border.
class BubbleTailPainter : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 5;
    static constexpr int kHeight = 8;
    BubbleTailPainter(const MessageBubble* bubble, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const MessageBubble* bubble_;
};

// The count of who has not read it ("unread-" + client id), in the send-state column.
class UnreadCountLabel : public QWidget {
    Q_OBJECT
public:
    UnreadCountLabel(const QString& clientId, std::int64_t count, QWidget* parent = nullptr);
    QString text() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

// The column beside the bubble: the unread count over the pending icon or the time.
class SendStateColumn : public QWidget {
    Q_OBJECT
public:
    SendStateColumn(const MessageTileData& data, QWidget* parent = nullptr);
    // Nothing to show (a failed message).
    bool isEmpty() const { return !unread_ && !pending_ && time_.isEmpty(); }
    UnreadCountLabel* unread() const { return unread_; }
    QString timeText() const { return time_; }
    bool showsPending() const { return pending_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double stateHeight() const;
    UnreadCountLabel* unread_ = nullptr;
    QString time_;
    bool pending_ = false;
    bool alignRight_ = false;
};

// Reply, copy and more beside the bubble while the pointer is over the row.
class MessageToolsBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kButton = 30;
    MessageToolsBar(const MessageTileData& data, MessageTools tools, std::shared_ptr<const MessageTileActions> actions,
                    QWidget* parent = nullptr);
    QSize sizeHint() const override;
    AppIconButton* button(const QString& tool) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<AppIconButton*> buttons_;
};

// "보내지 못했어요" with resend and discard under a failed message of mine.
class FailedSendRow : public QWidget {
    Q_OBJECT
public:
    static const QString kText;
    FailedSendRow(const MessageTileData& data, std::shared_ptr<const MessageTileActions> actions, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    AppButton* resendButton() const { return resend_; }
    AppButton* discardButton() const { return discard_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double labelWidth() const;
    AppButton* resend_;
    AppButton* discard_;
    int height_;
};

}  // namespace kesto
