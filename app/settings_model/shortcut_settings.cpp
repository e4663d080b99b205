/*
 * Defines how keys are identified and labelled, which combinations a user may assign, the
 * catalogue of commands with their default keys, and the user's settings over it.
 * shortcutSettingsProvider rebuilds ShortcutSettings from the stored JSON, dropping entries that
 * fail their checks. The edit functions change a copy of the settings the caller passes and hand
 * it to saveShortcutSettings, which replaces just the "shortcuts" key of the synced chat section;
 * watchers then get the new value through the provider. Letters are identified by their lower-case
 * character, and stored combinations must follow that too.
 */
#include "settings_model/shortcut_settings.h"

#include <QRegularExpression>
#include <algorithm>

#include "core/platform_kind.h"
#include "settings_model/user_prefs.h"

namespace kesto {

namespace {

constexpr std::size_t kMaxOff = 50;
constexpr std::size_t kMaxKeys = 50;
constexpr std::uint64_t kMaxKeyId = 0xFF'FFFF'FFFFULL;

// Ids have 1 to 40 ASCII letters and digits, so "menu3" passes while an empty id or "menu-3" does
// not. The names from shortcutCommandName fit this form.
bool validId(const QString& id) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9]{1,40}$"));
    return pattern.match(id).hasMatch();
}

bool isDigitKey(std::uint64_t key, char from = '0') { return key >= std::uint64_t(from) && key <= '9'; }

}  // namespace

// Left, right and side-neutral ids are all listed. KeyCombo::fromJson uses this to turn down a
// combination whose main key is itself a modifier.
bool isModifierKey(std::uint64_t key) {
    using namespace keys;
    for (std::uint64_t k : {control, controlLeft, controlRight, shift, shiftLeft, shiftRight, alt, altLeft, altRight, meta,
                            metaLeft, metaRight, capsLock, fn})
        if (k == key) return true;
    return false;
}

std::optional<std::uint64_t> keyIdOfQtKey(int qtKey, Qt::KeyboardModifiers modifiers) {
    using namespace keys;
    switch (qtKey) {
    case Qt::Key_Enter: return modifiers.testFlag(Qt::KeypadModifier) ? numpadEnter : enter;
    case Qt::Key_Return: return enter;
    case Qt::Key_Backspace: return backspace;
    // Qt reports Shift+Tab as Key_Backtab, so both codes share one id and Shift is left to the
    // modifier flags.
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return tab;
    case Qt::Key_Escape: return escape;
    case Qt::Key_Delete: return del;
    case Qt::Key_CapsLock: return capsLock;
    case Qt::Key_Down: return arrowDown;
    case Qt::Key_Left: return arrowLeft;
    case Qt::Key_Right: return arrowRight;
    case Qt::Key_Up: return arrowUp;
    case Qt::Key_End: return end;
    case Qt::Key_Home: return home;
    case Qt::Key_PageDown: return pageDown;
    case Qt::Key_PageUp: return pageUp;
    case Qt::Key_Control: return control;
    case Qt::Key_Shift: return shift;
    case Qt::Key_Alt: return alt;
    case Qt::Key_AltGr: return altRight;
    case Qt::Key_Meta: return meta;
    case Qt::Key_Super_L: return metaLeft;
    case Qt::Key_Super_R: return metaRight;
    case Qt::Key_Space: return 0x20;
    default: break;
    }
    // Function keys run consecutively in both numberings: Key_F5 lies 4 after Key_F1 and becomes
    // kPlane + 0x805.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return kPlane + 0x801 + std::uint64_t(qtKey - Qt::Key_F1);
    // Character keys: Qt names them by the upper-case character; the identifier is the lower case.
    if (qtKey > 0x20 && qtKey < 0x110000 && qtKey != Qt::Key_unknown) {
        // Qt::Key_K is 0x4B and becomes 0x6B, 'k'. The upper bound above keeps out Qt's special
        // keys, whose codes start at 0x01000000, past the last Unicode character.
        const char32_t lower = QChar::toLower(char32_t(qtKey));
        if (QChar::isPrint(lower)) return std::uint64_t(lower);
    }
    return std::nullopt;
}

