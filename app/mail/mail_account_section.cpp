/*
 * Builds the widgets of the mail account section and switches between its states: refresh() hides
 * the state parts, then shows those that fit the account value, the loading state or the error. It
 * is bound to the account and settings-anchor providers and also runs after each change of busy_
 * or errorText_. The two coroutines at the end do the server work and report through startRequest,
 * setErrorText and endRequest, allowing for the section being destroyed while they wait. A
 * finished link or unlink reaches the screen through the refreshed mail providers, not by
 * switching the widgets directly.
 */
#include "mail/mail_account_section.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include "core/api_error.h"
#include "frame_model/badge_counts.h"
#include "link/chat_session.h"
#include "ui/buttons.h"
#include "ui/confirm_dialog.h"
#include "ui/progress_ring.h"
#include "ui/text_block.h"
#include "ui/theme.h"

namespace kesto {

namespace {

QLineEdit* formField(QWidget* parent, const QString& key) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(key);
    e->setMinimumHeight(36);
    return e;
}

}  // namespace

MailAccountSection::MailAccountSection(Container& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("mail-account-section"));
    const AppTheme& theme = themeOf(this);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* title = new TextBlock(QStringLiteral("메일 계정"), theme.font(TextRole::titleMedium), &AppPalette::textPrimary, this);
    col->addWidget(title);
    col->addSpacing(12);

    form_ = new QWidget(this);
    form_->setObjectName(QStringLiteral("mail-link-form"));
    form_->setMaximumWidth(480);
    formColumn_ = new QVBoxLayout(form_);
    formColumn_->setContentsMargins(0, 0, 0, 0);
    formColumn_->setSpacing(4);
    notice_ = new TextBlock(QStringLiteral("메일 비밀번호를 다시 입력해 주세요"), theme.font(TextRole::bodySmall, 13, 700), &AppPalette::dangerText, form_);
    notice_->setObjectName(QStringLiteral("mail-password-notice"));
    formColumn_->addWidget(notice_);
    formColumn_->addSpacing(8);
    // The address field goes here once the form is first shown (index 2 and 3).
    formColumn_->addWidget(new TextBlock(QStringLiteral("메일 비밀번호"), theme.font(TextRole::labelSmall), &AppPalette::textSecondary, form_));
    password_ = formField(form_, QStringLiteral("mail-password"));
    password_->setEchoMode(QLineEdit::Password);
    password_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    password_->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 8226; }"));
    formColumn_->addWidget(password_);
    formColumn_->addSpacing(12);
    formButtons_ = new QHBoxLayout;
    formButtons_->setSpacing(8);
    link_ = new AppButton(ButtonKind::solid, QStringLiteral("연결"), form_);
    link_->setObjectName(QStringLiteral("mail-link"));
    // A child of the button but in no layout; refresh() centres it by hand.
    linkRing_ = new ProgressRing(16, link_);
    linkRing_->hide();
    formButtons_->addWidget(link_);
    formButtons_->addStretch(1);
    formColumn_->addLayout(formButtons_);
    col->addWidget(form_);

    linked_ = new QWidget(this);
    linked_->setObjectName(QStringLiteral("mail-linked"));
    auto* linkedCol = new QVBoxLayout(linked_);
    linkedCol->setContentsMargins(0, 0, 0, 0);
    linkedCol->setSpacing(8);
    linkedText_ = new TextBlock(QString(), theme.font(TextRole::bodyLarge), &AppPalette::textPrimary, linked_);
    linkedText_->setObjectName(QStringLiteral("mail-linked-address"));
    linkedCol->addWidget(linkedText_);
    linkedButtons_ = new QHBoxLayout;
    linkedButtons_->addStretch(1);
    linkedCol->addLayout(linkedButtons_);
    col->addWidget(linked_);

    // One unlink button, in the row of whichever state shows it.
    unlink_ = new AppButton(ButtonKind::outlined, QStringLiteral("연결 해제"), this);
    unlink_->setObjectName(QStringLiteral("mail-unlink"));
    unlink_->hide();

    errorLine_ = new TextBlock(QString(), theme.font(TextRole::bodySmall, 13), &AppPalette::dangerText, this);
    errorLine_->setObjectName(QStringLiteral("mail-account-error"));
    col->addSpacing(8);
    col->addWidget(errorLine_);

    loading_ = new ProgressRing(20, this);
    loading_->setObjectName(QStringLiteral("mail-account-loading"));
    col->addWidget(loading_, 0, Qt::AlignLeft);
    loadError_ = new QWidget(this);
    loadError_->setObjectName(QStringLiteral("mail-account-load-error"));
    auto* errRow = new QHBoxLayout(loadError_);
    errRow->setContentsMargins(0, 0, 0, 0);
    loadErrorText_ = new TextBlock(QString(), theme.font(TextRole::bodySmall, 13), &AppPalette::dangerText, loadError_);
    errRow->setSpacing(8);
    errRow->addWidget(loadErrorText_);
    auto* again = new AppButton(ButtonKind::text, QStringLiteral("다시 시도"), loadError_);
    again->setObjectName(QStringLiteral("mail-account-retry"));
    errRow->addWidget(again);
    errRow->addStretch(1);
    col->addWidget(loadError_);
    col->addStretch(1);

    QPointer<MailAccountSection> self = this;
    connect(link_, &QAbstractButton::clicked, this, [self] {
        if (self && !self->busy_) runDetached(linkMailAccount(self), QStringLiteral("메일 계정 연결"));
    });
    // Enter in the field does not go through link_, so disabling that button would not stop a
    // second request; the busy_ test does.
    connect(password_, &QLineEdit::returnPressed, this, [self] {
        if (self && !self->busy_) runDetached(linkMailAccount(self), QStringLiteral("메일 계정 연결"));
    });
    connect(unlink_, &QAbstractButton::clicked, this, [self] {
        if (self && !self->busy_) runDetached(unlinkMailAccount(self), QStringLiteral("메일 계정 해제"));
    });
    // The retry needs only the container, so it holds that with its life guard and checks the
    // guard before use.
    Container* c = &container;
    LifeGuard life = container.lifetime();
    connect(again, &QAbstractButton::clicked, this, [c, life] {
        if (life.alive()) c->invalidate(mailAccountProvider);
    });
    bindViewAll(this, [this] { refresh(); }, on(container, mailAccountProvider), on(container, pendingSettingsSectionProvider));
}

