#pragma once

// A document's HTML body in our own renderer: the body is bounded, parsed and turned into its
// render tree on a worker thread, which also fills it into one read-only QTextDocument (never
// setHtml: Qt loads nothing) and lays that out at the view's width; the loop only paints the
// laid-out document, so one selection runs across every block. A new width, an arriving picture
// or a new theme lays a fresh document out on the worker (the newest state wins, changes that
// come meanwhile are taken together) while the old one stays shown. Links and pictures are inline
// objects found by their number ("html-link-<n>", "html-img-<n>"). Outside pictures wait for
// "이미지 보기" in the band above ("html-remote-images").

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QCoroTask>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QTextObjectInterface>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "core/async.h"
#include "core/helpers.h"
#include "mail/html/html_render_tree.h"
#include "mail/html/mail_html.h"

class QTextDocument;

namespace kesto {

using HtmlImageLoader = std::function<QCoro::Task<QByteArray>(QString source)>;

struct HtmlBodySettings {
    QString html;
    HtmlImageLoader ownImages;
    std::optional<HtmlImageLoader> remoteImages;
    // Hands a tapped link to the system (linkOpenerProvider); none opens nothing.
    LinkOpener openLink;
};

// One picture of a body: where it comes from, its load and what it shows.
class HtmlImageElement {
public:
    enum class Phase { none, blocked, unavailable, loading, picture, failed };
    HtmlImageElement(const HtmlInline& input, bool showRemote, bool canFetchRemote);

    int index() const { return index_; }
    MailImageSourceKind kind() const { return source_.kind(); }
    const MailImageSource& source() const { return source_; }
    Phase phase() const { return phase_; }
    // The key of what it shows now ("html-img-blocked-3"), empty for kind none.
    QString key() const;
    // The placeholder's text (empty for the picture, the spinner and kind none).
    const QString& text() const { return text_; }
    const QImage& image() const { return image_; }
    std::optional<double> width() const { return width_; }
    // Whether a load is to start for these inputs.
    bool wantsLoad() const { return phase_ == Phase::loading; }

    // The update rule: new inputs; true when a new load starts.
    bool update(const HtmlInline& input, bool showRemote, bool canFetchRemote);
    void showPicture(QImage image);
    void fail(QString text, bool refused);
    std::uint64_t generation() const { return generation_; }
    bool loadStarted = false;

private:
    void reset(bool showRemote, bool canFetchRemote);
    int index_;
    MailImageSource source_;
    QString alt_;
    std::optional<double> width_;
    Phase phase_ = Phase::none;
    QString text_;
    QImage image_;
    bool refused_ = false;
    std::uint64_t generation_ = 0;
};

// What a picture showed when its document was laid out: the document is sized and drawn from
// these alone, so it can be laid out off the loop and stays whole while newer states arrive.
struct HtmlShownPicture {
    HtmlImageElement::Phase phase = HtmlImageElement::Phase::none;
    QString text;
    QImage image;
    std::optional<double> width;
};

struct HtmlObjectLook {
    QFont placeholderFont;
    QColor border, secondary;
};

// Sizes and draws a body's pictures and placeholders inside one document (owned by it).
class HtmlBodyObjects : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    HtmlBodyObjects(std::map<int, HtmlShownPicture> shown, HtmlObjectLook look, QObject* parent);
    QSizeF intrinsicSize(QTextDocument* doc, int posInDocument, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int posInDocument,
                    const QTextFormat& format) override;

private:
    const HtmlShownPicture* shown(const QTextFormat& format) const;
    QRectF placeholderBox(const QString& text, double available) const;
    std::map<int, HtmlShownPicture> shown_;
    HtmlObjectLook look_;
};

class HtmlBodyView : public QWidget {
    Q_OBJECT
public:
    explicit HtmlBodyView(HtmlBodySettings settings, QWidget* parent = nullptr);
    ~HtmlBodyView() override;
    // A new text is parsed again and takes back the choice to show remote pictures.
    void setSettings(HtmlBodySettings settings);
    const HtmlBodySettings& settings() const { return settings_; }
    // The user's "이미지 보기".
    void showRemoteImages();
    bool remoteImagesShown() const { return showRemote_; }
    bool hasRemoteImages() const { return tree_ && tree_->hasRemoteImages; }
    // Whether a remote picture may be fetched now.
    bool remoteImagesAllowed() const { return showRemote_ && settings_.remoteImages.has_value(); }
    // The body's text as shown (empty until its tree has arrived).
    QString text() const;
    // Whether the tree of the current html is shown.
    bool ready() const { return tree_ != nullptr && shownGeneration_ == parseGeneration_; }
    const HtmlRenderTree* tree() const { return tree_.get(); }

    int linkCount() const;
    QString linkHref(int n) const;
    // A tap on link n.
    void activateLink(int n);
    const HtmlImageElement* image(int n) const;
    // The document shown now (laid out at layoutWidth()).
    QTextDocument* document() const;
    double layoutWidth() const { return laidWidth_; }
    // Whether a newer layout is on its way (a new width, picture or theme).
    bool layoutPending() const { return layoutRunning_; }
    // The selected text as copied (cells and blocks on lines of their own).
    QString selectedText() const;
    void selectAll();

    // Opens an address as a tap on a link does (the four schemes; others do nothing).
    static void openLink(QWidget* context, const LinkOpener& opener, const QString& href);

    // When the tree of an html has been shown (tests, benches).
    std::function<void()> onShown;

    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Canvas;
    struct Parsed;
    void parse();
    QCoro::Task<void> parseTask(QString html, std::uint64_t generation);
    QCoro::Task<void> releaseTask(std::function<bool()> release);
    void showTree(Parsed parsed);
    void requestLayout();
    QCoro::Task<void> layoutTask();
    void adopt(std::unique_ptr<QTextDocument> doc, double width);
    void startLoads();
    QCoro::Task<void> load(int index, std::uint64_t generation);
    void imageChanged(int index);
    void followLayout();

    HtmlBodySettings settings_;
    bool showRemote_ = false;
    std::uint64_t parseGeneration_ = 0;
    std::uint64_t shownGeneration_ = 0;
    std::shared_ptr<const HtmlRenderTree> tree_;
    std::map<int, std::unique_ptr<HtmlImageElement>> images_;
    std::map<int, QString> links_;
    std::unique_ptr<QTextDocument> doc_;
    double laidWidth_ = 0;
    bool layoutRunning_ = false;
    bool layoutWanted_ = false;
    QWidget* band_;
    Canvas* canvas_;
    std::unique_ptr<WorkerThread> worker_;
    TaskScope scope_;
};

}  // namespace kesto
