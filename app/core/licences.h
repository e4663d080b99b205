#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace kesto {

// The program's licence registry (shown on the about page).
struct LicenceEntry {
    QStringList labels;
    QString text;
};

std::vector<LicenceEntry>& licenceRegistry();
// Adds the icon sets' notices once per process.
void registerLicenceNotices();

}  // namespace kesto
