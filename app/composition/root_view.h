#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "core/state_container.h"

namespace kesto {

class Router;
class SystemBarsAnnotation;

// The root of the main window: the router's screens inside the application-wide wrapper chain,
// the title and both themes with the animated change, and five background holders kept alive.
class AppRoot : public QWidget {
    Q_OBJECT
public:
    explicit AppRoot(Container& container, QWidget* parent = nullptr);
    ~AppRoot() override;

    Router& router() const { return *router_; }
    QString title() const { return title_; }
    // The surface colour of the palette of the brightness in force.
    QColor applicationColor() const;
    bool signedIn() const { return signedIn_; }
    // The wrappers from the outermost to the innermost; the routed screen follows the last.
    const std::vector<QWidget*>& wrapperChain() const { return chain_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    Container& container_;
    std::shared_ptr<Router> router_;
    std::vector<Subscription> subscriptions_;
    std::vector<QWidget*> chain_;
    SystemBarsAnnotation* bars_ = nullptr;
    QString title_;
    bool signedIn_ = false;
};

// The root of a pop-out chat window for its key (a room id, or "draft:..."): its own router with
// the route "/room" and the room paths of the main window, inside the toast placement scope and the focus ring. The window takes
// the room's title once the room is known.
class PopOutRoot : public QWidget {
    Q_OBJECT
public:
    PopOutRoot(Container& container, QString windowKey, QWidget* parent = nullptr);
    ~PopOutRoot() override;

    QString windowKey() const { return key_; }
    // The room the window shows: its key, or the room a routed room path named.
    QString shownKey() const { return shownKey_; }
    // The stored title, else "KESTO v2".
    QString title() const;
    std::optional<QString> storedTitle() const { return stored_; }
    Router& router() const { return *router_; }

private:
    void rebuild();

    Container& container_;
    QString key_;
    QString shownKey_;
    std::unique_ptr<Router> router_;
    std::optional<QString> stored_;
};

// The view start-up mounts in the main window.
QWidget* makeRootView(Container& container);
// The view of a pop-out window, for its key.
QWidget* makePopOutRootView(Container& container, const QString& windowKey);

}  // namespace kesto
