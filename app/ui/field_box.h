#pragma once

// A rounded frame in `fieldFill` around a line or text edit (and an optional trailing widget),
// outlined in `border`, or 2 pixels of `accent` while the edit has the focus.

#include <QWidget>

namespace kesto {

class FieldBox : public QWidget {
    Q_OBJECT
public:
    explicit FieldBox(QWidget* field, QWidget* trailing = nullptr, QWidget* parent = nullptr);
    QWidget* field() const { return field_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* field_;
};

}  // namespace kesto