MailAccountSection::~MailAccountSection() = default;

// Each rebuilds at once: a button must not take a second press in the same turn.
void MailAccountSection::startRequest() {
    busy_ = true;
    // The last attempt's error goes as the new one starts, which also lets the password notice
    // show again.
    errorText_.reset();
    refresh();
}

// Leaves busy_ alone: after a failed request the buttons stay disabled until endRequest follows.
void MailAccountSection::setErrorText(std::optional<QString> text) {
    errorText_ = std::move(text);
    refresh();
}

// Keeps errorText_, so a failure stays readable until the next request starts.
void MailAccountSection::endRequest() {
    busy_ = false;
    refresh();
}

// Scrolls the section into view on a later turn of the event loop, after the refresh() that asked
// for it has finished showing and hiding widgets. revealQueued_ folds repeated requests into one
// timer.
void MailAccountSection::revealLater() {
    if (revealQueued_) return;
    revealQueued_ = true;
    QPointer<MailAccountSection> self = this;
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        // Reset before the early return below, so a later refresh() can queue the reveal again.
        self->revealQueued_ = false;
        // While the section is hidden the pending anchor is left set, so the request is not lost.
        if (!self->isVisible() || !self->container_.lifetime()) return;
        // The anchor is used up before the scroll; otherwise the next refresh() would scroll
        // again.
        self->container_.read(pendingSettingsSectionProvider.notifier()).set(std::nullopt);
        // Climbs to the nearest scroll area that has content and stops there; outer ones are not
        // moved.
        for (QWidget* w = self->parentWidget(); w; w = w->parentWidget()) {
            auto* area = qobject_cast<QScrollArea*>(w);
            if (!area || !area->widget()) continue;
            // Measured against the scrolled content, not the viewport, so the current scroll
            // position does not alter it.
            const int top = self->mapTo(area->widget(), QPoint(0, 0)).y();
            QScrollBar* bar = area->verticalScrollBar();
            // Leaves 16 pixels above the section, within the bar's range: for a range of 0 to 500,
            // a top of 300 gives 284, 10 gives 0 and 600 gives 500.
            const int target = std::clamp(top - 16, bar->minimum(), bar->maximum());
            // With no start value set, the animation begins at the bar's current value. The bar is
            // its parent, so it cannot outlive its target.
            auto* move = new QPropertyAnimation(bar, "value", bar);
            move->setDuration(200);
            move->setEasingCurve(QEasingCurve::OutCubic);
            move->setEndValue(target);
            move->start(QAbstractAnimation::DeleteWhenStopped);
            break;
        }
    });
}

