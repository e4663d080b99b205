/*
 * Holds a user's preference sections in memory and keeps a per-user local copy and the server in
 * step with them. An edit changes the state, marks its section dirty and starts a delay timer,
 * after which the dirty sections are sent one by one and the local copy is written with what is
 * still unsent. A load goes the other way: it merges the server's answer into the state, keeps
 * unsent local work, then sends whatever is dirty. Revisions tell whether a section changed while
 * a request was out. Coroutines check current() again after each wait, since the session may have
 * been replaced meanwhile.
 */
#include "settings_model/user_prefs.h"

#include <algorithm>

#include "link/chat_api_calls.h"
#include "core/api_error.h"
#include "core/async.h"
#include "core/config.h"
#include "core/log.h"
#include "core/preferences.h"
#include "core/main_window.h"
#include "core/workspace_layout.h"
#include "core/mail_compose_registry.h"
#include "link/chat_session.h"

namespace kesto {

namespace {

const QString kReadFailed = QStringLiteral("설정 읽기: 서버 값을 합치지 못했습니다");

// Keys the local copy never holds: they come back from the server after a restart.
const std::map<PreferenceSection, std::vector<const char*>>& serverOnlyPrefKeys() {
    // A key added here is left out by localPrefsJson, stripped from older copies by readLocal and
    // fetched back by loadFromServer, even for a section that otherwise keeps its local value.
    static const std::map<PreferenceSection, std::vector<const char*>> keys{{PreferenceSection::chat, {"recentSearches"}}};
    return keys;
}

// Only an empty array counts as nothing. A cleared list therefore stays in the local copy as [],
// and if its section is still unsent at the next load, the key counts as present and the server's
// old list does not come back.
bool holdsSomething(const Json& value) { return !(value.is_array() && value.empty()); }

// Answers that sending the same value again would not change. pushDirty gives up on such a section
// but goes on with the others; another status, such as 500, ends the whole push and leaves the
// rest dirty for a later one.
bool isRefusal(int status) { return status == 400 || status == 404 || status == 413 || status == 422; }

}  // namespace

// Loading, readLocal and the lookup by name all walk this list, so a section missing from it would
// be neither restored nor merged.
const std::array<PreferenceSection, 5>& preferenceSections() {
    static const std::array<PreferenceSection, 5> all{PreferenceSection::window, PreferenceSection::shape,
                                                      PreferenceSection::rail, PreferenceSection::layouts,
                                                      PreferenceSection::chat};
    return all;
}

// The name is the key in the local copy, the key in the server's answer and the last path segment
// of the PUT, so changing one cuts off the values stored under it.
QString preferenceSectionName(PreferenceSection section) {
    switch (section) {
    case PreferenceSection::window: return QStringLiteral("window");
    case PreferenceSection::shape: return QStringLiteral("shape");
    case PreferenceSection::rail: return QStringLiteral("rail");
    case PreferenceSection::layouts: return QStringLiteral("layouts");
    case PreferenceSection::chat: return QStringLiteral("chat");
    }
    return {};
}

std::optional<PreferenceSection> preferenceSectionByName(const QString& name) {
    for (PreferenceSection s : preferenceSections())
        if (preferenceSectionName(s) == name) return s;
    return std::nullopt;
}

QString userPrefsKey(const QString& userId) { return QStringLiteral("userPrefs.") + userId; }

// Key order in objects does not matter, element order in arrays does: {"a":1,"b":2} equals
// {"b":2,"a":1}, but [1,2] differs from [2,1]. With equal sizes, finding every key of a in b is
// enough.
bool prefsValuesEqual(const Json& a, const Json& b) {
    if (a.is_object() || b.is_object()) {
        if (!a.is_object() || !b.is_object() || a.size() != b.size()) return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            auto other = b.find(it.key());
            if (other == b.end() || !prefsValuesEqual(it.value(), *other)) return false;
        }
        return true;
    }
    if (a.is_array() || b.is_array()) {
        if (!a.is_array() || !b.is_array() || a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!prefsValuesEqual(a[i], b[i])) return false;
        return true;
    }
    return a == b;
}