// Modifiers must agree in both directions, so Ctrl+Shift+K does not trigger an activator for
// Ctrl+K, and neither does K alone. A held key's repeats count only when the activator allows
// them.
bool KeyActivator::matches(std::uint64_t key, bool ctrlHeld, bool shiftHeld, bool altHeld, bool metaHeld, bool repeat) const {
    if (key != trigger || (repeat && !repeats)) return false;
    return ctrl == ctrlHeld && shift == shiftHeld && alt == altHeld && meta == metaHeld;
}

QString keyLabel(std::uint64_t key) {
    using namespace keys;
    switch (key) {
    case arrowDown: return QStringLiteral("↓");
    case arrowUp: return QStringLiteral("↑");
    case arrowLeft: return QStringLiteral("←");
    case arrowRight: return QStringLiteral("→");
    case escape: return QStringLiteral("Esc");
    case enter: return QStringLiteral("Enter");
    case numpadEnter: return QStringLiteral("Numpad Enter");
    case tab: return QStringLiteral("Tab");
    case backspace: return QStringLiteral("Backspace");
    case del: return QStringLiteral("Delete");
    case home: return QStringLiteral("Home");
    case end: return QStringLiteral("End");
    case pageUp: return QStringLiteral("Page Up");
    case pageDown: return QStringLiteral("Page Down");
    case f4: return QStringLiteral("F4");
    case f5: return QStringLiteral("F5");
    case f12: return QStringLiteral("F12");
    case 0x20: return QStringLiteral("Space");
    default: break;
    }
    if (key < kPlane && key <= 0x10FFFF) {
        const char32_t c = char32_t(key);
        if (!QChar::isPrint(c) || QChar::isSpace(c)) return QStringLiteral("?");
        const QString text = QString::fromUcs4(&c, 1);
        return text.toUpper();
    }
    return QStringLiteral("?");
}

// The order is fixed: Ctrl, Win, Alt, Shift, then the key. Ctrl and Shift with 'i' give "Ctrl",
// "Shift", "I", which joinedLabel turns into "Ctrl+Shift+I".
QStringList KeyCombo::labels() const {
    QStringList out;
    if (ctrl) out << QStringLiteral("Ctrl");
    if (meta) out << QStringLiteral("Win");
    if (alt) out << QStringLiteral("Alt");
    if (shift) out << QStringLiteral("Shift");
    out << keyLabel(key);
    return out;
}

QString KeyCombo::joinedLabel() const { return labels().join(QLatin1Char('+')); }

// Shift is not looked at, so Ctrl+Shift+Z counts as an editing key like Ctrl+Z; adding Alt takes
// the combination out of this group.
bool KeyCombo::isTextEditingKey() const {
    using namespace keys;
    if (!(ctrl || meta) || alt) return false;
    for (std::uint64_t k : {std::uint64_t('a'), std::uint64_t('c'), std::uint64_t('v'), std::uint64_t('x'), std::uint64_t('z'),
                            std::uint64_t('y'), arrowLeft, arrowRight, backspace, del, home, end})
        if (k == key) return true;
    return false;
}

// Extra modifiers do not free a combination: Ctrl+Shift+Escape is caught by the Ctrl+Escape test,
// and the Win key reserves whatever is pressed with it.
bool KeyCombo::isWindowsReserved() const {
    using namespace keys;
    if (meta) return true;
    if (alt && (key == f4 || key == tab || key == escape || key == 0x20)) return true;
    if (ctrl && key == escape) return true;
    return ctrl && alt && key == del;
}

// validate does not ask this, so such a combination can still be assigned;
// isShortcutBlockedInBrowser applies it on the web alone. Digits count from '1', which leaves
// Ctrl+0 out.
bool KeyCombo::isBrowserReserved() const {
    using namespace keys;
    if (key == f5 || key == f12) return true;
    if (alt && !ctrl && !meta && (key == arrowLeft || key == arrowRight || key == home || key == 'd')) return true;
    if (ctrl || meta) {
        if (key == pageUp || key == pageDown || key == f4 || key == 'q' || isDigitKey(key, '1') || key == 'n' ||
            key == 't' || key == 'w' || key == tab || key == 'l' || key == 'r')
            return true;
        if (shift && (key == 'i' || key == 'j' || key == 'c' || key == del)) return true;
    }
    return false;
}

