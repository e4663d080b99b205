#pragma once

// A room's message list: a model of the list entries and a view that builds widgets only for the
// entries near the viewport. Heights are measured when an entry is built and kept by its key,
// estimated by kind until then. Offsets count from the newest end: offset 0 shows the newest
// entry at the bottom, and a list shorter than the viewport stands at the bottom.

#include <QAbstractListModel>
#include <QAbstractScrollArea>
#include <QEasingCurve>
#include <QHash>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "chat/message_list_items.h"

namespace kesto {

class MotionController;

// The entries as the view shows them: position 0 is the room's top block, then the items
// oldest first.
struct MessageListContent {
    MessageRows rows;
    MessageListItems items;
    QStringList keys;  // one per position, the top block's first
    // Shared with the content that came before when rows were only appended (only added to).
    std::shared_ptr<QHash<QString, int>> positions = std::make_shared<QHash<QString, int>>();
    std::shared_ptr<QHash<QString, int>> rowById = std::make_shared<QHash<QString, int>>();  // server id -> row
};

class MessageListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { KeyRole = Qt::UserRole + 1, KindRole };
    explicit MessageListModel(QObject* parent = nullptr);

    // Replaces the entries (one reset).
    void setContent(std::shared_ptr<const MessageListContent> content);
    const MessageListContent& content() const { return *content_; }
    const std::shared_ptr<const MessageListContent>& contentPointer() const { return content_; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The position of a key; -1 when absent.
    int positionOf(const QString& key) const { return content_->positions->value(key, -1); }
    // Position 0 is the top block; an item's position is its index + 1.
    const MessageListItem* itemAt(int position) const;

private:
    std::shared_ptr<const MessageListContent> content_;
};

class MessageListView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kPadding = 8;
    static constexpr int kCacheExtent = 250;
    // Builds the widget of a position (the delegate of the list).
    using RowBuilder = std::function<QWidget*(int position)>;

    explicit MessageListView(MessageListModel* model, RowBuilder builder, QWidget* parent = nullptr);
    MessageListModel* model() const { return model_; }

    // Whether the list has been laid out in a viewport of some height.
    bool hasPosition() const;
    // The distance of the viewport's bottom from the newest end.
    double offset() const;
    double maxExtent() const;
    double viewportHeight() const;
    // Jumps to an offset (clamped); listeners hear scrolled().
    void jumpTo(double offset);
    // Animates to an offset; a jump under reduced motion.
    // `done` runs when the run ends or is stopped.
    void animateTo(double offset, int durationMs, const QEasingCurve& curve, std::function<void()> done = {});
    bool animating() const;
    // The last run ended at its target (it was not stopped by the wheel or by a newer run).
    bool lastRunReached() const { return reached_; }

    // The built widget of a key; null when the entry is not built.
    QWidget* builtRow(const QString& key) const;
    int builtRowCount() const { return int(rows_.size()); }
    // The offset at which the entry of the position is shown with the alignment (0: at the
    // bottom edge, 1: at the top edge, 0.5: centred), unclamped.
    double revealOffset(int position, double alignment) const;
    // The current height of a position (measured or estimated).
    int heightAt(int position) const;
    // A key's rectangle in viewport coordinates; none when the key is absent.
    std::optional<QRect> rectOf(const QString& key) const;
    // Builds the entries again (their data changed, not their keys or heights' keys).
    void refreshBuiltRows();
    // The rows' text changed size: every height is an estimate again and the shown rows are
    // built anew, the topmost visible one keeping its place.
    void measureAgain();

signals:
    void scrolled();
    void laidOut();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;

private:
    struct Anchor {
        QString key;
        double screenTop = 0;
        bool atNewestEnd = false;
    };
    void onReset();
    void finishMotion();
    Anchor anchor() const;
    void restore(const Anchor& a);
    // The range, the anchor's place and the rows after a change of size or content.
    void settleAt(const Anchor& a);
    // Rows go after the current event (one may be handling it).
    static void dropRow(QWidget* row) {
        row->hide();
        row->deleteLater();
    }
    // From a position on; the tops before it stay.
    void recomputeTops(int from = 0);
    void updateRange();
    // Builds the rows near the viewport and measures them; true when a height changed.
    bool buildVisible();
    void layout();
    int estimateFor(int position) const;
    double contentTop(int position) const;  // in content coordinates, bottom-aligned when short
    double scrollY() const;

    MessageListModel* model_;
    std::shared_ptr<const MessageListContent> shown_;
    RowBuilder builder_;
    QHash<QString, int> measured_;
    int measuredWidth_ = -1;
    std::vector<int> tops_;  // prefix sums, one more than positions
    QHash<QString, QWidget*> rows_;
    MotionController* motion_ = nullptr;
    double motionFrom_ = 0, motionTo_ = 0;
    QEasingCurve motionCurve_;
    std::function<void()> done_;
    bool laying_ = false;
    double lastOffset_ = 0;
    bool emitting_ = false;
    bool reached_ = false;
};

}  // namespace kesto
