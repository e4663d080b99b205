/*
 * Checks an address by validity, scheme and host before passing its encoded text to the opener,
 * whose answer becomes the result.
 */
#include "url_launcher/shell_launch.h"

namespace kesto::plugins {

bool launchAddress(const QUrl& url, const ShellOpen& open) {
    const QString scheme = url.scheme().toLower();
    const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    if (!url.isValid() || (!web && scheme != QLatin1String("mailto"))) return false;
    // A mailto address has no host, so only web addresses are held to this.
    if (web && url.host().isEmpty()) return false;
    return open(url.toString(QUrl::FullyEncoded));
}

}  // namespace kesto::plugins