// Returns the reason for refusal; an empty result means the combination may be used. The first
// failing test supplies the message: Win+C is reported as an editing key although
// isWindowsReserved covers it too. Win gets past the first test but not past the last, so no
// combination with Win is accepted.
std::optional<QString> KeyCombo::validate() const {
    if (!ctrl && !alt && !meta) return QStringLiteral("Ctrl 또는 Alt와 함께 누르는 키만 쓸 수 있어요");
    if (key == keys::enter || key == keys::numpadEnter) return QStringLiteral("Enter 조합은 보내기 · 줄바꿈에 쓰고 있어요");
    if (isTextEditingKey()) return joinedLabel() + QStringLiteral("는 글을 고칠 때 쓰는 키라 쓸 수 없어요");
    if (isWindowsReserved()) return joinedLabel() + QStringLiteral("는 Windows가 먼저 쓰는 키라 쓸 수 없어요");
    return std::nullopt;
}

Json KeyCombo::toJson() const {
    Json out = Json::object();
    out["key"] = key;
    out["ctrl"] = ctrl;
    out["shift"] = shift;
    out["alt"] = alt;
    out["meta"] = meta;
    return out;
}

std::optional<KeyCombo> KeyCombo::fromJson(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    auto k = value.find("key");
    if (k == value.end() || !k->is_number_integer()) return std::nullopt;
    // Signed and unsigned numbers are tested apart: a negative value read as unsigned would wrap
    // to a huge one, and an unsigned one above the signed range must not be read as signed.
    if (k->is_number_unsigned() ? k->get<std::uint64_t>() > kMaxKeyId : (k->get<std::int64_t>() < 0 || k->get<std::int64_t>() > std::int64_t(kMaxKeyId)))
        return std::nullopt;
    const std::uint64_t key = k->get<std::uint64_t>();
    // Letters are identified in lower case, so 75 ('K') is refused while 107 ('k') is accepted;
    // keyIdOfQtKey never produces an upper-case A to Z id, so such a shortcut could not fire from
    // it.
    if ((key >= 65 && key <= 90) || isModifierKey(key) || key == keys::process) return std::nullopt;
    auto flag = [&value](const char* name) {
        auto it = value.find(name);
        return it != value.end() && it->is_boolean() && it->get<bool>();
    };
    return KeyCombo{key, flag("ctrl"), flag("shift"), flag("alt"), flag("meta")};
}

KeyActivator ctrlActivator(std::uint64_t key, bool shift) { return KeyActivator{key, true, shift, false, false, false}; }

QString shortcutCategoryLabel(ShortcutCategory category) {
    switch (category) {
    case ShortcutCategory::basic: return QStringLiteral("기본");
    case ShortcutCategory::navigate: return QStringLiteral("탐색");
    case ShortcutCategory::chat: return QStringLiteral("대화");
    case ShortcutCategory::input: return QStringLiteral("입력");
    }
    return {};
}

QString shortcutCommandName(ShortcutCommand command) {
    switch (command) {
    case ShortcutCommand::search: return QStringLiteral("search");
    case ShortcutCommand::help: return QStringLiteral("help");
    case ShortcutCommand::settings: return QStringLiteral("settings");
    case ShortcutCommand::newChat: return QStringLiteral("newChat");
    case ShortcutCommand::menu: return QStringLiteral("menu");
    case ShortcutCommand::nextRoom: return QStringLiteral("nextRoom");
    case ShortcutCommand::prevRoom: return QStringLiteral("prevRoom");
    case ShortcutCommand::nextUnreadRoom: return QStringLiteral("nextUnreadRoom");
    case ShortcutCommand::prevUnreadRoom: return QStringLiteral("prevUnreadRoom");
    case ShortcutCommand::togglePanel: return QStringLiteral("togglePanel");
    case ShortcutCommand::roomSearch: return QStringLiteral("roomSearch");
    case ShortcutCommand::roomInfo: return QStringLiteral("roomInfo");
    case ShortcutCommand::close: return QStringLiteral("close");
    case ShortcutCommand::send: return QStringLiteral("send");
    case ShortcutCommand::newline: return QStringLiteral("newline");
    }
    return {};
}

QString entryTitle(const ShortcutEntry& entry, const std::optional<QString>& target) {
    return target ? entry.label + QStringLiteral(" (") + *target + QLatin1Char(')') : entry.label;
}

QString spokenKeys(const ShortcutEntry& entry) {
    QStringList combos;
    for (const QStringList& combo : entry.keyLabels) combos << combo.join(QStringLiteral(" + "));
    return combos.join(QStringLiteral(" 또는 "));
}

