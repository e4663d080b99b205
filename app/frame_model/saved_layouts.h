#pragma once

// The saved layouts: the synced preference section "layouts" ({"version": 1, "currentName",
// "items"}), the holders that derive the current and the displayed layout from it, and the
// operations that save, delete and apply named layouts.

#include <QString>
#include <optional>
#include <vector>

#include "core/json.h"
#include "core/state_container.h"
#include "core/workspace_layout.h"

namespace kesto {

inline constexpr int kMaxSavedLayouts = 5;  // named layouts besides "기본"

// Readers of the document (a section map, or none when the section is absent).
std::vector<Json> savedLayoutItems(const std::optional<Json>& section);
std::optional<QString> layoutItemName(const Json& item);
std::optional<WorkspaceLayout> currentSavedLayout(const std::optional<Json>& section);
Json savedLayoutsDocument(const QString& currentName, const std::vector<Json>& items);
// A stored document that is not of this program's version: automatic writes leave it alone.
bool isForeignLayoutsDocument(const std::optional<Json>& section);
std::vector<Json> storedLayoutItems(Container& container);

// Who asks for a layout to become current: the user's explicit choice (saving, deleting,
// finishing an edit) replaces any stored document; a divider drag or a tab choice does not
// overwrite a document of another version.
enum class LayoutWrite { explicitChoice, automatic };

class CurrentLayoutNotifier : public Notifier<WorkspaceLayout> {
public:
    CurrentLayoutNotifier(Container* container, WorkspaceLayout initial, bool enabled)
        : Notifier(std::move(initial)), container_(container), enabled_(enabled) {}

    // Shown at once and stored as the current layout.
    void applyLayout(const WorkspaceLayout& layout, LayoutWrite write = LayoutWrite::explicitChoice);
    // One write of the section: the function gets the stored items and returns the new document.
    void updateLayoutsSection(const std::function<Json(std::vector<Json>)>& change);
    void storeCurrentLayout(const WorkspaceLayout& layout);
    // A message for the user, or none when it was stored.
    std::optional<QString> saveLayoutAs(const QString& name, const WorkspaceLayout& edited);
    void deleteSavedLayout(const QString& name);
    void applyDefaultLayout() { applyLayout(defaultWorkspaceLayout()); }
    // Makes a saved layout of that name current again, the items untouched.
    void restoreCurrentName(const QString& name);
    std::vector<WorkspaceLayout> savedLayouts() const;

private:
    Container* container_;
    bool enabled_;
};

extern const NotifierProvider<CurrentLayoutNotifier> currentLayoutProvider;
// The edited layout while editing, else the current one.
extern const Provider<WorkspaceLayout> displayedLayoutProvider;
extern const Provider<std::vector<WorkspaceLayout>> savedLayoutsProvider;
extern const Provider<std::optional<QString>> layoutLoadWarningProvider;

// The edit state's operations on saved layouts; all do nothing while not editing.
std::optional<QString> saveEditedLayoutAs(Container& container, const QString& name);
void applySavedLayoutToEdit(Container& container, const QString& name);
void deleteSavedLayoutFromEdit(Container& container, const QString& name);

}  // namespace kesto
