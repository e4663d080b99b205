// Checked as a file of the lowest feature module: the frame sits on top of every feature, so its
// include must be refused, while the module's own header and the layers below are not feature
// folders the check looks at.
#include "core/json.h"
#include "link/chat_session.h"
#include "frame/main_frame.h"
