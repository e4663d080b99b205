#pragma once

// What the launcher hands to the system: web and mail addresses only, as their fully encoded
// text, so no address names a local program or file and no character of it splits the call.

#include <QString>
#include <QUrl>
#include <functional>

#include "url_launcher/url_launcher_export.h"

namespace kesto::plugins {

// Hands one encoded address to the system's open verb; true when the system took it.
using ShellOpen = std::function<bool(const QString& address)>;

// http, https and mailto addresses that are valid reach `open`; anything else answers false.
KESTO_URL_LAUNCHER_API bool launchAddress(const QUrl& url, const ShellOpen& open);

#ifdef _WIN32
// The shell's open verb on the address (ShellExecuteW), with no parameters.
bool shellOpenAddress(const QString& address);
#endif

}  // namespace kesto::plugins
