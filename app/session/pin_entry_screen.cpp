#include "session/pin_entry_screen.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/async.h"
#include "core/errors.h"
#include "core/log.h"
#include "session/app_lock_state.h"
#include "ui/buttons.h"
#include "ui/palette.h"
#include "ui/theme.h"

namespace kesto {

namespace {
constexpr int kMaxDigits = 6;
constexpr int kMinDigits = 4;

// The six dots: as many filled as digits are entered.
class PinDots : public QWidget {
public:
    explicit PinDots(const QString* digits, QWidget* parent) : QWidget(parent), digits_(digits) {
        setObjectName(QStringLiteral("pin-dots"));
        setFixedSize(6 * 14 + 5 * 12, 14);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppPalette& p = AppPalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < kMaxDigits; ++i) {
            const QRectF r(i * 26 + 1, 1, 12, 12);
            if (i < digits_->size()) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(p.accent);
            } else {
                painter.setPen(QPen(p.faint, 1.5));
                painter.setBrush(Qt::NoBrush);
            }
            painter.drawEllipse(r);
        }
    }

private:
    const QString* digits_;
};

// The round badge with the lock glyph.
class LockBadge : public QWidget {
public:
    explicit LockBadge(QWidget* parent) : QWidget(parent) { setFixedSize(48, 48); }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppPalette& p = AppPalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(p.accentSoft);
        painter.drawEllipse(rect());
        painter.setPen(QPen(p.accent, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(15, 22, 18, 14), 3, 3);
        painter.drawArc(QRectF(18, 12, 12, 16), 0, 180 * 16);
    }
};

QPushButton* padKey(const QString& label, const QString& key, QWidget* parent) {
    auto* b = new QPushButton(label, parent);
    b->setObjectName(key);
    b->setFixedSize(72, 64);
    QFont f = scaledFont(b->font(), 1.5);
    f.setBold(true);
    b->setFont(f);
    b->setFlat(true);
    return b;
}
}  // namespace

PinEntryScreen::PinEntryScreen(Container& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("pin-entry-screen"));
    setFocusPolicy(Qt::StrongFocus);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);
    auto* area = new QWidget;
    area->setAutoFillBackground(false);
    scroll->setWidget(area);
    auto* centre = new QVBoxLayout(area);
    centre->setAlignment(Qt::AlignCenter);

    auto* card = new QFrame(area);
    card->setObjectName(QStringLiteral("lock-card"));
    card->setMaximumWidth(380);
    card->setFrameShape(QFrame::StyledPanel);
    centre->addWidget(card, 0, Qt::AlignCenter);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);

    column->addWidget(new LockBadge(card), 0, Qt::AlignHCenter);
    auto* title = new QLabel(QStringLiteral("PIN을 입력해 주세요"), card);
    title->setTextFormat(Qt::PlainText);
    column->addWidget(title, 0, Qt::AlignHCenter);
    dots_ = new PinDots(&digits_, card);
    column->addWidget(dots_, 0, Qt::AlignHCenter);

    errorText_ = new QLabel(card);
    errorText_->setObjectName(QStringLiteral("pin-error"));
    errorText_->setTextFormat(Qt::PlainText);
    errorText_->setWordWrap(true);
    errorText_->setFixedHeight(36);
    errorText_->setAlignment(Qt::AlignCenter);
    QPalette ep = errorText_->palette();
    ep.setColor(QPalette::WindowText, AppPalette::of(this).danger);
    errorText_->setPalette(ep);
    column->addWidget(errorText_);

    auto* padHost = new QWidget(card);
    auto* pad = new QGridLayout(padHost);
    pad->setContentsMargins(0, 0, 0, 0);
    for (int d = 1; d <= 9; ++d) {
        auto* k = padKey(QString::number(d), QStringLiteral("pin-key-%1").arg(d), padHost);
        connect(k, &QPushButton::clicked, this, [this, d] { pressDigit(d); });
        keys_.push_back(k);
        pad->addWidget(k, (d - 1) / 3, (d - 1) % 3);
    }
    auto* zero = padKey(QStringLiteral("0"), QStringLiteral("pin-key-0"), padHost);
    connect(zero, &QPushButton::clicked, this, [this] { pressDigit(0); });
    keys_.push_back(zero);
    pad->addWidget(zero, 3, 1);
    backspace_ = padKey(QStringLiteral("지우기"), QStringLiteral("pin-backspace"), padHost);
    connect(backspace_, &QAbstractButton::clicked, this, [this] { backspace(); });
    pad->addWidget(backspace_, 3, 2);
    column->addWidget(padHost, 0, Qt::AlignHCenter);

    ok_ = new AppButton(ButtonKind::solid, QStringLiteral("확인"), card);
    ok_->setObjectName(QStringLiteral("pin-ok"));
    ok_->setFixedSize(216, 44);
    connect(ok_, &QAbstractButton::clicked, this, [this] { submit(); });
    column->addWidget(ok_, 0, Qt::AlignHCenter);

    biometric_ = new AppButton(ButtonKind::outlined, QStringLiteral("지문으로 풀기"), card);
    biometric_->setObjectName(QStringLiteral("pin-biometric"));
    biometric_->setFixedSize(216, 44);
    connect(biometric_, &QAbstractButton::clicked, this, [this] { unlockWithBiometrics(); });
    column->addWidget(biometric_, 0, Qt::AlignHCenter);

    refresh();
}