// Safe to repeat: each run hides the parts, picks one state and sets the buttons from busy_.
void MailAccountSection::refresh() {
    if (!container_.lifetime()) return;
    if (container_.read(pendingSettingsSectionProvider) == SettingsAnchor::mail) revealLater();
    const AsyncValue<MailAccount>& account = container_.read(mailAccountProvider);
    form_->hide();
    linked_->hide();
    loading_->hide();
    loadError_->hide();
    unlink_->hide();  // until a state places it in its row
    errorLine_->setVisible(false);
    // Tested before loading and error, so an account that is already known stays on screen while a
    // reload that keeps the old value runs.
    if (account.value) {
        const MailAccount& a = *account.value;
        // An address that is not verified also leads to the form, then with the password notice
        // and the unlink button; with no address at all both stay hidden.
        if (!a.address || !a.verified) {
            shownState_ = QStringLiteral("form");
            // Made here rather than in the constructor because its starting text comes from the
            // account: its own address first, else the session account's email, else empty.
            if (!address_) {
                // Made once: later rebuilds keep what the user typed.
                QString start;
                if (a.address) start = *a.address;
                else if (const std::shared_ptr<ChatSession> s = container_.read(chatSessionProvider); s && s->account.email)
                    start = *s->account.email;
                const AppTheme& theme = themeOf(this);
                formColumn_->insertWidget(2, new TextBlock(QStringLiteral("메일 주소"), theme.font(TextRole::labelSmall),
                                                           &AppPalette::textSecondary, form_));
                address_ = formField(form_, QStringLiteral("mail-address"));
                address_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
                address_->setText(start);
                formColumn_->insertWidget(3, address_);
                // The column now runs notice, gap, address label, address field, this gap,
                // password label, password field. The fixed indexes hold only while the notice and
                // its gap come first.
                formColumn_->insertSpacing(4, 8);
            }
            // A request's error takes the place of the notice, so only one red line shows at a
            // time.
            notice_->setVisible(a.address && !errorText_);
            // Index 1 is between the link button and the stretch. Visibility is set after the
            // insertion because a change of parent hides a widget.
            if (a.address) formButtons_->insertWidget(1, unlink_);
            unlink_->setVisible(bool(a.address));
            form_->show();
        } else {
            shownState_ = QStringLiteral("linked");
            linkedText_->setText(QStringLiteral("연결됨: ") + *a.address);
            linkedButtons_->insertWidget(0, unlink_);
            unlink_->show();
            linked_->show();
        }
        // Shown only beside a known account; the loading and error states leave the request's
        // error hidden.
        if (errorText_) {
            errorLine_->setText(*errorText_);
            errorLine_->show();
        }
    } else if (account.isLoading()) {
        shownState_ = QStringLiteral("loading");
        loading_->show();
    } else {
        shownState_ = QStringLiteral("error");
        QString text = QStringLiteral("메일 계정을 확인하지 못했습니다");
        // Rethrowing is how the stored exception's type is found: an ApiError supplies its own
        // message, anything else keeps the general text.
        try {
            std::rethrow_exception(account.error);
        } catch (const ApiError& e) {
            text = e.message();
        } catch (...) {
        }
        loadErrorText_->setText(text);
        loadError_->show();
    }
    link_->setEnabled(!busy_);
    link_->setText(busy_ ? QString() : QStringLiteral("연결"));
    linkRing_->setVisible(busy_);
    // 16 is the ring's size: in a button 80 wide and 36 high it sits at x 32, y 10.
    if (busy_) linkRing_->move((link_->width() - 16) / 2, (link_->height() - 16) / 2);
    unlink_->setEnabled(!busy_);
}

