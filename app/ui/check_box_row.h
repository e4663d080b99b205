#pragma once

// A check box with its label on one line (cut with an ellipsis): the whole row toggles it. The
// box is 18 across, outlined in `textSecondary` when off and filled with `accentFill` and an
// `onAccent` tick when on; a change calls back with the new value. Disabled rows are drawn at
// 38 % and take no clicks. The owner holds the value: a click calls back with the other value
// and the owner sets it with setChecked (or leaves it).

#include <QString>
#include <functional>

#include "ui/buttons.h"

namespace kesto {

class CheckBoxRow : public HoverButton {
    Q_OBJECT
public:
    CheckBoxRow(const QString& label, bool value, std::function<void(bool)> onChange, const QString& key = {},
                QWidget* parent = nullptr);
    const QString& label() const { return label_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;

private:
    QString label_;
};

}  // namespace kesto
