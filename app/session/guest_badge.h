#pragma once

// The pill that tells a guest how long the trial account has left ("guest-badge"). It takes no
// space for a profile without an expiry; the text is worked out whenever it is drawn.

#include <QDateTime>
#include <QWidget>
#include <memory>

#include "core/clock.h"
#include "core/person.h"

namespace kesto {

class GuestBadge : public QWidget {
    Q_OBJECT
public:
    // The text reads the time from `clock` (the system clock when none is given).
    GuestBadge(UserProfile profile, std::shared_ptr<Clock> clock, QWidget* parent = nullptr);
    void setProfile(UserProfile profile);
    // The text it would draw now; empty for a profile that is no guest's.
    QString currentText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    UserProfile profile_;
    std::shared_ptr<Clock> clock_;
};

}  // namespace kesto
