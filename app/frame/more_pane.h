#pragma once

// The "more" section: its entries, the list pane beside the content, the detail pane at "/more",
// "/more/shortcuts" and "/more/about", the phone's redirect page at "/more", and the shortcut
// list dialog that the help shortcut opens anywhere.

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "core/platform_kind.h"
#include "core/state_container.h"
#include "ui/dialogs.h"

class QVBoxLayout;

namespace kesto {

class MenuRow;

enum class MoreEntry { shortcuts, layoutEdit, about };
const std::vector<MoreEntry>& moreEntries();
// "MoreEntry." and the member name, for logs.
QString moreEntryText(MoreEntry entry);
QString moreEntryName(MoreEntry entry);
QString moreEntryLabel(MoreEntry entry);
char32_t moreEntryIcon(MoreEntry entry);
// An entry without a path has no route.
std::optional<QString> moreEntryPath(MoreEntry entry);

// shortcuts on Windows and the web, layoutEdit while editing is offered, about always.
std::vector<MoreEntry> availableMoreEntries(PlatformKind platform, bool layoutEditAvailable);
// The first available entry with a path.
MoreEntry defaultMoreEntry(PlatformKind platform);
// The entry whose path is exactly the location.
std::optional<MoreEntry> moreEntryForPath(const QString& location);

// The press of an entry's row: an entry with a path goes there with the context's router, the
// layout editing entry starts editing (which does nothing while it runs or is not offered).
std::function<void()> moreEntryTap(MoreEntry entry, QWidget* context, Container& container);

// The section's list pane ("more-pane"): one row per available entry, the location's marked.
class MorePane : public QWidget {
    Q_OBJECT
public:
    MorePane(Container& container, const QString& location, QWidget* parent = nullptr);
    void setLocation(const QString& location);
    MenuRow* row(MoreEntry entry) const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void markSelected();
    Container& container_;
    QString location_;
    QVBoxLayout* rows_;
};

// The content for an entry ("more-detail-" + member name): the shortcut list in its settings form
// for shortcuts, else the application information.
class MoreDetailPane : public QWidget {
    Q_OBJECT
public:
    MoreDetailPane(Container& container, std::optional<MoreEntry> entry, QWidget* parent = nullptr);
    MoreEntry entry() const { return entry_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MoreEntry entry_;
};

// The phone page at "/more": after its first frame, still at "/more", it goes to "/talk".
class MoreRedirectPage : public QWidget {
    Q_OBJECT
public:
    explicit MoreRedirectPage(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool scheduled_ = false;
};

// The routed page of an entry (none: "/more"): the detail pane, or on phone widths the entry
// page (the redirect page at "/more").
QWidget* makeMoreRoutePage(Container& container, std::optional<MoreEntry> entry);

// The shortcut list as a dialog ("shortcut-help"): a head row with the close button over the
// plain list, with a notice and a way to the settings while shortcuts are off.
class ShortcutListDialog : public DialogFrame {
    Q_OBJECT
public:
    // Over the context's window; "단축키 설정 열기" navigates with the context's router.
    ShortcutListDialog(Container& container, QWidget* context);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitToOwner();
};

// The dialog the help shortcut shows over the context's window.
ShortcutListDialog* shortcutHelpBuilder(QWidget* context, Container& container);
// Shows the shortcut list dialog over the context's window.
void openShortcutList(QWidget* context, Container& container);

}  // namespace kesto
