#pragma once

// The pill that tells a guest how long the trial account has left ("guest-badge"). It takes no
// space for a profile without an expiry; the text is worked out whenever it is drawn.

#include <QDateTime>
#include <QWidget>
#include <functional>

#include "core/person.h"

namespace kesto {

class GuestBadge : public QWidget {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    GuestBadge(UserProfile profile, Clock clock, QWidget* parent = nullptr);
    void setProfile(UserProfile profile);
    // The text it would draw now; empty for a profile that is no guest's.
    QString currentText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    UserProfile profile_;
    Clock clock_;
};

}  // namespace kesto
