#include "core/licences.h"

#include <QFile>

namespace kesto {

std::vector<LicenceEntry>& licenceRegistry() {
    static std::vector<LicenceEntry> r;
    return r;
}

namespace {
QString resourceText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
}  // namespace

void registerLicenceNotices() {
    static bool done = false;
    if (done) return;
    done = true;
    licenceRegistry().push_back({{QStringLiteral("AnimateIcons (아이콘 움직임 값)")},
                                 resourceText(QStringLiteral(":/licences/animateicons.txt"))});
    licenceRegistry().push_back({{QStringLiteral("Lucide (아이콘 도형)")}, resourceText(QStringLiteral(":/licences/lucide.txt"))});
}

}  // namespace kesto
