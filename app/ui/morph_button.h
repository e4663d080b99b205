#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

namespace kesto {

class MotionController;
class SourceTransformEffect;

enum class MorphState { idle, busy, done, failed };
enum class MorphStyle { pill, collapse };

struct MorphLabels {
    QString idle, busy, done, failed;
};

// The ring around a collapsed busy button: track circle, progress arc from the top and a dot at
// its end (or at the spinner's angle while the progress is unknown).
struct ProgressRingPainter {
    std::optional<double> progress;
    double spin = 0;
    double collapse = 0;
    QColor track, ring;

    void paint(QPainter& p, const QRectF& box) const;
    bool shouldRepaint(const ProgressRingPainter& old) const;
};

// An action button that shows its work: idle, busy (with progress), done and failed. The pill
// style changes colour and label and holds a done look for a moment; the collapse style shrinks
// into a circle with a progress ring and bounces when done. The widget's objectName is the key.
class MorphButton : public QAbstractButton {
    Q_OBJECT
public:
    struct Options {
        QString key;
        MorphStyle style = MorphStyle::pill;
        MorphLabels labels;
        std::optional<int> width;  // none: as wide as the layout allows
        int height = 32;
        bool labelAsTooltip = false;
        std::chrono::milliseconds doneHold{1200};
        std::function<void()> onPressed;
        std::function<void()> onCancel;  // collapse style, while busy
    };
    explicit MorphButton(Options options, QWidget* parent = nullptr);

    void setState(MorphState state);
    MorphState state() const { return state_; }
    void setProgress(std::optional<double> progress);
    std::optional<double> progress() const { return progress_; }
    void setOnPressed(std::function<void()> f);
    void setOnCancel(std::function<void()> f);

    MorphState effectiveState() const;
    QString spokenLabel() const;
    bool doneLook() const { return doneLook_; }
    int doneCount() const { return doneCount_; }
    int busyCount() const { return busyCount_; }
    std::optional<QString> oldLabel() const { return oldLabel_; }
    // The collapse after its curve; 0 under reduced motion and in the pill style.
    double collapseFraction() const;
    double faceWidth() const;
    bool spinnerRunning() const;
    bool holdPending() const { return holdTimer_.isActive(); }
    // Key texts of the parts drawn now ("morph-face", "morph-check", "morph-ring", ...).
    QStringList visibleParts() const;

    MotionController* pressAnimation() const { return press_; }
    MotionController* doneAnimation() const { return done_; }
    MotionController* collapseAnimation() const { return collapse_; }
    MotionController* swapAnimation() const { return swap_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString labelOf(MorphState s) const;
    QString shownLabel() const;
    std::function<void()> tapAction() const;
    void refreshInteraction();
    void updateSpinner();
    void paintAll(QPainter& p);
    void paintPill(QPainter& p);
    void paintCollapse(QPainter& p);
    void paintLabels(QPainter& p, const QRectF& area, const QString& label, const QColor& color, double opacity,
                     std::optional<char32_t> icon, const QColor& iconColor);

    Options o_;
    MorphState state_ = MorphState::idle;
    std::optional<double> progress_;
    std::optional<QString> oldLabel_;
    bool doneLook_ = false;
    int doneCount_ = 0, busyCount_ = 0;
    QTimer holdTimer_;
    MotionController *press_, *done_, *collapse_, *swap_;
    MotionController* spinner_ = nullptr;
    SourceTransformEffect* effect_;
};

}  // namespace kesto
