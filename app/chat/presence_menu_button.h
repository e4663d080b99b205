#pragma once

// The control that shows my presence and lets me choose another: a chip (or a given child),
// and a menu below it with "online", "away" and "busy".

#include <QAbstractButton>
#include <QPointer>
#include <QString>

#include "core/state_container.h"

class QMenu;

namespace kesto {

class PresenceMenuButton : public QAbstractButton {
    Q_OBJECT
public:
    // Items are keyed `keyPrefix` + "-" + value; `child` replaces the default chip.
    PresenceMenuButton(Container& container, QString presence, QString keyPrefix, QWidget* child = nullptr,
                       bool fillWidth = false, QWidget* parent = nullptr);
    void setPresence(const QString& presence);
    const QString& presence() const { return presence_; }
    // The height of the menu's rows (40 unless set).
    void setMenuRowHeight(int height) { rowHeight_ = height; }
    // The menu while it is open (tests).
    QMenu* openMenu() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The three choices, in menu order.
    static const QStringList& choices();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void showMenu();
    void refreshTexts();

    Container& container_;
    QString presence_;
    QString keyPrefix_;
    QWidget* child_ = nullptr;
    bool fillWidth_ = false;
    int rowHeight_ = 40;
    QPointer<QMenu> menu_;
};

}  // namespace kesto
