#include "mail/mail_pages.h"

#include "ui/scaffolding.h"
#include "ui/paint_utils.h"
#include "ui/surface_pages.h"

namespace kesto {

MailPage::MailPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mail-page"));
    fillWithChild(this, new EmptyPane(QStringLiteral("메일"), QStringLiteral("이 칸은 아직 준비 중이에요"), glyph::mail));
}

MailMessagePage::MailMessagePage(const QString& folder, const QString& messageId, QWidget* parent)
    : QWidget(parent), folder_(folder), messageId_(messageId) {
    setObjectName(QStringLiteral("mail-reader"));
    setProperty("folder", folder);
    setProperty("uid", messageId);
    fillWithChild(this, new EmptyPane(QStringLiteral("메일"), messageId, glyph::mail));
}

QWidget* makeMailSectionPage() { return new PlaceholderScreen(QStringLiteral("mail-screen"), QStringLiteral("메일")); }

QWidget* mailComposePage(Container& container, const std::optional<MailComposeDraft>& draft) {
    return new MailComposeView(container, draft);
}

QWidget* makeMailMessagePage(const QString& folder, const QString& uid) { return new MailMessagePage(folder, uid); }

}  // namespace kesto