void PinEntryScreen::refresh() {
    for (auto* k : keys_) k->setEnabled(!busy_);
    backspace_->setEnabled(!busy_);
    ok_->setEnabled(!busy_ && digits_.size() >= kMinDigits);
    biometric_->setVisible(container_.read(appLockProvider).biometricUnlockOffered());
    biometric_->setEnabled(!busy_);
    errorText_->setText(error_.value_or(QString()));
    dots_->update();
}

void PinEntryScreen::pressDigit(int digit) {
    if (busy_) return;
    if (digits_.size() < kMaxDigits) digits_ += QString::number(digit);
    error_.reset();
    refresh();
}

void PinEntryScreen::backspace() {
    if (busy_ || digits_.isEmpty()) return;
    digits_.chop(1);
    refresh();
}

void PinEntryScreen::submit() {
    if (busy_ || digits_.size() < kMinDigits) return;
    busy_ = true;
    refresh();
    QPointer<PinEntryScreen> self(this);
    Container* c = &container_;
    const QString pin = digits_;
    auto run = [](QPointer<PinEntryScreen> self, Container* c, QString pin) -> QCoro::Task<void> {
        std::shared_ptr<AppLockNotifier> lock = c->read(appLockProvider.notifier()).shared_from_this();
        bool accepted = false;
        bool failed = false;
        try {
            accepted = co_await lock->unlockWithPin(pin);
        } catch (const PinHashError&) {
            failed = true;
        } catch (...) {
            logDebugLine(QStringLiteral("PIN을 확인하지 못했습니다: "), describeException(std::current_exception()));
            failed = true;
        }
        if (!self) co_return;
        self->busy_ = false;
        self->digits_.clear();
        if (accepted) self->error_.reset();
        else if (failed) self->error_ = kPinRetryLaterMessage;
        else self->error_ = wrongPinMessage(lock->state().failures);
        self->refresh();
    };
    runDetached(run(self, c, pin), QStringLiteral("PIN을 확인하지 못했습니다"));
}

void PinEntryScreen::unlockWithBiometrics() {
    if (busy_) return;
    busy_ = true;
    refresh();
    QPointer<PinEntryScreen> self(this);
    Container* c = &container_;
    auto run = [](QPointer<PinEntryScreen> self, Container* c) -> QCoro::Task<void> {
        std::shared_ptr<AppLockNotifier> lock = c->read(appLockProvider.notifier()).shared_from_this();
        try {
            co_await lock->unlockWithBiometrics();
        } catch (...) {
            logDebugLine(QStringLiteral("생체 인증으로 풀지 못했습니다: "), describeException(std::current_exception()));
        }
        if (!self) co_return;
        self->busy_ = false;
        self->refresh();
    };
    runDetached(run(self, c), QStringLiteral("생체 인증으로 풀지 못했습니다"));
}

void PinEntryScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (autoPromptDone_) return;
    autoPromptDone_ = true;
    // After the first frame, and only if the screen is still up.
    QPointer<PinEntryScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->isVisible() && self->container_.read(appLockProvider).biometricUnlockOffered())
            self->unlockWithBiometrics();
    });
}

void PinEntryScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Back) {
        emit backRefused();
        return;
    }
    if (event->key() >= Qt::Key_0 && event->key() <= Qt::Key_9) {
        pressDigit(event->key() - Qt::Key_0);
        return;
    }
    if (event->key() == Qt::Key_Backspace) return backspace();
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return submit();
    QWidget::keyPressEvent(event);
}

void PinEntryScreen::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), AppPalette::of(this).canvas);
}

}  // namespace kesto
