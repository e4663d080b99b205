#pragma once

// What the workspace's blocks other than the list and the body show: the frame of the pieces that
// host a section page with sub-pages (approvals, notices, mail), the mail block with its location
// guard, and the organisation, favourites, new-chat and intranet pieces.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <any>
#include <functional>
#include <optional>

#include "core/async.h"
#include "core/state_container.h"
#include "core/section_events.h"
#include "core/workspace_layout.h"
#include "ui/sample_data.h"

class QScrollArea;
class QStackedLayout;

namespace kesto {

class AppButton;

struct PieceLocation {
    QString location;
    std::any extra;
};

// A section page that stays built as the root, with a sub-page over it for deeper locations.
class PieceFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinContentHeight = 280;
    // From a location's path segments and extra value to a sub-page; none shows the root page.
    using SubPageBuilder = std::function<QWidget*(const QStringList& segments, const std::any& extra)>;
    PieceFrame(Container& container, LayoutBlock block, QString rootPath, QWidget* rootPage, SubPageBuilder subPage,
               ConnectedSystem source, bool fixedLocation = false, QWidget* parent = nullptr);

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
    QString rootPath_;
    SubPageBuilder subPageBuilder_;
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
    explicit MailBlockPage(Container& container, QWidget* parent = nullptr);
    ~MailBlockPage() override;
    PieceFrame* frame() const { return frame_; }
    const std::optional<SectionTarget>& shown() const { return shown_; }
    bool isAsking() const { return asking_; }

private:
    void entryChanged(const std::optional<SectionTarget>& entry);
    QCoro::Task<void> ask();
    void show(const SectionTarget& target);

    Container& container_;
    PieceFrame* frame_;
    std::optional<SectionTarget> shown_;
    std::optional<SectionTarget> held_;
    bool asking_ = false;
    bool puttingBack_ = false;  // the entry that arrives now is the page's own
    Subscription subscription_;
    TaskScope scope_;
};

// The sub-page of a mail location: "compose" or a folder and a message; none for the root.
QWidget* mailSubPage(const QStringList& segments, const std::any& extra);

// The content of a block other than list and body.
QWidget* makeWorkspacePiece(Container& container, LayoutBlock block, const QString& location);

// The new-chat piece's press: the body comes to the front first when no pop-out can open.
void pressNewChatPiece(QWidget* context, Container& container);

}  // namespace kesto
