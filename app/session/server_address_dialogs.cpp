#include "session/server_address_dialogs.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

#include "core/async.h"
#include "session/device_chooser.h"
#include "session/server_address.h"
#include "ui/buttons.h"
#include "ui/text_block.h"
#include "ui/theme.h"

namespace kesto {

namespace {

QWidget* dialogBody(const QString& intro, ServerAddressField* field, QWidget* parent) {
    auto* body = new QWidget(parent);
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    col->addWidget(new TextBlock(intro, themeOf(parent).font(TextRole::bodyMedium), &AppPalette::textSecondary, body));
    field->setParent(body);
    col->addWidget(field);
    return body;
}

}  // namespace

ServerAddressField::ServerAddressField(const QString& hint, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("server-address-field"));
    const AppTheme& theme = themeOf(this);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    col->addWidget(new TextBlock(QStringLiteral("서버 주소"), theme.font(KitText::fieldLabel), &AppPalette::textSecondary, this));
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("server-address-input"));
    edit_->setPlaceholderText(hint);
    edit_->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase);
    edit_->setMinimumWidth(320);
    col->addWidget(edit_);
    error_ = new TextBlock(QString(), theme.font(TextRole::bodySmall), &AppPalette::dangerText, this);
    error_->setObjectName(QStringLiteral("server-address-error"));
    error_->hide();
    col->addWidget(error_);
}

void ServerAddressField::setError(const std::optional<QString>& error) {
    error_->setText(error.value_or(QString()));
    error_->setVisible(error.has_value());
}

QString ServerAddressField::error() const { return error_->isVisibleTo(this) ? error_->text() : QString(); }

ServerSettingsDialog::ServerSettingsDialog(Container& container, QWidget* parent)
    : DialogFrame(QStringLiteral("서버 설정"), parent), state_(new ServerSettingsDialogState(container, this)) {
    setObjectName(QStringLiteral("server-settings-dialog"));
    field_ = new ServerAddressField(QStringLiteral("https://chat.회사도메인"));
    field_->editor()->setText(state_->address);
    setBody(dialogBody(QStringLiteral("관리자에게 받은 서버 주소를 입력해 주세요."), field_, this));
    auto* actions = new DialogActions({QStringLiteral("저장"), [this] { save(); }}, this);
    actions->confirmButton()->setObjectName(QStringLiteral("server-settings-save"));
    setActions(actions);
    connect(field_->editor(), &QLineEdit::textChanged, this, [this](const QString& t) { state_->address = t; });
    connect(field_->editor(), &QLineEdit::returnPressed, this, &ServerSettingsDialog::save);
    bindView(this, state_->changes, [this] { field_->setError(state_->errorText); });
    field_->editor()->setFocus();
}

ServerSettingsDialog::~ServerSettingsDialog() = default;

void ServerSettingsDialog::save() {
    QPointer<ServerSettingsDialog> self(this);
    ServerSettingsDialogState* state = state_;
    runDetached([](QPointer<ServerSettingsDialog> dialog, ServerSettingsDialogState* s) -> QCoro::Task<void> {
        const bool stored = co_await s->save();
        if (dialog) dialog->field_->setError(dialog->state_->errorText);
        if (stored && dialog) dialog->accept();
    }(self, state), QStringLiteral("서버 주소를 저장하지 못했습니다"));
}

ServerAddressChangeDialog::ServerAddressChangeDialog(const QString& current, bool release, QWidget* parent)
    : DialogFrame(QStringLiteral("서버 주소 바꾸기"), parent), state_(std::make_unique<ServerAddressChangeDialogState>(current, release)) {
    setObjectName(QStringLiteral("server-change-dialog"));
    field_ = new ServerAddressField(QString());
    field_->editor()->setText(current);
    setBody(dialogBody(QStringLiteral("서버 주소를 바꾸면 로그아웃되고 로그인 화면으로 돌아갑니다."), field_, this));
    DialogActions::Options options{QStringLiteral("바꾸고 로그아웃"), [this] { save(); }};
    options.destructive = true;
    auto* actions = new DialogActions(options, this);
    actions->confirmButton()->setObjectName(QStringLiteral("server-change-save"));
    setActions(actions);
    connect(field_->editor(), &QLineEdit::textChanged, this, [this](const QString& t) { state_->address = t; });
    connect(field_->editor(), &QLineEdit::returnPressed, this, &ServerAddressChangeDialog::save);
    field_->editor()->setFocus();
}

ServerAddressChangeDialog::~ServerAddressChangeDialog() = default;

void ServerAddressChangeDialog::save() {
    chosen_ = state_->save();
    field_->setError(state_->errorText);
    if (chosen_) accept();
}

QCoro::Task<void> showServerSettingsDialog(QWidget* context, Container& container) {
    if (!context) co_return;
    co_await openAndAwaitClosed(new ServerSettingsDialog(container, context->window()));
}

QCoro::Task<std::optional<QString>> showServerAddressChangeDialog(QWidget* context, QString current, bool release) {
    if (!context) co_return std::nullopt;
    auto* dialog = new ServerAddressChangeDialog(current, release, context->window());
    auto answer = std::make_shared<std::optional<QString>>();
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, answer](int code) {
        if (code == QDialog::Accepted) *answer = dialog->chosenAddress();
    });
    co_await openAndAwaitClosed(dialog);
    const std::optional<QString> chosen = *answer;
    co_return chosen;
}

}  // namespace kesto
