#pragma once

// The pages the route table shows, as stand-ins with their element keys until the subsystems
// that own them are built. Each factory is named after the screen it stands for.

#include <QString>
#include <QWidget>
#include <optional>

#include "chat/chat_holders.h"
#include "mail/mail_compose_args.h"
#include "settings/settings_pages.h"
#include "core/workspace_layout.h"
#include "ui/theme.h"

namespace kesto {

// A plain page in a palette colour (the surface unless told otherwise).
class SurfacePage : public QWidget {
    Q_OBJECT
public:
    explicit SurfacePage(QColor AppPalette::*fill = &AppPalette::surface, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor AppPalette::*fill_;
};

// A screen not built yet: its key and a title on the page background.
class PlaceholderScreen : public SurfacePage {
    Q_OBJECT
public:
    PlaceholderScreen(const QString& key, const QString& title, QWidget* parent = nullptr);
    QString title() const { return title_; }

private:
    QString title_;
};

// A list pane not built yet: an empty column on the surface (the top bar names the section).
class ListPanePlaceholder : public SurfacePage {
    Q_OBJECT
public:
    explicit ListPanePlaceholder(const QString& key, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Entry screens.
QWidget* makeRestoringPage();

// The bodies of the chat sections and the org chart before anything is chosen.
QWidget* makeChatEmptyPane();
QWidget* makeOrgEmptyPane();

// People, mail, approvals, calendar, notices.
QWidget* makePersonPage(const QString& userId);
QWidget* makeMailScreen();
QWidget* makeMailComposeForm(const std::optional<MailComposeArgs>& args);
QWidget* makeMailReader(const QString& folder, const QString& uid);
QWidget* makeCalendarScreen();
QWidget* makeApprovalBoxesScreen();
QWidget* makeApprovalDocumentPage(const QString& id);
QWidget* makeNoticesScreen();
QWidget* makeNoticePage(const QString& id);

// Settings.
QWidget* makeSettingsPageView(SettingsPage page);
QWidget* makeProfileEditor();

}  // namespace kesto
