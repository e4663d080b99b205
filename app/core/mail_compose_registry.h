#pragma once

// The open mail compose form, if any. The form puts itself in when it starts and takes itself out
// when it goes (only while it is still the current one, so the newest form wins); the workspace
// asks before a mail block goes, and the synced preferences keep the layouts they hold while it
// holds unsent content.

#include "core/state_container.h"

namespace kesto {

// What the frame and the preferences ask of an open compose form.
class MailComposeForm {
public:
    virtual ~MailComposeForm() = default;
    virtual bool isDirty() const = 0;
};

// One per state container.
class MailComposeRegistry {
public:
    MailComposeForm* current = nullptr;
};
extern const Provider<std::shared_ptr<MailComposeRegistry>> mailComposeRegistryProvider;
// The current form's unsent-content test; false when no compose form is open.
bool isMailComposeDirty(const MailComposeRegistry& registry);
bool isMailComposeDirty(Container& container);

}  // namespace kesto