// The texts are copied before the first wait, so later typing does not change the request. An
// ApiError ends as the section's error line; other exceptions reach the caller.
QCoro::Task<void> linkMailAccount(MailAccountSection* section) {
    // Becomes null if the section is destroyed during the wait, so after co_await the section is
    // reached through it and not through the raw parameter.
    QPointer<MailAccountSection> self = section;
    const QString address = section->addressField() ? section->addressField()->text().trimmed() : QString();
    const QString password = section->passwordField()->text();
    // Checked before startRequest, so this path never sets busy_. The password is not trimmed: one
    // made only of spaces is sent.
    if (address.isEmpty() || password.isEmpty()) {
        section->setErrorText(QStringLiteral("메일 주소와 비밀번호를 입력해 주세요"));
        co_return;
    }
    Container& container = section->container();
    LifeGuard life = container.lifetime();
    section->startRequest();
    std::exception_ptr failure;
    try {
        // Inside the try, so a failure to get the api also ends the busy state.
        MailApi api = sessionMailApi(container);
        co_await api.linkAccount(address, password);
        // setText, not clear: it also drops the field's undo history, which would keep the text.
        if (self) self->passwordField()->setText(QString());
        // Linked on the server: the app's mail state follows even when the section has gone.
        if (life.alive()) refreshMailProviders(container);
    } catch (const ApiError& e) {
        if (self) self->setErrorText(e.message());
    } catch (...) {
        // Held until endRequest has run; letting it out here would leave the buttons disabled.
        failure = std::current_exception();
    }
    if (self) self->endRequest();
    if (failure) std::rethrow_exception(failure);
}

// Nothing is marked busy until the reader confirms. Once the server has unlinked, the app's mail
// state is updated if the container is alive, whether or not the section is.
QCoro::Task<void> unlinkMailAccount(MailAccountSection* section) {
    QPointer<MailAccountSection> self = section;
    Container& container = section->container();
    LifeGuard life = container.lifetime();
    ConfirmOptions o;
    o.destructive = true;
    o.confirmKey = QStringLiteral("mail-unlink-confirm");
    const bool confirmed = co_await showConfirmDialog(section, QStringLiteral("해제"),
                                                      QStringLiteral("메일 계정 연결을 해제할까요? 저장된 메일 비밀번호도 지웁니다."), o);
    // The dialog may stay open for long, so the section and the container are both checked again
    // before either is used.
    if (!confirmed || !self || !life.alive()) co_return;
    self->startRequest();
    std::exception_ptr failure;
    try {
        MailApi api = sessionMailApi(container);
        co_await api.disconnectAccount();
        // The count goes at once, before the reload; both also when the section has gone.
        if (life.alive()) {
            container.read(badgeCountsProvider.notifier()).setMailUnseen(0);
            refreshMailProviders(container);
        }
    } catch (const ApiError& e) {
        if (self) self->setErrorText(e.message());
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) self->endRequest();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace kesto
