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

// What a pop-out chat window shows for its key (a room id, or "draft:..."): its own router with
// the one route "/room", inside the toast placement scope and the focus ring. Any other location,
// a link followed inside the window, is handed to the main window once, and this window closes.
// The window takes the room's title after the frame once the room is known; a draft keeps its own.
class PopOutChatApp : public QWidget {
    Q_OBJECT
public:
    PopOutChatApp(Container& container, QString roomKey, QWidget* parent = nullptr);
    ~PopOutChatApp() override;

    QString roomKey() const { return key_; }
    // The last title set, else "KESTO v2".
    QString title() const;
    std::optional<QString> storedTitle() const { return stored_; }
    bool handedOff() const { return handedOff_; }
    Router& router() const { return *router_; }

private:
    void retitle();
    void handOff(const QString& location);

    Container& container_;
    QString key_;
    std::unique_ptr<Router> router_;
    std::optional<QString> stored_;
    bool handedOff_ = false;
};

// Puts a PopOutChatApp in each window of ChatWindowRegistry, keyed by its room key (a draft that
// became a room gets a new one), and the window's dropped files to the room shown. Kept alive by
// the main window's root while pop-out windows exist.
extern const BackgroundHolder popOutHostProvider;

// The view start-up mounts in the main window.
QWidget* makeRootView(Container& container);

}  // namespace kesto
