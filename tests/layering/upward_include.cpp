// Checked as a file of the base layer: each include below reaches up and must be refused.
#include "core/json.h"
#include "composition/root_view.h"
#include "frame/main_frame.h"
