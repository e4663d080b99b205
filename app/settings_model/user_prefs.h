#pragma once

// The user's preferences synced with the server by section: a local copy per user at once, the
// server's copy merged in, and each changed section sent one second after the last change.

#include <QCoroTask>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "core/clock.h"
#include "core/json.h"
#include "core/state_container.h"


namespace kesto {

class ChatSession;
class Preferences;

enum class PreferenceSection { window, shape, rail, layouts, chat };
const std::array<PreferenceSection, 5>& preferenceSections();
QString preferenceSectionName(PreferenceSection section);
std::optional<PreferenceSection> preferenceSectionByName(const QString& name);

// Section maps by section; a section never set has no entry.
using UserPrefsState = std::map<PreferenceSection, Json>;

// The section's map, none when the section has none.
std::optional<Json> sectionOf(const UserPrefsState& state, PreferenceSection section);

// "userPrefs." followed by the user id: where the local copy lives.
QString userPrefsKey(const QString& userId);

// Deep equality in which the order of a map's keys does not count.
bool prefsValuesEqual(const Json& a, const Json& b);
// The map without the keys that only the server keeps (an empty list under such a key stays).
Json withoutServerOnlyKeys(PreferenceSection section, const Json& map);

struct LocalUserPrefs {
    UserPrefsState values;
    std::vector<PreferenceSection> dirty;  // in the order first marked
};
// The local copy's JSON: {"values": {...}, "dirty": [...]}.
Json localPrefsJson(const UserPrefsState& values, const std::vector<PreferenceSection>& dirty);

class UserPrefsNotifier : public Notifier<UserPrefsState>, public std::enable_shared_from_this<UserPrefsNotifier> {
public:
    // Takes the section's current map (none when it has none) and returns the new one.
    using Updater = std::function<Json(const std::optional<Json>& current)>;

    static constexpr int kSaveDelayMs = 1000;

    UserPrefsNotifier(Container& container, std::shared_ptr<ChatSession> session, std::shared_ptr<Preferences> prefs);
    ~UserPrefsNotifier() override;

    // Reads the local copy and starts the first load (signed in only).
    void start();
    // Cancels the save timer and writes the pending local snapshot; later answers are dropped.
    void dispose();

    void update(PreferenceSection section, Updater updater);
    void setSection(PreferenceSection section, Json map);
    void setChatValue(const QString& key, Json value);

    QCoro::Task<void> loadFromServer(std::shared_ptr<ChatSession> session, bool refresh = false);
    QCoro::Task<void> pushDirty(std::shared_ptr<ChatSession> session);
    // A server-side change or a reconnection: a refresh now, or once the running load ends.
    void requestRefresh();
    // The quit path: the local copy now, then the dirty sections.
    QCoro::Task<void> flushNow();

    LocalUserPrefs readLocal(const QString& userId);
    void saveLocal(const QString& userId);
    void flushLocal();

    const std::shared_ptr<ChatSession>& session() const { return session_; }
    const std::vector<PreferenceSection>& dirtySections() const { return dirty_; }
    const std::set<PreferenceSection>& rejectedSections() const { return rejected_; }
    bool loading() const { return loading_; }
    bool saveTimerRunning() const;

private:
    struct Snapshot {
        std::shared_ptr<Preferences> prefs;
        QString userId;
        UserPrefsState values;
        std::vector<PreferenceSection> dirty;
    };
    bool current(const std::shared_ptr<ChatSession>& session) const;
    void markDirty(PreferenceSection section);
    void removeDirty(PreferenceSection section);
    void startSaveTimer();
    void stopSaveTimer();
    QString userId() const;

    Container* container_;
    std::shared_ptr<ChatSession> session_;
    std::shared_ptr<Preferences> prefs_;
    bool disposed_ = false;
    std::vector<PreferenceSection> dirty_;
    std::set<PreferenceSection> rejected_;
    std::set<PreferenceSection> changedDuringLoad_;
    std::vector<std::pair<PreferenceSection, Updater>> pendingUpdates_;
    bool loading_ = false;
    bool reloadRequested_ = false;
    std::optional<Snapshot> pendingSnapshot_;
    std::shared_ptr<Clock> clock_;
    TimerHandle saveTimer_;
    // Bumped by every write of a section: a push drops the dirty mark only when the section was
    // not written again while its PUT was out.
    std::map<PreferenceSection, std::uint64_t> revisions_;
};

// Built again on every change of the chat session; signed out its state is empty.
extern const NotifierProvider<UserPrefsNotifier> userPrefsProvider;

// One section's map, or one key of it (null when absent), as a holder of its own. A rebuild of a
// holder invalidates its watchers at once, so a watcher of the whole state would be rebuilt by
// every write; this one follows the state by listening and publishes only when its part changes.
class PrefsSelectionNotifier : public Notifier<Json> {
public:
    explicit PrefsSelectionNotifier(Json initial) : Notifier(std::move(initial)) {}
    void set(Json value) { setState(std::move(value)); }
};
std::shared_ptr<PrefsSelectionNotifier> selectUserPrefs(Ref& ref, PreferenceSection section, const char* key = nullptr);

}  // namespace kesto
