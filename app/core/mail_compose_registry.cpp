#include "core/mail_compose_registry.h"

namespace kesto {

const NotifierProvider<MailComposeRegistry> mailComposeRegistryProvider{
    "mailComposeRegistryProvider", [](Ref&) { return std::make_shared<MailComposeRegistry>(); }};

bool isMailComposeDirty(Container& container) { return container.read(mailComposeRegistryProvider); }

}  // namespace kesto