// Returns the map unchanged when there is nothing to strip. Otherwise only keys are removed, which
// lets readLocal detect stripping by comparing sizes.
Json withoutServerOnlyKeys(PreferenceSection section, const Json& map) {
    auto entry = serverOnlyPrefKeys().find(section);
    if (entry == serverOnlyPrefKeys().end() || !map.is_object()) return map;
    bool any = false;
    for (const char* key : entry->second) {
        auto it = map.find(key);
        if (it != map.end() && holdsSomething(*it)) any = true;
    }
    if (!any) return map;
    Json out = Json::object();
    for (auto it = map.begin(); it != map.end(); ++it) {
        const bool serverOnly = std::any_of(entry->second.begin(), entry->second.end(),
                                            [&](const char* k) { return it.key() == k; });
        if (!serverOnly || !holdsSomething(it.value())) out[it.key()] = it.value();
    }
    return out;
}

// The shape is {"values":{"chat":{…}},"dirty":["chat"]}. Storing the dirty names lets edits that
// never reached the server be sent after a restart.
Json localPrefsJson(const UserPrefsState& values, const std::vector<PreferenceSection>& dirty) {
    Json out = Json::object();
    Json v = Json::object();
    for (const auto& [section, map] : values) v[json::sstr(preferenceSectionName(section))] = withoutServerOnlyKeys(section, map);
    out["values"] = std::move(v);
    Json d = Json::array();
    for (PreferenceSection s : dirty) d.push_back(json::sstr(preferenceSectionName(s)));
    out["dirty"] = std::move(d);
    return out;
}

// ---- the notifier ---------------------------------------------------------------------------

UserPrefsNotifier::UserPrefsNotifier(Container& container, std::shared_ptr<ChatSession> session,
                                     std::shared_ptr<Preferences> prefs)
    : Notifier(UserPrefsState{}),
      container_(&container),
      session_(std::move(session)),
      prefs_(std::move(prefs)),
      clock_(container.read(clockProvider)) {}

UserPrefsNotifier::~UserPrefsNotifier() = default;

// False for a null session, after dispose, or once another session is in use. Code resuming from a
// wait must ask this before it touches members.
bool UserPrefsNotifier::current(const std::shared_ptr<ChatSession>& session) const {
    return !disposed_ && session && session == session_;
}

QString UserPrefsNotifier::userId() const { return session_ ? session_->account.id : QString(); }

// dirty_ has to be filled before the load starts, because the load takes from it the sections
// whose local value wins. The values go in through setState, not setSection, so reading them back
// does not mark them as edits.
void UserPrefsNotifier::start() {
    if (!session_) return;
    LocalUserPrefs local = readLocal(userId());
    dirty_ = std::move(local.dirty);
    setState(std::move(local.values));
    runDetached(loadFromServer(session_), kReadFailed);
}

// Writes the waiting snapshot but sends nothing. Its dirty list makes the next start for this user
// push the edits.
void UserPrefsNotifier::dispose() {
    if (disposed_) return;
    stopSaveTimer();
    flushLocal();
    disposed_ = true;
}

std::optional<Json> sectionOf(const UserPrefsState& state, PreferenceSection section) {
    auto it = state.find(section);
    if (it == state.end()) return std::nullopt;
    return it->second;
}

// During a load the updater runs twice: now on the local value, and again on the server's value
// once that arrives. It must therefore work from its argument alone and own whatever it captures.
void UserPrefsNotifier::update(PreferenceSection section, Updater updater) {
    if (loading_) pendingUpdates_.emplace_back(section, updater);
    setSection(section, updater(sectionOf(state(), section)));
}

void UserPrefsNotifier::setSection(PreferenceSection section, Json map) {
    if (!session_ || disposed_) return;
    UserPrefsState next = state();
    next[section] = std::move(map);
    ++revisions_[section];
    // Has to come before the snapshot below, which copies dirty_; otherwise an edit written by
    // dispose would be stored as already sent.
    markDirty(section);
    changedDuringLoad_.insert(section);
    pendingSnapshot_ = Snapshot{prefs_, userId(), next, dirty_};
    setState(std::move(next));
    startSaveTimer();
}

// Goes through update so that a load in progress replays just this key over the server's map,
// keeping the other keys the server holds. A chat section that is missing or not an object starts
// as an empty one.
void UserPrefsNotifier::setChatValue(const QString& key, Json value) {
    const std::string k = json::sstr(key);
    update(PreferenceSection::chat, [k, value](const std::optional<Json>& current) {
        Json map = current && current->is_object() ? *current : Json::object();
        map[k] = value;
        return map;
    });
}

