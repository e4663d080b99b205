#include "calendar/busy_week_dialog.h"

#include "ui/buttons.h"
#include "ui/text_block.h"
#include "ui/theme.h"

namespace kesto {

BusyWeekDialog::BusyWeekDialog(QString userId, QString name, QWidget* parent)
    : DialogFrame(titleFor(name), parent), userId_(std::move(userId)) {
    setObjectName(QStringLiteral("busy-week-dialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* body = new TextBlock(QStringLiteral("이번 주 일정을 아직 볼 수 없어요."), themeOf(this).font(TextRole::bodyLarge),
                               &AppPalette::textSecondary);
    setBody(body);
    auto* close = new AppButton(ButtonKind::outlined, QStringLiteral("닫기"));
    close->setObjectName(QStringLiteral("busy-week-close"));
    connect(close, &QAbstractButton::clicked, this, [this] { reject(); });
    setActions(close);
}

void showBusyWeekDialog(QWidget* context, const QString& userId, const QString& name) {
    auto* dialog = new BusyWeekDialog(userId, name, context ? context->window() : nullptr);
    dialog->open();
}

}  // namespace kesto
