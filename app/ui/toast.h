#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "core/bind.h"
#include "core/clock.h"
#include "ui/reporters.h"

namespace kesto {

class AppButton;
class TextBlock;
class ToastPlacementScope;

struct SnackAction {
    QString label;
    std::function<void()> onPressed;
};

// Where a snack sits in its scope, `bottom` above the bottom edge: with a width, at the right
// edge `right` in and never nearer the left edge than `left`; without one, across the scope
// between `left` and `right`.
struct SnackPlacement {
    int left = 16, right = 16, bottom = 24;
    std::optional<int> width;
    bool operator==(const SnackPlacement&) const = default;
};

struct ToastMessage {
    QString text;
    std::optional<SnackAction> action;
    quint64 serial = 0;
    std::optional<SnackPlacement> placement;  // none: centred, as wide as its text
};

// One message at a time: a new one replaces the one shown; each stays 4 seconds.
class ToastOverlayState : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kShowTime{4000};
    explicit ToastOverlayState(std::shared_ptr<Clock> clock, QObject* parent = nullptr);

    void show(const QString& text, std::optional<SnackAction> action = {}, std::optional<SnackPlacement> placement = {});
    void hide();
    const std::optional<ToastMessage>& current() const { return current_; }

    // Views follow it through bindView().
    Changes changes;

private:
    std::optional<ToastMessage> current_;
    quint64 serial_ = 0;
    std::shared_ptr<Clock> clock_;
    TimerHandle timer_;
};

// The snack message itself: inverse surface, corner radius 14, 13-pixel text; an action brings a
// close control with it.
class SnackMessageView : public QWidget {
    Q_OBJECT
public:
    SnackMessageView(const ToastMessage& message, std::function<void()> onClose, QWidget* parent = nullptr);
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TextBlock* text_;
};

// Wraps the snack message shown and tells its scope where the message's top edge is (window
// coordinates). Each reporter has its own owner token: when it goes, it clears the value only if
// no newer message's reporter has taken it over since.
class SnackTopReporter : public PlaceReporter {
    Q_OBJECT
public:
    SnackTopReporter(ToastPlacementScope* scope, QWidget* message, QWidget* parent = nullptr);
    ~SnackTopReporter() override;
    quint64 token() const { return token_; }

protected:
    void report(const QRectF& windowRect) override;

private:
    // As a plain object: the reporter can outlive the start of the scope's destruction (it is
    // one of its children), and a typed pointer to a half-destroyed scope is a bad downcast.
    QPointer<QObject> scope_;
    quint64 token_;
};

// Wraps a window's routed content and shows its toasts and snack messages over it. The optional
// vertical offset (window coordinates, none at first) is the line toasts keep above; without one
// they sit 24 pixels above the bottom edge.
class ToastPlacementScope : public QWidget {
    Q_OBJECT
public:
    // Messages expire by `clock` (the container's clock where there is one).
    explicit ToastPlacementScope(QWidget* child, QWidget* parent = nullptr, std::shared_ptr<Clock> clock = systemClock());

    const std::shared_ptr<OptionalOffset>& offset() const { return offset_; }
    ToastOverlayState& toasts() { return *state_; }
    SnackMessageView* currentView() const { return view_; }
    QWidget* child() const { return child_; }
    void setChild(QWidget* child);

    // The scope around the widget, else the first one in its window; none when there is none.
    static ToastPlacementScope* of(const QWidget* widget);

    // The window y of the top edge of the snack message shown; none while none is shown.
    std::optional<double> snackTop() const { return snackTop_.value(); }
    // Changes with every new snack top; widgets that keep clear of it bind to it.
    ViewValue<std::optional<double>>& snackTopValue() { return snackTop_; }
    // A reporter's value becomes the snack top and the reporter its owner; none clears the value
    // only when it comes from the owner.
    void publishSnackTop(quint64 token, std::optional<double> top);
    // A countdown card's close signal: turned on (and forgotten) when the next message shows.
    void registerDismissSignal(std::shared_ptr<ViewValue<bool>> signal);
    // Shows a card (a countdown card) in the snack's place instead of a message: the message
    // shown and the cards shown before close first. The card's owner deletes it when it closes.
    void showCard(QWidget* card, SnackPlacement placement);
    QWidget* currentCard() const { return card_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildView();
    void placeView();
    void placeCard();
    void closeCountdownCards();

    QPointer<QWidget> child_;
    std::shared_ptr<OptionalOffset> offset_;
    ToastOverlayState* state_;
    QPointer<SnackMessageView> view_;
    QPointer<SnackTopReporter> reporter_;
    ViewValue<std::optional<double>> snackTop_{std::nullopt};
    std::optional<quint64> snackTopOwner_;
    std::vector<std::shared_ptr<ViewValue<bool>>> dismissSignals_;
    QPointer<QWidget> card_;
    SnackPlacement cardPlacement_;
    quint64 cardToken_;
};

// Shows a snack message in the widget's toast placement scope, replacing the one shown.
// Returns the scope it used, or nothing (and shows nothing) when the widget has none.
ToastPlacementScope* showSnackMessage(QWidget* context, const QString& text, std::optional<SnackAction> action);

// Routes the application's showSnackMessage(context, text) to the toast placement scopes.
void installSnackPresenter();

}  // namespace kesto
