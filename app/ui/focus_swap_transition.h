#pragma once

#include <QImage>
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace kesto {

class BlurFadeBox;
class MotionController;

// Cross-fades from the old content to the new one with a blur whenever the content's identity
// changes: the old look is captured as an image and fades out over the new content, which fades
// and sharpens in. Reduced motion gives the short, unblurred form.
class FocusSwapTransition : public QWidget {
    Q_OBJECT
public:
    FocusSwapTransition(QWidget* content, QVariant identity, QWidget* parent = nullptr);

    // New content with its identity; a different identity swaps. The previous content, when it is
    // another widget, is handed back hidden and without a parent (the caller keeps or deletes it).
    QWidget* setContent(QWidget* content, const QVariant& identity);
    // The same content rebuilt in place under another identity.
    void setIdentity(const QVariant& identity);
    QWidget* content() const { return content_; }
    QVariant identity() const { return identity_; }

    MotionController* animation() const { return swap_; }
    bool isRunning() const;
    bool simple() const { return simple_; }
    double newOpacity() const;
    double newBlur() const;
    // The old layer: shown only while a swap runs and until it has faded out.
    bool oldLayerShown() const;
    double oldOpacity() const;
    double oldBlur() const;
    double oldStartOpacity() const { return oldStartOpacity_; }
    double oldStartBlur() const { return oldStartBlur_; }
    bool hasSnapshot() const { return !snapshot_.isNull(); }
    const QImage& snapshot() const { return snapshot_; }
    double snapshotRatio() const { return snapshotRatio_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool beginSwap();
    void capture();
    void releaseSnapshot();
    void forceEnd();
    void apply();
    double oldProgress() const;

    QPointer<QWidget> content_;
    QVariant identity_;
    QWidget* host_;
    BlurFadeBox* newBox_;
    QWidget* oldView_;
    BlurFadeBox* oldBox_;
    MotionController* swap_;
    QImage snapshot_;
    double snapshotRatio_ = 1;
    bool simple_ = false;
    double oldStartOpacity_ = 1;
    double oldStartBlur_ = 0;
    bool tearingDown_ = false;
};

}  // namespace kesto
