#pragma once

// The keyboard shortcut catalogue, key combinations, and the user's shortcut settings kept in the
// synced chat section under "shortcuts".

#include <QString>
#include <QStringList>
#include <Qt>
#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/state_container.h"
#include "settings_model/appearance_settings.h"

namespace kesto {

enum class PlatformKind;

// Logical key identifiers: a character key is its lower-case code point; other keys carry a plane.
namespace keys {
inline constexpr std::uint64_t kPlane = 0x1'0000'0000ULL;
inline constexpr std::uint64_t kSidePlane = 0x2'0000'0000ULL;
inline constexpr std::uint64_t backspace = kPlane + 0x08, tab = kPlane + 0x09, enter = kPlane + 0x0D,
                               escape = kPlane + 0x1B, del = kPlane + 0x7F, capsLock = kPlane + 0x104, fn = kPlane + 0x106,
                               arrowDown = kPlane + 0x301, arrowLeft = kPlane + 0x302, arrowRight = kPlane + 0x303,
                               arrowUp = kPlane + 0x304, end = kPlane + 0x305, home = kPlane + 0x306,
                               pageDown = kPlane + 0x307, pageUp = kPlane + 0x308, process = kPlane + 0x70F,
                               f4 = kPlane + 0x804, f5 = kPlane + 0x805, f12 = kPlane + 0x80C;
inline constexpr std::uint64_t controlLeft = kSidePlane + 0x100, controlRight = kSidePlane + 0x101,
                               shiftLeft = kSidePlane + 0x102, shiftRight = kSidePlane + 0x103,
                               altLeft = kSidePlane + 0x104, altRight = kSidePlane + 0x105,
                               metaLeft = kSidePlane + 0x106, metaRight = kSidePlane + 0x107,
                               control = kSidePlane + 0x1F0, shift = kSidePlane + 0x1F2, alt = kSidePlane + 0x1F4,
                               meta = kSidePlane + 0x1F6, numpadEnter = kSidePlane + 0x20D;
}  // namespace keys

bool isModifierKey(std::uint64_t key);
// The identifier of the key a Qt key event names: letters by their lower-case code point, Numpad
// Enter as Qt::Key_Enter with the keypad modifier; none for a key without one.
std::optional<std::uint64_t> keyIdOfQtKey(int qtKey, Qt::KeyboardModifiers modifiers);
// "↓", "Esc", an upper-case character, a named key; "?" for an empty label.
QString keyLabel(std::uint64_t key);

struct KeyCombo {
    std::uint64_t key = 0;
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    bool meta = false;
    bool operator==(const KeyCombo&) const = default;

    // "Ctrl", "Win", "Alt", "Shift" as set, in this order, then the key's label.
    QStringList labels() const;
    QString joinedLabel() const;
    // The first reason it may not be a custom binding, or none.
    std::optional<QString> validate() const;
    bool isTextEditingKey() const;
    bool isWindowsReserved() const;
    bool isBrowserReserved() const;
    Json toJson() const;
    static std::optional<KeyCombo> fromJson(const Json& value);
};

struct KeyActivator {
    std::uint64_t trigger = 0;
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    bool meta = false;
    bool repeats = false;
    bool operator==(const KeyActivator&) const = default;

    // A key-down of the trigger with exactly these modifiers held; a repeat only when repeats is
    // set. Lock keys do not count.
    bool matches(std::uint64_t key, bool ctrlHeld, bool shiftHeld, bool altHeld, bool metaHeld, bool repeat) const;
};
KeyActivator ctrlActivator(std::uint64_t key, bool shift = false);

enum class ShortcutCategory { basic, navigate, chat, input };
enum class ShortcutArea { global, chat, composer };
enum class ShortcutCommand {
    search, help, settings, newChat, menu, nextRoom, prevRoom, nextUnreadRoom, prevUnreadRoom,
    togglePanel, roomSearch, roomInfo, close, send, newline
};
QString shortcutCategoryLabel(ShortcutCategory category);
QString shortcutCommandName(ShortcutCommand command);

struct ShortcutEntry {
    ShortcutCategory category = ShortcutCategory::basic;
    QString label;
    std::vector<QStringList> keyLabels;
    ShortcutCommand command = ShortcutCommand::search;
    ShortcutArea area = ShortcutArea::global;
    std::vector<KeyActivator> activators;
    bool worksInBrowser = false;
    std::optional<QString> note;
    QString id;  // "menu1" … "menu7"; empty for the others
    std::optional<int> menuIndex;
    bool fixed = false;
    bool operator==(const ShortcutEntry&) const = default;
};
// The entry's id, else its command's member name.
QString bindingId(const ShortcutEntry& entry);
// The 21 shortcuts, in list order.
std::vector<ShortcutEntry> shortcutCatalog(bool isWeb = false, ComposerSendKey sendKey = ComposerSendKey::enter);
// The label, with the target in parentheses when there is one.
QString entryTitle(const ShortcutEntry& entry, const std::optional<QString>& target = std::nullopt);
// For screen readers: "Enter 또는 Shift + Enter".
QString spokenKeys(const ShortcutEntry& entry);

struct ShortcutSettings {
    bool enabled = false;
    std::set<QString> off;
    std::vector<std::pair<QString, KeyCombo>> keys;  // in insertion order

    const KeyCombo* binding(const QString& id) const;
    ShortcutSettings copyWith(std::optional<std::set<QString>> off, std::optional<std::vector<std::pair<QString, KeyCombo>>> keys,
                              std::optional<bool> enabled = std::nullopt) const;
    bool operator==(const ShortcutSettings& o) const;
    Json toJson() const;
    // Tolerant: anything unusable is dropped; a value that is not an object gives the default.
    static ShortcutSettings fromJson(const Json* value);
    static bool isActionEnabled(const ShortcutSettings& settings, const QString& id);
};
bool isShortcutBlockedInBrowser(PlatformKind platform, const ShortcutSettings& settings, const QString& id);

// Read-only: "shortcuts" of the synced chat section. A recomputed equal value notifies nobody.
extern const Provider<ShortcutSettings> shortcutSettingsProvider;

// Writes the whole value as "shortcuts" of the synced chat section; the other keys stay.
void saveShortcutSettings(Container& container, const ShortcutSettings& settings);
// The screens' writes: each starts from the value the screen was built with.
void setShortcutsEnabled(Container& container, const ShortcutSettings& current, bool on);
void setCommandOn(Container& container, const ShortcutSettings& current, const QString& id, bool on);
void resetBinding(Container& container, const ShortcutSettings& current, const QString& id);
void setBinding(Container& container, const ShortcutSettings& current, const QString& id, const KeyCombo& combo);
// Empties off and keys; enabled stays as it is.
void resetAllShortcuts(Container& container, const ShortcutSettings& current);

// The rows that are capturing a new key combination; while any is, no shortcut is found.
class ShortcutCaptureRegistry {
public:
    void add(const void* row) { rows_.insert(row); }
    void remove(const void* row) { rows_.erase(row); }
    bool isCapturing() const { return !rows_.empty(); }

private:
    std::set<const void*> rows_;
};
ShortcutCaptureRegistry& shortcutCaptureRegistry();
bool isCapturingShortcut();

}  // namespace kesto
