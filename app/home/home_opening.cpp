/*
 * Decides whether the home page opens with a long animation, a short one or none, and holds that
 * opening as state until it is cleared. A request weighs its trigger and the stored day of the
 * last long opening; markStarted then records the day and clearIf ends the opening, both addressed
 * by id. Failures of the preferences are logged and do not stop an opening. The second half maps
 * the progress of the whole long opening to single parts and paints a child widget faded and
 * shifted while it enters.
 */
#include "home/home_opening.h"

#include <QGraphicsEffect>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "core/clock.h"
#include "core/config.h"
#include "core/log.h"
#include "core/platform_kind.h"
#include "core/preferences.h"
#include "core/date_text.h"
#include "core/main_window.h"
#include "session/app_lock_state.h"
#include "session/session_notifier.h"
#include "ui/motion.h"

namespace kesto {

namespace {
int lastOpeningId = 0;  // process-wide: an id is never given twice
}  // namespace

// The cases are listed without a default, so a compiler can warn when a new kind is not handled;
// the empty string is left for values outside the enum.
QString homeOpeningKindText(HomeOpeningKind kind) {
    switch (kind) {
    case HomeOpeningKind::long_: return QStringLiteral("HomeOpeningKind.long");
    case HomeOpeningKind::short_: return QStringLiteral("HomeOpeningKind.short");
    case HomeOpeningKind::none: return QStringLiteral("HomeOpeningKind.none");
    }
    return {};
}

QString homeOpeningTriggerText(HomeOpeningTrigger trigger) {
    switch (trigger) {
    case HomeOpeningTrigger::entered: return QStringLiteral("HomeOpeningTrigger.entered");
    case HomeOpeningTrigger::focused: return QStringLiteral("HomeOpeningTrigger.focused");
    case HomeOpeningTrigger::shown: return QStringLiteral("HomeOpeningTrigger.shown");
    case HomeOpeningTrigger::unlocked: return QStringLiteral("HomeOpeningTrigger.unlocked");
    case HomeOpeningTrigger::restored: return QStringLiteral("HomeOpeningTrigger.restored");
    }
    return {};
}

// Uses the local date, so the day changes at the user's midnight. The text is stored and compared
// for equality, so a change of format would make the stored day count as a different one.
QString formatIsoDate(const QDateTime& time) {
    const QDate d = time.toLocalTime().date();
    return QString::number(d.year()).rightJustified(4, QLatin1Char('0')) + QLatin1Char('-') + twoDigits(d.month()) +
           QLatin1Char('-') + twoDigits(d.day());
}

HomeOpeningKind decideHomeOpening(HomeOpeningTrigger trigger, const QDateTime& now, const std::optional<QString>& storedDay,
                                  bool isWeb) {
    // Comes before the trigger: the first opening of a day is long even when the window merely
    // gains focus. Any differing day counts, also a later one after the clock was set back. The
    // web never gets the long kind.
    if (!isWeb && (!storedDay || *storedDay != formatIsoDate(now))) return HomeOpeningKind::long_;
    switch (trigger) {
    case HomeOpeningTrigger::focused:
    case HomeOpeningTrigger::shown: return HomeOpeningKind::none;
    case HomeOpeningTrigger::entered:
    case HomeOpeningTrigger::unlocked:
    case HomeOpeningTrigger::restored: return HomeOpeningKind::short_;
    }
    return HomeOpeningKind::none;
}

bool isAppLockCovering(const AppLockState& state) { return state.covered(); }

HomeOpeningNotifier::HomeOpeningNotifier(Container& container, bool isWeb)
    : Notifier(std::nullopt), container_(&container), web_(isWeb) {}

QDateTime HomeOpeningNotifier::now() const { return container_->read(clockProvider)->now(); }

// A failed read gives nullopt just like a day never stored, and decideHomeOpening answers that
// with the long opening.
std::optional<QString> HomeOpeningNotifier::readOpeningLongDay() const {
    if (web_) return std::nullopt;
    try {
        return container_->read(preferencesProvider)->getString(kOpeningLongDayKey);
    } catch (...) {
        logError(QStringLiteral("처음 열기: 날짜 읽기"), std::current_exception());
        return std::nullopt;
    }
}

std::optional<HomeOpening> HomeOpeningNotifier::request(HomeOpeningTrigger trigger, bool replayFrame) {
    // A long opening is not replaced or restarted by further triggers; they get the running one
    // back. This return also comes before entered_ is set.
    if (state() && state()->kind == HomeOpeningKind::long_) return state();
    if (trigger == HomeOpeningTrigger::entered) {
        // Entering counts once for each notifier; later requests with this trigger get no opening
        // unless a long one is running.
        if (entered_) return std::nullopt;
        entered_ = true;
    }
    const HomeOpeningKind kind = decideHomeOpening(trigger, now(), readOpeningLongDay(), web_);
    if (kind == HomeOpeningKind::none) return std::nullopt;
    // A running short opening is kept when another short one is asked for, but a long one replaces
    // it under a new id.
    if (state() && kind == HomeOpeningKind::short_) return state();
    HomeOpening next{++lastOpeningId, kind, trigger, false, replayFrame};
    setState(next);
    return next;
}

// Tells which kind a request with the entered trigger would give, without setting entered_ or the
// state. Its checks follow the order in request(), so the two have to change together.
HomeOpeningKind HomeOpeningNotifier::peekKind() const {
    if (state() && state()->kind == HomeOpeningKind::long_) return HomeOpeningKind::long_;
    if (entered_) return HomeOpeningKind::none;
    return decideHomeOpening(HomeOpeningTrigger::entered, now(), readOpeningLongDay(), web_);
}

void HomeOpeningNotifier::markStarted(int id) {
    // Ignores ids of openings that were replaced or cleared, and a second report for the same one,
    // so the day is written at most once for each opening.
    if (!state() || state()->id != id || state()->started) return;
    HomeOpening next = *state();
    next.started = true;
    setState(next);
    // The day is stored when the long opening starts, not when it is requested, so one that never
    // started does not use up the day. If writing fails, a later request can choose the long kind
    // again.
    if (next.kind != HomeOpeningKind::long_ || web_) return;
    try {
        if (!container_->read(preferencesProvider)->setString(kOpeningLongDayKey, formatIsoDate(now())))
            logError(QStringLiteral("처음 열기: 날짜 적기"), QStringLiteral("설정 파일을 쓰지 못했습니다"));
    } catch (...) {
        logError(QStringLiteral("처음 열기: 날짜 적기"), std::current_exception());
    }
}

void HomeOpeningNotifier::clearIf(int id) {
    // The id check keeps a late end of a replaced opening from removing the newer one.
    if (state() && state()->id == id) setState(std::nullopt);
}

const NotifierProvider<HomeOpeningNotifier> homeOpeningProvider{"homeOpeningProvider", [](Ref& ref) {
    // Watched for its changes alone: another user gets a new notifier with no opening and its own
    // entered_.
    ref.watch(currentUserIdProvider);
    return std::make_shared<HomeOpeningNotifier>(ref.container(), ref.watch(platformKindProvider) == PlatformKind::web);
}};

const Provider<bool> homeOpeningBlockedProvider{"homeOpeningBlockedProvider", [](Ref& ref) {
    // While the lock covers the page the answer is true whatever the window does, so its
    // visibility is not looked at.
    return isAppLockCovering(ref.watch(appLockProvider)) || !ref.watch(mainWindowVisibleProvider);
}};

// ---- timing ---------------------------------------------------------------------------------

QEasingCurve easeOutQuart() { return cubicCurve(0.165, 0.84, 0.44, 1.0); }

// Maps progress t of the whole long opening to the eased progress of one part. A part that starts
// at half of kLongOpeningMs and lasts a quarter of it has begin 0.5 and end 0.75. One that would
// run past the total is cut at 1.
double openingInterval(double t, int startMs, int lengthMs, const QEasingCurve& curve) {
    const double begin = std::clamp(double(startMs) / kLongOpeningMs, 0.0, 1.0);
    const double end = std::clamp(double(startMs + lengthMs) / kLongOpeningMs, 0.0, 1.0);
    return curve.valueForProgress(intervalOf(std::clamp(t, 0.0, 1.0), begin, end));
}

// Paints the child faded and moved down; the space it moves into is part of its bounds.
class StaggeredEntrance::Effect : public QGraphicsEffect {
public:
    explicit Effect(QObject* parent) : QGraphicsEffect(parent) {}
    double opacity = 1;
    double offset = 0;
    QRectF boundingRectFor(const QRectF& r) const override { return r.adjusted(0, 0, 0, std::max(0.0, offset)); }

protected:
    void draw(QPainter* painter) override {
        QPoint origin;
        // NoPad fetches the child's own pixels without the extra space of boundingRectFor, so the
        // offset is applied once, when drawing.
        const QPixmap pix = sourcePixmap(Qt::LogicalCoordinates, &origin, QGraphicsEffect::NoPad);
        if (pix.isNull() || !painter->isActive()) return;
        painter->save();
        painter->setOpacity(opacity);
        painter->drawPixmap(QPointF(origin) + QPointF(0, offset), pix);
        painter->restore();
    }
};

StaggeredEntrance::StaggeredEntrance(QWidget* child, double rise, QWidget* parent) : QWidget(parent), child_(child), rise_(rise) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(child);
}

// Fade and movement have separate progress values, both held to 0 to 1. Once both are 1 the effect
// is removed and the child paints directly again; a later lower value creates a new one.
void StaggeredEntrance::setValues(double v, double rise) {
    v = std::clamp(v, 0.0, 1.0);
    rise = std::clamp(rise, 0.0, 1.0);
    if (v == value_ && rise == riseValue_) return;
    value_ = v;
    riseValue_ = rise;
    if (v >= 1 && rise >= 1) {
        if (effect_) {
            child_->setGraphicsEffect(nullptr);  // deletes it
            effect_ = nullptr;
        }
        return;
    }
    if (!effect_) {
        effect_ = new Effect(child_);
        child_->setGraphicsEffect(effect_);
    }
    effect_->opacity = v;
    // The shift shrinks as the progress grows: with rise_ at 20 and a progress of 0.25 the child
    // is painted 15 pixels below its place.
    effect_->offset = rise_ * (1 - rise);
    effect_->update();
}

}  // namespace kesto
