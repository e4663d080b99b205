#include "session/password_change_screen.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/async.h"
#include "ui/auth_card.h"
#include "session/login_screen.h"
#include "session/password_change.h"
#include "ui/buttons.h"
#include "ui/fields.h"
#include "ui/paint_utils.h"
#include "ui/text_block.h"
#include "ui/theme.h"

namespace kesto {

PasswordChangeForm::PasswordChangeForm(Container& container, Options options, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("password-change-form"));
    // The callback runs after the state has settled; the form may be gone by then.
    state_ = new PasswordChangeFormState(container, options.onChanged, this);
    const AppTheme& theme = themeOf(this);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    current_ = new UnderlineTextField({QStringLiteral("현재 비밀번호"), glyph::lock, true, options.autofocus, KeyboardAction::next, {}}, this);
    current_->setObjectName(QStringLiteral("password-current"));
    col->addWidget(current_);
    col->addSpacing(12);
    next_ = new UnderlineTextField({QStringLiteral("새 비밀번호"), glyph::lock, true, false, KeyboardAction::next, {}}, this);
    next_->setObjectName(QStringLiteral("password-new"));
    col->addWidget(next_);
    col->addSpacing(4);
    col->addWidget(new TextBlock(QStringLiteral("8자 이상, 영문과 숫자를 함께 써 주세요"), theme.font(TextRole::bodySmall), &AppPalette::textTertiary, this));
    col->addSpacing(12);
    repeat_ = new UnderlineTextField(
        {QStringLiteral("새 비밀번호 확인"), glyph::lock, true, false, KeyboardAction::done, [this](const QString&) { submit(); }}, this);
    repeat_->setObjectName(QStringLiteral("password-repeat"));
    col->addWidget(repeat_);
    mismatchLine_ = new LoginErrorLine(this);
    mismatchLine_->setObjectName(QStringLiteral("password-mismatch"));
    col->addWidget(mismatchLine_);
    col->addSpacing(12);
    serverError_ = new LoginErrorLine(this);
    serverError_->setObjectName(QStringLiteral("password-error"));
    col->addWidget(serverError_);
    col->addSpacing(20);

    submit_ = new AppButton(ButtonKind::solid, QStringLiteral("변경"), this);
    submit_->setObjectName(QStringLiteral("password-submit"));
    connect(submit_, &QAbstractButton::clicked, this, &PasswordChangeForm::submit);
    if (options.wideLayout) {
        submit_->setMinimumSize(120, 40);
        submit_->setContentsMargins(24, 0, 24, 0);
        auto* row = new QHBoxLayout;
        row->addStretch();
        row->addWidget(submit_);
        col->addLayout(row);
    } else {
        submit_->setFixedHeight(44);
        submit_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        col->addWidget(submit_);
    }

    connect(current_->editor(), &QLineEdit::textChanged, this, [this](const QString& t) { state_->currentPassword = t; });
    connect(next_->editor(), &QLineEdit::textChanged, this, [this](const QString& t) { state_->newPassword = t; });
    connect(repeat_->editor(), &QLineEdit::textChanged, this, [this](const QString& t) { state_->repeatPassword = t; });
    bindView(this, state_->changes, [this] { refresh(); });
    refresh();
}

void PasswordChangeForm::refresh() {
    const PasswordChangeFormState& s = *state_;
    // A cleared state empties the fields (after a successful change).
    if (current_->editor()->text() != s.currentPassword) current_->editor()->setText(s.currentPassword);
    if (next_->editor()->text() != s.newPassword) next_->editor()->setText(s.newPassword);
    if (repeat_->editor()->text() != s.repeatPassword) repeat_->editor()->setText(s.repeatPassword);
    mismatchLine_->setVisible(s.mismatchError.has_value());
    if (s.mismatchError) mismatchLine_->setText(*s.mismatchError);
    serverError_->setVisible(s.serverError.has_value());
    if (s.serverError) serverError_->setText(*s.serverError);
    submit_->setEnabled(!s.busy);
}

void PasswordChangeForm::submit() { runDetached(state_->submit(), QStringLiteral("비밀번호를 바꾸지 못했습니다")); }

QWidget* makeFirstLoginPasswordPage(Container& container) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("first-login-password-screen"));
    const AppTheme& theme = themeOf(content);
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new TextBlock(QStringLiteral("새 비밀번호"), theme.font(TextRole::headlineSmall), &AppPalette::textPrimary, content));
    col->addSpacing(4);
    col->addWidget(new TextBlock(QStringLiteral("처음 로그인하셨습니다. 새 비밀번호를 정해 주세요."), theme.font(KitText::secondary),
                                 &AppPalette::textSecondary, content));
    col->addSpacing(20);
    Container* c = &container;
    col->addWidget(new PasswordChangeForm(container, {false, true, [c] { completePasswordChange(*c); }}, content));
    return new AuthCard(QStringLiteral("change-password-card"), content, 1, QStringLiteral("처음 오셨네요. 비밀번호부터 정해요"),
                        QStringLiteral("새 비밀번호"));
}

}  // namespace kesto
