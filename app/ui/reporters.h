#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "ui/observable.h"

namespace kesto {

// Passes one child through and reports where it is in window coordinates after it is painted or
// moved: the offset reporter the vertical coordinate of its top edge, the rect reporter its whole
// rectangle. The observable is set after the current frame, and to none once the reporter goes.
class OffsetReporter : public QWidget {
    Q_OBJECT
public:
    OffsetReporter(QWidget* child, std::shared_ptr<OptionalOffset> observable, QWidget* parent = nullptr);
    ~OffsetReporter() override;
    void setObservable(std::shared_ptr<OptionalOffset> observable);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void report();
    void watchAncestors();
    std::shared_ptr<OptionalOffset> observable_;
    std::vector<QPointer<QWidget>> watched_;
};

using OptionalRect = Observable<std::optional<QRectF>>;

class RectReporter : public QWidget {
    Q_OBJECT
public:
    RectReporter(QWidget* child, std::shared_ptr<OptionalRect> observable, QWidget* parent = nullptr);
    ~RectReporter() override;
    void setObservable(std::shared_ptr<OptionalRect> observable);
    std::optional<QRectF> lastReported() const { return last_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void report();
    void watchAncestors();
    std::shared_ptr<OptionalRect> observable_;
    std::optional<QRectF> last_;
    std::vector<QPointer<QWidget>> watched_;
};

}  // namespace kesto