void UserPrefsNotifier::markDirty(PreferenceSection section) {
    if (std::find(dirty_.begin(), dirty_.end(), section) == dirty_.end()) dirty_.push_back(section);
}

void UserPrefsNotifier::removeDirty(PreferenceSection section) {
    dirty_.erase(std::remove(dirty_.begin(), dirty_.end(), section), dirty_.end());
}

bool UserPrefsNotifier::saveTimerRunning() const { return saveTimer_ != nullptr; }

// The callback holds the notifier weakly, so a waiting timer does not keep it alive, and carries
// the session it was started for, so it sends nothing once that session is no longer current.
void UserPrefsNotifier::startSaveTimer() {
    std::weak_ptr<UserPrefsNotifier> weak = weak_from_this();
    std::shared_ptr<ChatSession> session = session_;
    saveTimer_ = clock_->startTimer(std::chrono::milliseconds(kSaveDelayMs), [weak, session] {
        auto self = weak.lock();
        if (!self) return;
        self->saveTimer_.reset();
        if (self->current(session)) runDetached(self->pushDirty(session), QStringLiteral("설정 보내기 실패"));
    });
}

void UserPrefsNotifier::stopSaveTimer() { saveTimer_.reset(); }

QCoro::Task<void> UserPrefsNotifier::pushDirty(std::shared_ptr<ChatSession> session) {
    auto self = shared_from_this();  // the answers may come after a rebuild
    if (!current(session)) co_return;
    // A copy, because removeDirty changes dirty_ inside the loop. Sections that become dirty
    // during the push wait for the next one.
    const std::vector<PreferenceSection> sections = dirty_;
    const QString user = session->account.id;
    std::shared_ptr<ApiClient> api = session->chatApi->clientPtr();
    for (PreferenceSection section : sections) {
        auto it = state().find(section);
        if (it == state().end()) continue;
        // Value and revision are taken together before the wait. The iterator must not be used
        // after it, as an edit may replace the state.
        const Json sent = it->second;
        const std::uint64_t revision = revisions_[section];
        const QString name = preferenceSectionName(section);
        const QString path = QStringLiteral("/api/preferences/") + encodePathSegment(name);
        std::optional<ApiError> refused;
        std::exception_ptr unexpected;
        try {
            const Json reply = co_await api->put(path, sent);
            if (!reply.is_object()) throw FormatError("the answer to a preference section is not a JSON object");
        } catch (const ApiError& e) {
            refused = e;
        } catch (...) {
            unexpected = std::current_exception();
        }
        // Nothing is saved here: dispose has already written the waiting snapshot.
        if (!current(session)) co_return;
        // If revision 3 was sent and an edit made it 4 meanwhile, the answer concerns an old
        // value: the section stays dirty and the timer started by that edit sends the new one.
        const bool unchanged = revisions_[section] == revision;
        if (unexpected) {
            logError(QStringLiteral("설정 보내기 실패: ") + name, unexpected);
            saveLocal(user);
            co_return;
        }
        if (refused) {
            if (!isRefusal(refused->status())) {
                saveLocal(user);
                co_return;
            }
            logError(QStringLiteral("설정 저장 거절: %1 (%2 %3)").arg(name).arg(refused->status()).arg(refused->code()),
                     refused->message());
            // The refused value is not sent again until it is edited, but rejected_ makes later
            // loads keep it instead of the server's.
            if (unchanged) {
                removeDirty(section);
                rejected_.insert(section);
            }
            continue;
        }
        if (unchanged) {
            removeDirty(section);
            rejected_.erase(section);
        }
    }
    saveLocal(user);
}