// The seven menu entries share one command, so they carry ids of their own, menu1 to menu7; an
// entry without an id goes by its command's name.
QString bindingId(const ShortcutEntry& entry) { return entry.id.isEmpty() ? shortcutCommandName(entry.command) : entry.id; }

// Built afresh on each call, since the composer entries follow the send key and the room search
// note depends on the web. The entries marked as not working in a browser, Ctrl+N, Ctrl+1 to 7 and
// Ctrl+Shift+I, are ones isBrowserReserved also lists, so change the two together.
std::vector<ShortcutEntry> shortcutCatalog(bool isWeb, ComposerSendKey sendKey) {
    using C = ShortcutCommand;
    using G = ShortcutCategory;
    using A = ShortcutArea;
    const QString ctrl = QStringLiteral("Ctrl"), alt = QStringLiteral("Alt"), shift = QStringLiteral("Shift");
    auto entry = [](G g, QString label, std::vector<QStringList> labels, C c, A a, std::vector<KeyActivator> acts, bool web,
                    bool fixed = false) {
        ShortcutEntry e;
        e.category = g;
        e.label = std::move(label);
        e.keyLabels = std::move(labels);
        e.command = c;
        e.area = a;
        e.activators = std::move(acts);
        e.worksInBrowser = web;
        e.fixed = fixed;
        return e;
    };
    // Moving between rooms goes with Alt and accepts key repeat, so holding the keys keeps
    // matching; ctrlActivator leaves repeat off.
    auto roomMove = [](std::uint64_t key, bool shiftHeld) { return KeyActivator{key, false, shiftHeld, true, false, true}; };
    std::vector<ShortcutEntry> out;
    out.push_back(entry(G::basic, QStringLiteral("전체 검색"), {{ctrl, QStringLiteral("K")}}, C::search, A::global, {ctrlActivator('k')}, true));
    out.push_back(entry(G::basic, QStringLiteral("단축키 목록"), {{ctrl, QStringLiteral("/")}}, C::help, A::global, {ctrlActivator('/')}, true));
    out.push_back(entry(G::basic, QStringLiteral("설정"), {{ctrl, QStringLiteral(",")}}, C::settings, A::global, {ctrlActivator(',')}, true));
    out.push_back(entry(G::basic, QStringLiteral("새 대화"), {{ctrl, QStringLiteral("N")}}, C::newChat, A::global, {ctrlActivator('n')}, false));
    for (int n = 1; n <= 7; ++n) {
        // The visible number starts at 1 and the index at 0: for n = 3 the key is '3', the id
        // "menu3" and menuIndex 2.
        ShortcutEntry e = entry(G::navigate, QStringLiteral("메뉴 %1번으로 이동").arg(n), {{ctrl, QString::number(n)}}, C::menu,
                                A::global, {ctrlActivator(std::uint64_t('0' + n))}, false);
        e.id = QStringLiteral("menu%1").arg(n);
        e.menuIndex = n - 1;
        out.push_back(std::move(e));
    }
    out.push_back(entry(G::navigate, QStringLiteral("오른쪽 패널 열고 닫기"), {{ctrl, QStringLiteral(".")}}, C::togglePanel, A::global,
                        {ctrlActivator('.')}, true));
    out.push_back(entry(G::navigate, QStringLiteral("다음 대화방"), {{alt, QStringLiteral("↓")}}, C::nextRoom, A::global,
                        {roomMove(keys::arrowDown, false)}, true));
    out.push_back(entry(G::navigate, QStringLiteral("이전 대화방"), {{alt, QStringLiteral("↑")}}, C::prevRoom, A::global,
                        {roomMove(keys::arrowUp, false)}, true));
    out.push_back(entry(G::navigate, QStringLiteral("다음 안 읽은 대화방"), {{alt, shift, QStringLiteral("↓")}}, C::nextUnreadRoom,
                        A::global, {roomMove(keys::arrowDown, true)}, true));
    out.push_back(entry(G::navigate, QStringLiteral("이전 안 읽은 대화방"), {{alt, shift, QStringLiteral("↑")}}, C::prevUnreadRoom,
                        A::global, {roomMove(keys::arrowUp, true)}, true));
    ShortcutEntry roomSearch = entry(G::chat, QStringLiteral("이 대화방에서 검색"), {{ctrl, QStringLiteral("F")}}, C::roomSearch,
                                     A::chat, {ctrlActivator('f')}, true);
    if (isWeb) roomSearch.note = QStringLiteral("입력창에 있을 때만");
    out.push_back(std::move(roomSearch));
    out.push_back(entry(G::chat, QStringLiteral("방 정보 패널 열고 닫기"), {{ctrl, shift, QStringLiteral("I")}}, C::roomInfo, A::chat,
                        {ctrlActivator('i', true)}, false));
    // A bare Escape could not pass validate, which wants a modifier other than Shift. This entry
    // is fixed, as are sending and line breaks.
    out.push_back(entry(G::chat, QStringLiteral("닫기 (답장 취소 → 검색 → 패널 순)"), {{QStringLiteral("Esc")}}, C::close, A::chat,
                        {KeyActivator{keys::escape}}, true, true));
    const QString enterKey = QStringLiteral("Enter");
    const bool ctrlSends = sendKey == ComposerSendKey::ctrlEnter;
    // Sending and line breaks have labels but an empty activator list, so no catalogue activator
    // answers to Enter; the labels follow the send key chosen.
    ShortcutEntry send = entry(G::input, QStringLiteral("보내기"), {ctrlSends ? QStringList{ctrl, enterKey} : QStringList{enterKey}},
                               C::send, A::composer, {}, true, true);
    send.note = QStringLiteral("설정 > 대화 > 전송키에서 바꿔요");
    out.push_back(std::move(send));
    std::vector<QStringList> newlineKeys;
    // Enter alone is listed for a line break only while Ctrl+Enter sends; Shift+Enter is listed in
    // both modes.
    if (ctrlSends) newlineKeys.push_back({enterKey});
    newlineKeys.push_back({shift, enterKey});
    out.push_back(entry(G::input, QStringLiteral("줄바꿈"), std::move(newlineKeys), C::newline, A::composer, {}, true, true));
    return out;
}

