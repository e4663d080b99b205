#pragma once

// What the workspace's blocks other than the list and the body show: a section's block as the
// section registered it (core/route_registry.h), in the frame that keeps its root page under the
// section's routed sub-pages when it has them, the mail block with its location guard, and the
// favourites, new-chat and intranet pieces.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <any>
#include <functional>
#include <optional>

#include "core/async.h"
#include "core/route_registry.h"
#include "core/router.h"
#include "core/state_container.h"
#include "core/section_events.h"
#include "core/workspace_layout.h"
#include "mail/mail_compose_guard.h"

class QScrollArea;
class QStackedLayout;

namespace kesto {

class AppButton;

struct PieceLocation {
    QString location;
    std::any extra;
};

// What the frame hands a section's list pane or piece built at a location.
SectionPartArgs sectionPartArgs(const QString& location);

// A section page that stays built as the root, with a sub-page over it for deeper locations: the
// page of the section's branch route the location names (the root page for the branch itself or
// a location no route of the branch takes).
class PieceFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinContentHeight = 280;
    using Around = std::function<QWidget*(Container& container, QWidget* pages)>;
    PieceFrame(Container& container, LayoutBlock block, RouteDef branch, QWidget* rootPage, const Around& around,
               bool fixedLocation = false, QWidget* parent = nullptr);

    LayoutBlock block() const { return block_; }
    QWidget* rootPage() const { return root_; }
    QWidget* subPage() const { return sub_; }
    QScrollArea* scrollArea() const { return scroll_; }
    AppButton* backButton() const { return back_; }
    // The owner's location, in place of the block's entry (the mail block's accepted one).
    void setFixedLocation(std::optional<PieceLocation> location);

private:
    void showLocation(const std::optional<PieceLocation>& location);
    Container& container_;
    LayoutBlock block_;
    RouteDef branch_;
    QScrollArea* scroll_;
    QStackedLayout* stack_;
    QWidget* root_;
    QWidget* subColumn_;
    QPointer<QWidget> sub_;
    AppButton* back_;
    int shownEvent_ = -1;
};

// The mail block: shows the location it last accepted. While a compose form holds unsent content
// a new location waits (the latest wins) until the user answers whether to discard it.
class MailBlockPage : public QWidget {
    Q_OBJECT
public:
    MailBlockPage(Container& container, RouteDef branch, QWidget* rootPage, const PieceFrame::Around& around,
                  QWidget* parent = nullptr);
    ~MailBlockPage() override;
    PieceFrame* frame() const { return frame_; }
    const std::optional<SectionTarget>& shown() const { return guard_.shown(); }
    bool isAsking() const { return guard_.isAsking(); }

private:
    // Every new entry of the mail block passes the mail location guard.
    void mailBlockLocationGuard(const std::optional<SectionTarget>& entry);

    PieceFrame* frame_;
    MailLocationGuard guard_;
    Subscription subscription_;
};

// The content of a block other than list and body; none where its section registered no piece.
QWidget* makeWorkspacePiece(Container& container, LayoutBlock block, const QString& location);

// The new-chat piece's press: the body comes to the front first when no pop-out can open.
void pressNewChatPiece(QWidget* context, Container& container);

}  // namespace kesto