QCoro::Task<void> UserPrefsNotifier::loadFromServer(std::shared_ptr<ChatSession> session, bool refresh) {
    auto self = shared_from_this();
    if (!current(session)) co_return;
    loading_ = true;
    changedDuringLoad_.clear();
    pendingUpdates_.clear();
    // Fixed before the request goes out. Sections edited only while waiting are not in it; their
    // updaters are replayed on the server's value instead.
    std::set<PreferenceSection> keepLocal(dirty_.begin(), dirty_.end());
    keepLocal.insert(rejected_.begin(), rejected_.end());
    std::shared_ptr<ApiClient> api = session->chatApi->clientPtr();
    std::exception_ptr failure;
    // An ApiError is not logged, other exceptions are. Either way the merge is skipped and the
    // dirty sections are still pushed.
    bool apiFailure = false;
    Json reply;
    try {
        reply = co_await api->get(QStringLiteral("/api/preferences"));
    } catch (const ApiError&) {
        apiFailure = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!current(session)) co_return;
    if (!apiFailure && !failure) {
        try {
            if (!reply.is_object()) throw FormatError("the preferences answer is not a JSON object");
            UserPrefsState merged = state();
            bool changed = false;
            const bool composeDirty = refresh && isMailComposeDirty(*container_);
            for (PreferenceSection section : preferenceSections()) {
                // A refresh takes only rail, layouts and chat; window and shape come from the
                // server in the first load alone.
                if (refresh && section != PreferenceSection::rail && section != PreferenceSection::layouts &&
                    section != PreferenceSection::chat)
                    continue;
                if (section == PreferenceSection::layouts && composeDirty) continue;
                std::optional<Json> server;
                // A section that is not an object counts as missing from the answer.
                if (auto it = reply.find(json::sstr(preferenceSectionName(section))); it != reply.end() && it->is_object())
                    server = *it;
                std::optional<Json> local;
                if (auto it = merged.find(section); it != merged.end()) local = it->second;
                if (!keepLocal.count(section)) {
                    bool updated = false;
                    // With {"a":1} on the server and b set to 2 during the load, the replay gives
                    // {"a":1,"b":2}. The section is still dirty from the edit, so the push below
                    // sends this merged value.
                    std::optional<Json> value = server;
                    for (const auto& [s, updater] : pendingUpdates_) {
                        if (s != section) continue;
                        value = updater(value);
                        updated = true;
                    }
                    if (updated) {
                        merged[section] = *value;
                        changed = true;
                    } else if (!server || changedDuringLoad_.count(section) || (local && prefsValuesEqual(*local, *server))) {
                        // the local value stays
                    } else {
                        merged[section] = *server;
                        changed = true;
                    }
                    continue;
                }
                // Kept local: only the keys the local copy never holds come from the server.
                auto only = serverOnlyPrefKeys().find(section);
                if (!local || !server || only == serverOnlyPrefKeys().end()) continue;
                Json withAdded = *local;
                bool added = false;
                for (const char* key : only->second) {
                    // A key present locally wins, even when it holds an empty list.
                    if (local->contains(key) || !server->contains(key)) continue;
                    withAdded[key] = (*server)[key];
                    added = true;
                }
                if (added) {
                    merged[section] = std::move(withAdded);
                    changed = true;
                }
            }
            // Cleared before setState, so that an update made in response to the new state is not
            // recorded as one made during the load.
            loading_ = false;
            if (changed) {
                setState(std::move(merged));
                saveLocal(session->account.id);
            }
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (failure) logError(kReadFailed, failure);
    if (!current(session)) co_return;
    loading_ = false;
    if (!dirty_.empty()) co_await pushDirty(session);
    if (!current(session)) co_return;
    // Requests made during the load collapse into one more refresh, started after the push so that
    // it reads back what was just sent.
    if (reloadRequested_) {
        reloadRequested_ = false;
        runDetached(loadFromServer(session, true), kReadFailed);
    }
}

void UserPrefsNotifier::requestRefresh() {
    if (!session_ || disposed_) return;
    if (loading_) {
        reloadRequested_ = true;
        return;
    }
    runDetached(loadFromServer(session_, true), kReadFailed);
}

// The local copy is written first, so the edits are kept even if the push does not finish.
// pushDirty then writes it again with the shorter dirty list.
QCoro::Task<void> UserPrefsNotifier::flushNow() {
    auto self = shared_from_this();
    stopSaveTimer();
    flushLocal();
    if (session_ && !disposed_) co_await pushDirty(session_);
}

// Values are read before dirty because a dirty name counts only if its section was restored:
// ["chat","chat","x"] with a chat value gives just chat. Text that cannot be parsed gives an empty
// result, while a malformed dirty list loses only the names.
LocalUserPrefs UserPrefsNotifier::readLocal(const QString& userId) {
    LocalUserPrefs out;
    if (!prefs_) return out;
    const std::optional<QString> text = prefs_->getString(userPrefsKey(userId));
    if (!text) return out;
    bool filtered = false;
    try {
        const Json doc = json::parse(text->toUtf8());
        const Json& values = doc.at("values");
        if (!values.is_object()) throw FormatError("values");
        for (PreferenceSection section : preferenceSections()) {
            auto it = values.find(json::sstr(preferenceSectionName(section)));
            if (it == values.end() || !it->is_object()) continue;
            Json clean = withoutServerOnlyKeys(section, *it);
            if (clean.size() != it->size()) filtered = true;
            out.values[section] = std::move(clean);
        }
        auto dirty = doc.find("dirty");
        if (dirty != doc.end() && !dirty->is_null()) {
            if (!dirty->is_array()) throw FormatError("dirty");
            for (const Json& name : *dirty) {
                if (!name.is_string()) continue;
                const auto section = preferenceSectionByName(json::qstr(name.get<std::string>()));
                if (section && out.values.count(*section) &&
                    std::find(out.dirty.begin(), out.dirty.end(), *section) == out.dirty.end())
                    out.dirty.push_back(*section);
            }
        }
    } catch (...) {
        // What was gathered so far stands.
    }
    // Rewrites the stored copy at once, so the stripped keys do not linger there until the next
    // save.
    if (filtered) prefs_->setString(userPrefsKey(userId), QString::fromUtf8(json::dump(localPrefsJson(out.values, out.dirty))));
    return out;
}

// Replaces any waiting snapshot, so an older state cannot be written over this one later.
void UserPrefsNotifier::saveLocal(const QString& userId) {
    pendingSnapshot_ = Snapshot{prefs_, userId, state(), dirty_};
    flushLocal();
}

// The snapshot is taken out before writing, so a second call writes nothing. It carries its own
// user id and store and does not depend on the current session.
void UserPrefsNotifier::flushLocal() {
    if (!pendingSnapshot_) return;
    Snapshot snap = std::move(*pendingSnapshot_);
    pendingSnapshot_.reset();
    if (!snap.prefs) return;
    snap.prefs->setString(userPrefsKey(snap.userId), QString::fromUtf8(json::dump(localPrefsJson(snap.values, snap.dirty))));
}

const NotifierProvider<UserPrefsNotifier> userPrefsProvider{"userPrefsProvider", [](Ref& ref) {
    std::shared_ptr<ChatSession> session = ref.watch(chatSessionProvider);
    std::shared_ptr<Preferences> prefs = session ? ref.read(appConfigProvider).preferences : nullptr;
    auto notifier = std::make_shared<UserPrefsNotifier>(ref.container(), session, prefs);
    std::weak_ptr<UserPrefsNotifier> weak = notifier;
    ref.onDispose([weak] {
        if (auto n = weak.lock()) n->dispose();
    });
    if (!session) return notifier;
    // The window coming back on screen takes the shared sections again.
    ref.listen(mainWindowVisibleProvider, [weak, &container = ref.container()](const bool* before, const bool& shown) {
        auto n = weak.lock();
        // Only a change from hidden to shown counts, not the first report. A load already under
        // way is enough, so no second one is queued.
        if (!n || !before || *before || !shown || n->loading()) return;
        if (!container.read(workspaceLayoutsEnabledProvider)) return;
        runDetached(n->loadFromServer(n->session(), true), kReadFailed);
    });
    // Comes after make_shared because the load calls shared_from_this, which needs an owning
    // shared_ptr.
    notifier->start();
    return notifier;
}};

namespace {
// Null stands for a missing section, a missing key and a section that is not an object when a key
// is asked for; without a key the whole section is returned.
Json selected(const UserPrefsState& state, PreferenceSection section, const std::optional<std::string>& key) {
    auto it = state.find(section);
    if (it == state.end()) return Json();
    if (!key) return it->second;
    if (!it->second.is_object()) return Json();
    auto value = it->second.find(*key);
    return value == it->second.end() ? Json() : *value;
}
}  // namespace

std::shared_ptr<PrefsSelectionNotifier> selectUserPrefs(Ref& ref, PreferenceSection section, const char* key) {
    // The key is copied into a string because the listener uses it long after this call returns.
    const std::optional<std::string> k = key ? std::optional<std::string>(key) : std::nullopt;
    auto n = std::make_shared<PrefsSelectionNotifier>(selected(ref.read(userPrefsProvider), section, k));
    std::weak_ptr<PrefsSelectionNotifier> weak = n;
    ref.listen(userPrefsProvider, [weak, section, k](const UserPrefsState*, const UserPrefsState& next) {
        if (auto self = weak.lock()) self->set(selected(next, section, k));
    });
    return n;
}

}  // namespace kesto
