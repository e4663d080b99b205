#pragma once

// The pages the route table shows, as stand-ins with their element keys until the subsystems
// that own them are built. Each factory is named after the screen it stands for.

#include <QString>
#include <QWidget>
#include <optional>

#include "chat/chat_holders.h"
#include "mail/mail_compose_args.h"
#include "settings/settings_pages.h"
#include "frame/workspace_layout.h"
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

// A list pane not built yet: a titled column on the surface with a line on its right edge.
class ListPanePlaceholder : public SurfacePage {
    Q_OBJECT
public:
    ListPanePlaceholder(const QString& key, const QString& title, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The two-pane page of a section: a list pane and a body.
class TwoPanePage : public QWidget {
    Q_OBJECT
public:
    TwoPanePage(QWidget* listPane, QWidget* body, QWidget* parent = nullptr);
    QWidget* listPane() const { return list_; }
    QWidget* body() const { return body_; }

private:
    QWidget* list_;
    QWidget* body_;
};

// Entry screens.
QWidget* makeRestoringPage();

// Chat.
QWidget* makeRoomListPane(RoomListKind kind);
QWidget* makeConversationsPane();
QWidget* makeRoomView(const QString& roomId);
QWidget* makeRoomOpeningPage(const QString& roomId);
QWidget* makeNewConversationScreen();
QWidget* makePopOutRoomPage(const QString& windowKey);

// The bodies of the chat sections and the org chart before anything is chosen.
QWidget* makeChatEmptyPane();
QWidget* makeOrgEmptyPane();

// People, mail, approvals, calendar, notices.
QWidget* makeOrgChartPane();
QWidget* makePersonPage(const QString& userId);
QWidget* makeMailScreen();
QWidget* makeMailComposeForm(const std::optional<MailComposeArgs>& args);
QWidget* makeMailReader(const QString& folder, const QString& uid);
QWidget* makeCalendarScreen();
QWidget* makeApprovalBoxesScreen();
QWidget* makeApprovalDocumentPage(const QString& id);
QWidget* makeNoticesScreen();
QWidget* makeNoticePage(const QString& id);

// Settings, more menu and home.
QWidget* makeSettingsListPane();
QWidget* makeSettingsPageView(SettingsPage page);
QWidget* makeProfileEditor();
QWidget* makeMoreMenuPage();
QWidget* makeMoreEntryPage(MoreEntry entry);
QWidget* makeHomeDashboardPage();

}  // namespace kesto
