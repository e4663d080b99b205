#pragma once

// A presence shown as an 8-pixel dot in its colour and its label on one line.

#include <QFont>
#include <QString>
#include <QWidget>
#include <optional>

namespace kesto {

// "온라인", "자리 비움", "다른 용무 중", or "오프라인" for anything else.
QString presenceWord(const QString& presence);

class PresenceLabel : public QWidget {
    Q_OBJECT
public:
    // The label's font: the kit's secondary text unless given.
    explicit PresenceLabel(QString presence, std::optional<QFont> font = std::nullopt,
                           std::optional<QColor> color = std::nullopt, QWidget* parent = nullptr);
    void setPresence(const QString& presence);
    const QString& presence() const { return presence_; }
    // Gives way to a narrow parent with an ellipsis.
    void setElides(bool on);
    // The dot's diameter and the gap after it (8 and 6 unless set).
    void setDot(int size, int gap);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString presence_;
    std::optional<QColor> color_;
    bool elides_ = false;
    int dot_ = 8;
    int gap_ = 6;
};

}  // namespace kesto
