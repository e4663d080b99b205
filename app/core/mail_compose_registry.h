#pragma once

// Whether a mail compose form holds unsent content. The form marks it; the workspace asks before a
// mail block goes, and the synced preferences keep the layouts they hold while it is marked.

#include "core/state_container.h"

namespace kesto {

// The shared compose state; the compose form marks it while it holds unsent content.
class MailComposeRegistry : public Notifier<bool> {
public:
    MailComposeRegistry() : Notifier(false) {}
    void setDirty(bool dirty) { setState(dirty); }
};
extern const NotifierProvider<MailComposeRegistry> mailComposeRegistryProvider;
bool isMailComposeDirty(Container& container);

}  // namespace kesto