// ---- settings -------------------------------------------------------------------------------

const KeyCombo* ShortcutSettings::binding(const QString& id) const {
    // Null means the user has no combination of their own for the id. The pointer leads into keys,
    // so it must not be kept across a change of that vector.
    for (const auto& [k, combo] : keys)
        if (k == id) return &combo;
    return nullptr;
}

// An empty optional keeps the field, while an empty container replaces it; resetAllShortcuts
// depends on the difference.
ShortcutSettings ShortcutSettings::copyWith(std::optional<std::set<QString>> newOff,
                                            std::optional<std::vector<std::pair<QString, KeyCombo>>> newKeys,
                                            std::optional<bool> newEnabled) const {
    ShortcutSettings out = *this;
    if (newOff) out.off = std::move(*newOff);
    if (newKeys) out.keys = std::move(*newKeys);
    if (newEnabled) out.enabled = *newEnabled;
    return out;
}

bool ShortcutSettings::operator==(const ShortcutSettings& o) const {
    if (enabled != o.enabled || off != o.off || keys.size() != o.keys.size()) return false;
    // Bindings are compared by id, whatever their order in the vector. Equal sizes plus a match
    // for each id are enough as long as ids do not repeat.
    for (const auto& [id, combo] : keys) {
        const KeyCombo* other = o.binding(id);
        if (!other || !(*other == combo)) return false;
    }
    return true;
}

Json ShortcutSettings::toJson() const {
    Json out = Json::object();
    out["enabled"] = enabled;
    Json offList = Json::array();
    for (const QString& id : off) offList.push_back(json::sstr(id));  // std::set keeps them ascending
    out["off"] = std::move(offList);
    Json map = Json::object();
    for (const auto& [id, combo] : keys) map[json::sstr(id)] = combo.toJson();
    out["keys"] = std::move(map);
    return out;
}

// A null pointer or a value that is not an object gives the defaults. Below that, a bad entry is
// skipped by itself and the rest is kept.
ShortcutSettings ShortcutSettings::fromJson(const Json* value) {
    ShortcutSettings out;
    if (!value || !value->is_object()) return out;
    if (auto it = value->find("off"); it != value->end() && it->is_array()) {
        for (const Json& e : *it) {
            if (out.off.size() >= kMaxOff) break;
            if (!e.is_string()) continue;
            const QString id = json::qstr(e.get<std::string>());
            if (validId(id)) out.off.insert(id);
        }
    }
    if (auto it = value->find("keys"); it != value->end() && it->is_object()) {
        for (auto m = it->begin(); m != it->end(); ++m) {
            if (out.keys.size() >= kMaxKeys) break;
            const QString id = json::qstr(m.key());
            if (!validId(id)) continue;
            const auto combo = KeyCombo::fromJson(m.value());
            // validate returns a value when it refuses, hence the test for truth here. A stored
            // Ctrl+C, for example, is dropped and adds no binding.
            if (!combo || combo->validate()) continue;
            out.keys.emplace_back(id, *combo);
        }
    }
    if (auto it = value->find("enabled"); it != value->end() && it->is_boolean()) out.enabled = it->get<bool>();
    return out;
}

