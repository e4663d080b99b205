#pragma once

// A picture attachment large: its name, "저장" and "닫기" over the whole file in a pan-and-zoom
// view, the thumbnail until the file arrives (or when it cannot), else a ring or the failure.

#include <QGraphicsView>
#include <QImage>
#include <functional>
#include <memory>

#include "core/chat_records.h"
#include "core/async.h"
#include "ui/dialogs.h"

class QGraphicsPixmapItem;
class QStackedLayout;

namespace kesto {

class FileService;
class ProgressRing;
class TextBlock;

// A picture fitted to the view; the wheel zooms (up to 8 times the fit) and a drag pans.
class PanZoomView : public QGraphicsView {
    Q_OBJECT
public:
    explicit PanZoomView(QWidget* parent = nullptr);
    void setImage(const QImage& image);
    double zoom() const { return zoom_; }
    void zoomBy(double factor);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void refit();
    QGraphicsPixmapItem* item_ = nullptr;
    double zoom_ = 1;  // 1: fitted
};

class ImageViewerDialog : public DialogFrame {
    Q_OBJECT
public:
    ImageViewerDialog(ChatFile file, std::shared_ptr<FileService> files, std::function<void()> save, QWidget* parent = nullptr);

    enum class Shown { ring, failure, thumbnail, whole, placeholder };
    Shown shown() const { return shown_; }
    QString failureText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void place();
    void showWhole(const QImage& image);
    void showThumbnail(const QImage& image);
    void showFailure(const QString& text);

    ChatFile file_;
    Shown shown_ = Shown::ring;
    bool wholeArrived_ = false;
    bool thumbnailShown_ = false;
    QSize picture_;
    QStackedLayout* stack_;
    PanZoomView* view_;
    QWidget* box_;
    ProgressRing* ring_;
    TextBlock* failure_;
    QWidget* placeholder_;
    TaskScope scope_;
};

}  // namespace kesto
