#include "mail/mail_pages.h"

#include <QBoxLayout>
#include <QLabel>
#include <QStackedLayout>

#include "chat/room_back.h"
#include "connections/sample_data_flags.h"
#include "frame_model/phone_pages.h"
#include "mail/mail_compose_view.h"
#include "mail/mail_list_pane.h"
#include "mail/mail_reader.h"
#include "ui/page_forms.h"
#include "ui/paint_utils.h"
#include "ui/scaffolding.h"
#include "ui/surface_pages.h"
#include "ui/text_block.h"
#include "ui/theme.h"
#include "ui/window_size_watch.h"

namespace kesto {

MailRoutePage::MailRoutePage(Container& container, const QString& title, QWidget* content, QWidget* parent)
    : QWidget(parent), content_(content) {
    auto* col = plainColumn(this);
    bar_ = new QWidget(this);
    bar_->setObjectName(QStringLiteral("mail-page-bar"));
    auto* bar = new QHBoxLayout(bar_);
    bar->setContentsMargins(4, 4, 16, 4);
    bar->setSpacing(4);
    bar->addWidget(new BackButton([](QWidget* b) { goBackFromRoom(b); }, bar_));
    auto* text = new TextBlock(title, themeOf(this).font(KitText::sheetTitle), &AppPalette::textPrimary, bar_);
    text->setObjectName(QStringLiteral("mail-page-title"));
    text->setMaximumLines(1);
    bar->addWidget(text, 1);
    col->addWidget(bar_);
    banner_ = new SampleDataBanner(container, ConnectedSystem::mail, this);
    banner_->setObjectName(QStringLiteral("sample-banner"));
    col->addWidget(banner_);
    col->addWidget(content, 1);
    watch_ = new WindowSizeWatch(this, [this](QSize size) { setPhone(isPhoneWidth(size.width())); });
    phone_ = true;
    setPhone(watch_->windowSize().isValid() && isPhoneWidth(watch_->windowSize().width()));
}

void MailRoutePage::setPhone(bool phone) {
    if (phone == phone_) return;
    phone_ = phone;
    bar_->setVisible(phone);
    banner_->setVisible(phone);
}

namespace {

QWidget* notFound() {
    auto* page = new SurfacePage(&AppPalette::surface);
    page->setObjectName(QStringLiteral("mail-not-found"));
    auto* col = plainColumn(page);
    col->addStretch(1);
    auto* text = new TextBlock(QStringLiteral("메일을 찾을 수 없습니다"), themeOf(page).font(TextRole::bodyLarge), &AppPalette::textSecondary, page);
    text->setAlignment(Qt::AlignHCenter);
    col->addWidget(text);
    col->addStretch(1);
    return page;
}

// The content of a message location, with the reader when it names one.
std::pair<QWidget*, MailReader*> messageContent(Container& container, const QString& folder, const QString& uid) {
    const std::optional<MailFolderKind> kind = mailFolderIdByName(folder);
    bool ok = false;
    const qint64 n = uid.toLongLong(&ok);
    if (!kind || !ok || n < 1) return {notFound(), nullptr};
    auto* reader = new MailReader(container, *kind, n);
    reader->setProperty("readerKey", folder + QLatin1Char('/') + uid);
    return {reader, reader};
}

// "/mail" beside the frame's list: the empty pane while an account is linked, else nothing.
class MailRootPane : public QWidget {
public:
    explicit MailRootPane(Container& container) {
        setObjectName(QStringLiteral("mail-root-pane"));
        auto* stack = new QStackedLayout(this);
        auto* blank = new SurfacePage(&AppPalette::surface);
        auto* empty = new EmptyPane(QStringLiteral("메일"), QStringLiteral("메일을 골라 주세요"), glyph::mail);
        stack->addWidget(blank);
        stack->addWidget(empty);
        bindView(this, container, mailAccountProvider, [stack, blank, empty](const AsyncValue<MailAccount>& a) {
            stack->setCurrentWidget(a.value && a.value->address ? static_cast<QWidget*>(empty) : blank);
        });
    }
};

}  // namespace

MailMessageRoutePage::MailMessageRoutePage(Container& container, const QString& folder, const QString& uid, QWidget* parent)
    : MailRoutePage(container, QStringLiteral("메일"), messageContent(container, folder, uid).first, parent),
      folder_(folder),
      messageId_(uid) {
    setObjectName(QStringLiteral("mail-reader"));
    setProperty("folder", folder);
    setProperty("uid", uid);
    reader_ = qobject_cast<MailReader*>(content());
}

MailPhonePage::MailPhonePage(Container& container, QWidget* body, QWidget* floatingButton, QWidget* parent)
    : MailRoutePage(container, QStringLiteral("메일"), body, parent), floating_(floatingButton) {
    setObjectName(QStringLiteral("mail-phone-page"));
    floating_->setParent(this);
    floating_->raise();
}

void MailPhonePage::resizeEvent(QResizeEvent* event) {
    MailRoutePage::resizeEvent(event);
    const QSize s = floating_->sizeHint();
    floating_->setGeometry(width() - s.width() - 16, height() - s.height() - 16, s.width(), s.height());
}

QWidget* mailSectionPage(Container& container) {
    auto* phone = new MailPhonePage(container, new MailListPane(container, true), new MailComposeButton(container));
    auto* page = new PhoneOrDesktop(phone, new MailRootPane(container));
    page->setObjectName(QStringLiteral("mail-section-page"));
    return page;
}

QWidget* mailComposePage(Container& container, const std::optional<MailComposeDraft>& draft) {
    auto* page = new MailRoutePage(container, QStringLiteral("메일 쓰기"), new MailComposeView(container, draft));
    page->setObjectName(QStringLiteral("mail-compose-page"));
    return page;
}

QWidget* mailMessagePage(Container& container, const QString& folder, const QString& uid) {
    return new MailMessageRoutePage(container, folder, uid);
}

}  // namespace kesto
