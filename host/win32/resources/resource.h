#pragma once

// Resource ids of kesto_v2.exe.
#define IDI_APP_ICON 101
