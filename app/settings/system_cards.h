#pragma once

// The system section's cards: general settings and version ("일반"), and which services answer
// ("연결 상태"), with the pure rules that turn each source into its status row.

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include "core/async_value.h"
#include "core/state_container.h"
#include "mail/data/mail_records.h"
#include "people/people_records.h"
#include "settings/settings_frame.h"
#include "store/realtime_frames.h"
#include "ui/sample_data.h"

namespace kesto {

class AppButton;
class SwitchRow;
struct SampleDataFlags;

inline const QString kAutostartChangeFailed = QStringLiteral("자동 실행 설정을 바꾸지 못했습니다");

// ---- the rules ---------------------------------------------------------------------------------

// Departments are the units walked; members count each person id once, whatever the listings.
struct OrgTreeCount {
    int departments = 0;
    int members = 0;
    bool operator==(const OrgTreeCount&) const = default;
};
OrgTreeCount countOrgTree(const OrgTree& roots);

// One status row's description, label and tone.
struct ConnectionStatus {
    QString description;
    QString label;
    StatusMarkTone tone = StatusMarkTone::progress;
    bool operator==(const ConnectionStatus&) const = default;
};
// Still loading: no description, "확인 중".
ConnectionStatus loadingConnectionStatus();
// A failure is reported even when an earlier value is kept.
ConnectionStatus serverConnectionStatus(const std::optional<RealtimeLinkState>& link);
ConnectionStatus orgConnectionStatus(const AsyncValue<OrgTree>& tree);
ConnectionStatus sampleFlagConnectionStatus(const AsyncValue<SampleDataFlags>& flags, ConnectedSystem system);
ConnectionStatus mailAccountConnectionStatus(const AsyncValue<MailAccount>& account);
ConnectionStatus portalConnectionStatus(const AsyncValue<std::optional<QString>>& address);

// The version row: the version, then " · 시연용 빌드" in a demonstration build.
QString appVersionRowText(const QString& version, bool demoBuild);
// The font row for the family drawn: its name and licence.
QString fontCreditText(const QString& family);
// The first family of the app's chain this machine has; else what the system draws for it.
QString drawnAppFontFamily();

// ---- the cards ---------------------------------------------------------------------------------

class SystemGeneralCard : public SettingsCard {
    Q_OBJECT
public:
    explicit SystemGeneralCard(Container& container, QWidget* parent = nullptr);

    Container& container() const { return container_; }
    // None on a build without start with the desktop session.
    SwitchRow* autostartSwitch() const { return autostart_; }
    // None when the build fixes the address.
    AppButton* serverChangeButton() const { return serverChange_; }
    const std::optional<QString>& errorText() const { return error_; }
    void setErrorText(std::optional<QString> text);

private:
    void refreshAutostart();

    Container& container_;
    SwitchRow* autostart_ = nullptr;
    AppButton* serverChange_ = nullptr;
    SettingsNote* errorNote_ = nullptr;
    std::optional<QString> error_;
};

// Writes the switch's value; the card shows kAutostartChangeFailed when it could not.
QCoro::Task<void> setAutostartFromSettings(QPointer<SystemGeneralCard> card, bool enabled);
// Asks for the new address; given one, signs out first, then stores it.
QCoro::Task<void> changeServerAddressFromSettings(QPointer<SystemGeneralCard> card);

class ConnectionStatusCard : public SettingsCard {
    Q_OBJECT
public:
    explicit ConnectionStatusCard(Container& container, QWidget* parent = nullptr);
    // By key ("conn-server", "conn-org", ...); null for another key.
    SettingsStatusRow* row(const QString& key) const;
};

}  // namespace kesto
