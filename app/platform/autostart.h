#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

#include "core/preferences.h"

namespace kesto {

// Start with the desktop session. On this desktop the entry is an XDG autostart file.
class AutostartService {
public:
    virtual ~AutostartService() = default;
    // The installer's start-with-the-desktop choice, when it left one.
    virtual std::optional<bool> installerChoice() const = 0;
    virtual bool isRegistered() const = 0;
    virtual void setRegistered(bool on) = 0;  // throws on failure
};

// An XDG autostart entry ("kesto_v2.desktop") that runs the program with --minimized.
std::unique_ptr<AutostartService> makeAutostartService(QString executablePath);

inline const QString kAutostartInitializedKey = QStringLiteral("autostartInitialized");
inline const QString kAutostartEnabledKey = QStringLiteral("autostartEnabled");

// Reconciles the entry with the stored choice; never fails (every failure is logged).
QCoro::Task<void> syncAutostartOnStart(std::shared_ptr<Preferences> prefs, AutostartService& service);

}  // namespace kesto
