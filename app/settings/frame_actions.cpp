#include "settings/frame_actions.h"

#include <QPointer>
#include <QWidget>

#include "core/shell_section.h"
#include "frame_model/intranet_site.h"
#include "frame_model/frame_holders.h"

namespace kesto {

std::function<void()> railEntryTap(RailMenuItem entry, QWidget* context, Container& container, bool overlay,
                                   std::function<void(ShellSection)> selectSection) {
    return [entry, host = QPointer<QWidget>(context), &container, overlay, select = std::move(selectSection)] {
        if (!host) return;
        if (overlay) setRailExpanded(host, container, false);
        if (const std::optional<ShellSection> section = shellSectionOfRailItem(entry)) {
            if (select) select(*section);
        } else {
            openIntranetSite(host, container);  // "mine" has no section of its own
        }
    };
}

}  // namespace kesto
