#include "core/mail_compose_registry.h"

namespace kesto {

const Provider<std::shared_ptr<MailComposeRegistry>> mailComposeRegistryProvider{
    "mailComposeRegistryProvider", [](Ref&) { return std::make_shared<MailComposeRegistry>(); }};

bool isMailComposeDirty(const MailComposeRegistry& registry) { return registry.current && registry.current->isDirty(); }

bool isMailComposeDirty(Container& container) { return isMailComposeDirty(*container.read(mailComposeRegistryProvider)); }

}  // namespace kesto