bool ShortcutSettings::isActionEnabled(const ShortcutSettings& settings, const QString& id) {
    return settings.enabled && !settings.off.count(id);
}

// Looks at the user's own combination alone. Without one the answer is false even on the web; for
// default keys the catalogue's worksInBrowser carries that information.
bool isShortcutBlockedInBrowser(PlatformKind platform, const ShortcutSettings& settings, const QString& id) {
    if (platform != PlatformKind::web) return false;
    const KeyCombo* combo = settings.binding(id);
    return combo && combo->isBrowserReserved();
}

namespace {
// The stored "shortcuts" value alone, so that other chat keys do not recompute the settings.
const NotifierProvider<PrefsSelectionNotifier> storedShortcutsProvider{
    "storedShortcutsProvider", [](Ref& ref) { return selectUserPrefs(ref, PreferenceSection::chat, "shortcuts"); }};
}  // namespace

const Provider<ShortcutSettings> shortcutSettingsProvider{"shortcutSettingsProvider", [](Ref& ref) {
    const Json& stored = ref.watch(storedShortcutsProvider);
    return ShortcutSettings::fromJson(stored.is_null() ? nullptr : &stored);
}};

void saveShortcutSettings(Container& container, const ShortcutSettings& settings) {
    const Json stored = settings.toJson();
    // The callback starts from the section it is given, so the other chat keys, such as "sendKey",
    // are kept. It holds its own copy of the JSON and does not depend on settings staying alive.
    container.read(userPrefsProvider.notifier()).update(PreferenceSection::chat, [stored](const std::optional<Json>& current) {
        Json map = current && current->is_object() ? *current : Json::object();
        map["shortcuts"] = stored;
        return map;
    });
}

// This and the edits below write the whole settings value built from current, so pass the latest
// settings: with an older copy, a change made since would be overwritten.
void setShortcutsEnabled(Container& container, const ShortcutSettings& current, bool on) {
    saveShortcutSettings(container, current.copyWith(std::nullopt, std::nullopt, on));
}

void setCommandOn(Container& container, const ShortcutSettings& current, const QString& id, bool on) {
    std::set<QString> off = current.off;
    if (on) off.erase(id);
    else off.insert(id);
    saveShortcutSettings(container, current.copyWith(std::move(off), std::nullopt));
}

void resetBinding(Container& container, const ShortcutSettings& current, const QString& id) {
    std::vector<std::pair<QString, KeyCombo>> keys = current.keys;
    std::erase_if(keys, [&id](const auto& entry) { return entry.first == id; });
    saveShortcutSettings(container, current.copyWith(std::nullopt, std::move(keys)));
}

// combo should already have passed validate: it is not tested here, and fromJson would drop a
// refused one when the settings are read back.
void setBinding(Container& container, const ShortcutSettings& current, const QString& id, const KeyCombo& combo) {
    std::vector<std::pair<QString, KeyCombo>> keys = current.keys;
    // Replacing in place keeps one entry per id, which binding and operator== count on.
    auto it = std::find_if(keys.begin(), keys.end(), [&id](const auto& entry) { return entry.first == id; });
    if (it != keys.end()) it->second = combo;
    else keys.emplace_back(id, combo);
    saveShortcutSettings(container, current.copyWith(std::nullopt, std::move(keys)));
}

void resetAllShortcuts(Container& container, const ShortcutSettings& current) {
    saveShortcutSettings(container, current.copyWith(std::set<QString>{}, std::vector<std::pair<QString, KeyCombo>>{}));
}

// One registry for the whole process, created on first use; isCapturingShortcut asks this same
// object.
ShortcutCaptureRegistry& shortcutCaptureRegistry() {
    static ShortcutCaptureRegistry registry;
    return registry;
}

bool isCapturingShortcut() { return shortcutCaptureRegistry().isCapturing(); }

}  // namespace kesto
