#pragma once

#include <QImage>
#include <QMargins>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "ui/content_header.h"
#include "ui/palette.h"

class QHBoxLayout;
class QLayout;
class QScrollArea;
class QVBoxLayout;

namespace kesto {

class TextBlock;

// Where an empty state's block of size `block` goes in a space: centred across, its middle at
// 40 % of the height, kept inside; an unbounded side (infinite) centres instead.
QPointF emptyStatePlacement(const QSizeF& space, const QSizeF& block);

// What a list or pane shows when it has nothing ("empty-state"): the icon at 48, the title, an
// optional message and action, placed a little above the middle and scrolling when too tall.
class EmptyState : public QWidget {
    Q_OBJECT
public:
    EmptyState(char32_t icon, const QString& title, const QString& message = {}, QWidget* action = nullptr,
               QWidget* parent = nullptr);
    QString title() const;
    QString message() const;
    // The column's rectangle in this widget.
    QRect blockGeometry() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QScrollArea* scroller_;
    QWidget* column_;
    TextBlock* title_;
    TextBlock* message_ = nullptr;
};

// The framed card of the desktop layout: `surface`, corner radius 20, the card shadow; in the
// dark theme a 1-pixel `border` and the content 1 pixel in. Qt clips children without
// anti-aliasing, so the card paints its round corners over its children instead.
class ContentCard : public QWidget {
    Q_OBJECT
public:
    explicit ContentCard(QWidget* child, QMargins insets = {}, QWidget* parent = nullptr);
    QWidget* child() const { return child_; }
    // The colour behind the card that its corners are painted with (default `background`).
    void setBackdrop(QColor AppPalette::*role);
    double clipRadius() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Corners;
    void applyInset();
    QPointer<QWidget> child_;
    QMargins insets_;
    Corners* corners_;
    QColor AppPalette::*backdrop_ = &AppPalette::background;
};

// True when a ContentCard holds the widget (so it need not draw a card of its own).
bool isInsideContentCard(const QWidget* widget);
// The main frame marks its list pane; pane headers inside it leave their titles out.
void markListPane(QWidget* pane);
bool isInsideListPane(const QWidget* widget);

// A panel inside a card: `background` (inner surface), corner radius 14, no border.
class InsetPanel : public QWidget {
    Q_OBJECT
public:
    explicit InsetPanel(QWidget* child, QMargins insets = {}, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The card around a detail body: inside a content card an inset panel (inset) or the bare child;
// elsewhere its own box (`surface`, radius 14, `border`, card shadow). With a maximum width it is
// "detail-card-box", as wide as it may be up to that width, at the top left.
class DetailCard : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QMargins insets;
        std::optional<int> maxWidth;
        bool inset = false;
    };
    DetailCard(QWidget* child, Options options, QWidget* parent = nullptr);
    // Decided when the card is first shown inside its parents.
    bool drawsOwnBox() const { return ownBox_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void decide();
    QWidget* child_;
    QWidget* box_;
    Options o_;
    bool decided_ = false;
    bool ownBox_ = true;
    InsetPanel* panel_ = nullptr;
};

// Its child as wide as the space but at most `maxWidth`, at the top left.
class MaxWidthBox : public QWidget {
    Q_OBJECT
public:
    MaxWidthBox(QWidget* child, std::optional<int> maxWidth, QWidget* parent = nullptr);
};

// A page's title (22 / 700, "page-head-title") and optional subtitle (13, "page-head-subtitle").
class PageHead : public QWidget {
    Q_OBJECT
public:
    explicit PageHead(const QString& title, const QString& subtitle = {}, QWidget* parent = nullptr);
};

// The header of a list pane ("pane-header", 52 high): the title (20 / 700) and actions; inside the
// frame's list pane the title is left out, and without actions it is only 8 high.
class PaneHeader : public QWidget {
    Q_OBJECT
public:
    PaneHeader(const QString& title, std::vector<QWidget*> actions = {}, QWidget* parent = nullptr);
    bool titleShown() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void decide();
    TextBlock* title_;
    std::vector<QWidget*> actions_;
};

// A content header above a body that fills the rest.
class HeaderedPane : public QWidget {
    Q_OBJECT
public:
    HeaderedPane(ContentHeader* header, QWidget* body, QWidget* parent = nullptr);
    ContentHeader* header() const { return header_; }
    QWidget* body() const { return body_; }

private:
    ContentHeader* header_;
    QWidget* body_;
};

// The pane of a section before anything is chosen ("empty-pane"): a header with the title over
// an empty state with the message as its title line.
class EmptyPane : public HeaderedPane {
    Q_OBJECT
public:
    static constexpr char32_t kDefaultIcon = 0xE117;  // a square speech bubble
    EmptyPane(const QString& title, const QString& message, char32_t icon = kDefaultIcon, QWidget* parent = nullptr);
    QString title() const { return title_; }
    QString message() const;

private:
    QString title_;
};

// The translucent panel of the home screen: `gradientGlassFill` with a `gradientGlassBorder`
// line, radius 20, over what lies behind it blurred (sigma 16); texts inside default to white.
class GlassPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr double kBlurSigma = 16;
    explicit GlassPanel(QWidget* child, QWidget* parent = nullptr);
    // The blurred picture of what lies behind, as last made (for tests).
    const QImage& backdrop() const { return backdrop_; }
    // Drops the picture; the next paint makes it again.
    void refreshBackdrop();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void renderBackdrop();
    QImage backdrop_;
    bool rendering_ = false;
};

// The two back callbacks of phone pages that may have nothing to go back to: a pop that did not
// happen, and the back button, both go to "/talk".
struct BackOrGoTalk {
    std::function<void(bool popped)> onPop;
    std::function<void()> onBack;
};
BackOrGoTalk backOrGoTalk(std::function<void(const QString& location)> go);

// The phone form of a "more" entry's page: an app bar with a "뒤로" arrow and the entry's label
// over a scrolling body. The system back (Escape, the back key) never closes it: it goes to
// "/talk" through the pop callback.
class MoreEntryPage : public QWidget {
    Q_OBJECT
public:
    MoreEntryPage(const QString& label, QWidget* body, BackOrGoTalk back, QWidget* parent = nullptr);
    QAbstractButton* backButton() const { return back_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    BackOrGoTalk callbacks_;
    QAbstractButton* back_;
};

// The 1-pixel outline of raised panels: `raisedOutline` in the dark theme, else `border`.
QColor panelOutlineColour(const QWidget* widget);

// Fills its area with `surface`.
class SurfaceFill : public QWidget {
    Q_OBJECT
public:
    explicit SurfaceFill(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Empties a layout; its widgets (except `keep`) are hidden at once and deleted later.
void clearLayoutWidgets(QLayout* layout, QWidget* keep = nullptr);
// The host filled by the one child, edge to edge; gives the child.
QWidget* fillWithChild(QWidget* host, QWidget* child);
// A vertical layout on the host with the given insets and no spacing.
QVBoxLayout* plainColumn(QWidget* host, QMargins margins = {});

// A frameless vertical scroll view over content that shows what lies behind it (the view and
// the content paint no background of their own).
QScrollArea* makeClearScrollArea(QWidget* content, QWidget* parent = nullptr, QScrollArea* area = nullptr);

// The top row of a page pushed over a room: the back button ("뒤로") and the title.
QHBoxLayout* makeBackTitleRow(QWidget* owner, const QString& title, std::function<void()> back);

}  // namespace kesto
