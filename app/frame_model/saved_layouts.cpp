/*
 * Turns the stored "layouts" section into layout values and writes changes back as a whole new
 * document. Reading goes from the watched section through a version and shape check to raw items,
 * which the providers parse into the current layout, the saved list and the load warning. The
 * notifier's operations set the state in memory first and then replace the section, passing on
 * items that do not parse as raw JSON. A later read finds the current layout by matching
 * currentName to an item, so both are written together. The functions at the end keep a running
 * edit in step with what was saved or deleted.
 */
#include "frame_model/saved_layouts.h"

#include "frame_model/frame_holders.h"
#include "frame_model/layout_edit.h"
#include "settings_model/user_prefs.h"

namespace kesto {

namespace {
const QString kNameMissing = QStringLiteral("배치 이름을 적어 주세요");
// The 5 is written out in the text, so it has to change together with kMaxSavedLayouts.
const QString kLimitReached = QStringLiteral("배치는 5개까지 저장할 수 있어요");
const QString kLoadWarning = QStringLiteral("저장된 배치를 읽지 못해 기본 배치로 열었어요");

// Reading the version as a double lets both 1 and 1.0 pass, while a version stored as text fails.
// A true result also promises that "items" exists and is an array, which the readers below rely on
// when they call at("items").
bool versionOne(const Json& section) {
    if (!section.is_object()) return false;
    const auto v = section.find("version");
    const auto items = section.find("items");
    return v != section.end() && v->is_number() && v->get<double>() == 1.0 && items != section.end() && items->is_array();
}

// A JSON null counts as an absent section, so the readers have one empty case to test and a
// missing document is not taken for a foreign one.
std::optional<Json> sectionValue(const Json& selected) {
    if (selected.is_null()) return std::nullopt;
    return selected;
}

// The "layouts" section alone: writes to other sections leave it as it is.
const NotifierProvider<PrefsSelectionNotifier> layoutsSectionProvider{
    "layoutsSectionProvider", [](Ref& ref) { return selectUserPrefs(ref, PreferenceSection::layouts); }};

std::optional<Json> watchLayoutsSection(Ref& ref) { return sectionValue(ref.watch(layoutsSectionProvider)); }

// Replaces the first item of the layout's name in place, drops later ones, else appends.
std::vector<Json> upsertByName(std::vector<Json> items, const WorkspaceLayout& layout) {
    // Stored A, B, A and a new A give the new A followed by B. An item without a readable name
    // yields nullopt, which equals no layout name, so it passes through unchanged.
    std::vector<Json> out;
    bool placed = false;
    for (Json& item : items) {
        if (layoutItemName(item) == layout.name) {
            if (!placed) out.push_back(layout.toJson());
            placed = true;
            continue;
        }
        out.push_back(std::move(item));
    }
    if (!placed) out.push_back(layout.toJson());
    return out;
}
}  // namespace

// The items come back unparsed, so writers can hand on even those that WorkspaceLayout::fromJson
// would reject. An absent section and one that fails versionOne both give an empty list.
std::vector<Json> savedLayoutItems(const std::optional<Json>& section) {
    if (!section || !versionOne(*section)) return {};
    const Json& items = section->at("items");
    return std::vector<Json>(items.begin(), items.end());
}

std::optional<QString> layoutItemName(const Json& item) {
    if (!item.is_object()) return std::nullopt;
    const auto name = item.find("name");
    if (name == item.end() || !name->is_string()) return std::nullopt;
    return json::qstr(name->get<std::string>());
}

// Gives nullopt when the version check fails, currentName is missing or not text, no item carries
// that name, or the first item that does cannot be parsed. currentLayoutProvider then falls back
// to the default layout, and layoutLoadWarningProvider decides whether to tell the user.
std::optional<WorkspaceLayout> currentSavedLayout(const std::optional<Json>& section) {
    if (!section || !versionOne(*section)) return std::nullopt;
    const auto current = section->find("currentName");
    if (current == section->end() || !current->is_string()) return std::nullopt;
    const QString name = json::qstr(current->get<std::string>());
    for (const Json& item : section->at("items"))
        if (layoutItemName(item) == name) return WorkspaceLayout::fromJson(item);  // later namesakes are not tried
    return std::nullopt;
}

// An empty vector becomes an empty JSON array, which versionOne still accepts on the next read.
Json savedLayoutsDocument(const QString& currentName, const std::vector<Json>& items) {
    Json doc = Json::object();
    doc["version"] = 1;
    doc["currentName"] = json::sstr(currentName);
    doc["items"] = Json(items);
    return doc;
}

// An absent section is not foreign, so an automatic write may create the first document. A present
// one of the wrong shape is treated like one of another version.
bool isForeignLayoutsDocument(const std::optional<Json>& section) { return section && !versionOne(*section); }

std::vector<Json> storedLayoutItems(Container& container) {
    return savedLayoutItems(sectionOf(container.read(userPrefsProvider), PreferenceSection::layouts));
}

// ---- writers -----------------------------------------------------------------------------------

void CurrentLayoutNotifier::applyLayout(const WorkspaceLayout& layout, LayoutWrite write) {
    if (!enabled_) return;
    // Set before the check below, so a divider drag still takes effect in memory when the foreign
    // document keeps it from being stored.
    setState(layout);
    // A document of another client version holds what this one cannot read; only the user's own
    // choice replaces it.
    if (write == LayoutWrite::automatic &&
        isForeignLayoutsDocument(sectionOf(container_->read(userPrefsProvider), PreferenceSection::layouts)))
        return;
    storeCurrentLayout(layout);
}

// The change works on the section that update passes in, not on a list read earlier by the caller.
// A foreign section arrives as an empty list, so whatever the change returns replaces it
// completely. enabled_ is not tested here; the operations of this class test it before they write.
void CurrentLayoutNotifier::updateLayoutsSection(const std::function<Json(std::vector<Json>)>& change) {
    container_->read(userPrefsProvider.notifier())
        .update(PreferenceSection::layouts, [change](const std::optional<Json>& current) {
            return change(savedLayoutItems(current));
        });
}

void CurrentLayoutNotifier::storeCurrentLayout(const WorkspaceLayout& layout) {
    // The lambda holds its own copy of the layout and no pointer to the notifier, so it depends on
    // neither of them outliving this call.
    updateLayoutsSection([layout](std::vector<Json> items) {
        return savedLayoutsDocument(layout.name, upsertByName(std::move(items), layout));
    });
}

std::optional<QString> CurrentLayoutNotifier::saveLayoutAs(const QString& name, const WorkspaceLayout& edited) {
    if (!enabled_) return std::nullopt;
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return kNameMissing;
    // The default name is outside the limit: saving under it works even when all the named places
    // are taken.
    if (trimmed != kDefaultLayoutName) {
        int others = 0;
        for (const Json& item : storedLayoutItems(*container_)) {
            const std::optional<QString> n = layoutItemName(item);
            // With five other names stored, a sixth is refused below; saving again under one of
            // those five counts four others and goes through.
            if (n != trimmed && n != kDefaultLayoutName) ++others;  // unreadable items count too
        }
        if (others >= kMaxSavedLayouts) return kLimitReached;
    }
    // Takes the trimmed name, the form that was compared with the stored names above; the name
    // inside edited is dropped.
    const WorkspaceLayout layout{trimmed, edited.root};
    setState(layout);
    storeCurrentLayout(layout);
    return std::nullopt;
}

void CurrentLayoutNotifier::deleteSavedLayout(const QString& name) {
    if (!enabled_ || name == kDefaultLayoutName) return;
    const std::vector<Json> stored = storedLayoutItems(*container_);
    // An unknown name ends here, before the state or the section is touched.
    if (std::none_of(stored.begin(), stored.end(), [&](const Json& i) { return layoutItemName(i) == name; })) return;
    // Deleting the current layout makes the default one current; deleting another leaves the
    // current one as it is.
    const WorkspaceLayout after = state().name == name ? defaultWorkspaceLayout() : state();
    setState(after);
    updateLayoutsSection([name, after](const std::vector<Json>& items) {
        std::vector<Json> kept;
        for (const Json& item : items)
            if (layoutItemName(item) != name) kept.push_back(item);
        // Keeps currentName pointing at a stored item. Deleting the current A from A and B makes
        // the default layout current, and if no item has its name yet it is appended, giving B and
        // the default.
        if (std::none_of(kept.begin(), kept.end(), [&](const Json& i) { return layoutItemName(i) == after.name; }))
            kept.push_back(after.toJson());
        return savedLayoutsDocument(after.name, kept);
    });
}

void CurrentLayoutNotifier::restoreCurrentName(const QString& name) {
    if (!enabled_) return;
    // Looks among the parsed layouts, so a name whose item cannot be parsed changes nothing.
    const std::vector<WorkspaceLayout> saved = savedLayouts();
    const auto it = std::find_if(saved.begin(), saved.end(), [&](const WorkspaceLayout& l) { return l.name == name; });
    if (it == saved.end()) return;
    setState(*it);
    updateLayoutsSection([name](std::vector<Json> items) { return savedLayoutsDocument(name, items); });
}

std::vector<WorkspaceLayout> CurrentLayoutNotifier::savedLayouts() const { return container_->read(savedLayoutsProvider); }

// ---- holders -----------------------------------------------------------------------------------

const NotifierProvider<CurrentLayoutNotifier> currentLayoutProvider{"currentLayoutProvider", [](Ref& ref) {
    // The section is watched only while layouts are enabled; otherwise the notifier starts with
    // the default layout and its operations do nothing. A change of the section builds a new
    // notifier from the stored document, so what a writer stores has to read back as the state it
    // set.
    const bool enabled = ref.watch(workspaceLayoutsEnabledProvider);
    WorkspaceLayout layout = defaultWorkspaceLayout();
    if (enabled)
        if (std::optional<WorkspaceLayout> stored = currentSavedLayout(watchLayoutsSection(ref))) layout = std::move(*stored);
    return std::make_shared<CurrentLayoutNotifier>(&ref.container(), std::move(layout), enabled);
}};

namespace {
// The edited layout alone, so that other edits (the rail's) do not rebuild the workspace.
const Provider<std::optional<WorkspaceLayout>> editedLayoutProvider{"editedLayoutProvider", [](Ref& ref) {
    const std::optional<LayoutEditState>& edit = ref.watch(layoutEditProvider);
    return edit ? std::optional<WorkspaceLayout>(edit->layout) : std::nullopt;
}};
}  // namespace

const Provider<WorkspaceLayout> displayedLayoutProvider{"displayedLayoutProvider", [](Ref& ref) {
    if (const std::optional<WorkspaceLayout>& edited = ref.watch(editedLayoutProvider)) return *edited;
    return ref.watch(currentLayoutProvider);
}};

const Provider<std::vector<WorkspaceLayout>> savedLayoutsProvider{"savedLayoutsProvider", [](Ref& ref) {
    std::vector<WorkspaceLayout> out;
    if (!ref.watch(workspaceLayoutsEnabledProvider)) return out;
    // Items that do not parse are left out here but still count towards the limit in saveLayoutAs,
    // so this list can be shorter than the stored one.
    for (const Json& item : savedLayoutItems(watchLayoutsSection(ref)))
        if (std::optional<WorkspaceLayout> l = WorkspaceLayout::fromJson(item)) out.push_back(std::move(*l));
    return out;
}};

const Provider<std::optional<QString>> layoutLoadWarningProvider{"layoutLoadWarningProvider", [](Ref& ref) {
    if (!ref.watch(workspaceLayoutsEnabledProvider)) return std::optional<QString>();
    const std::optional<Json> section = watchLayoutsSection(ref);
    // An empty object or array means nothing was saved and gives no warning. A bare number or text
    // is content that cannot be read, so it does warn.
    const bool empty = !section || (section->is_object() || section->is_array() ? section->empty() : false);
    if (empty || currentSavedLayout(section)) return std::optional<QString>();
    return std::optional<QString>(kLoadWarning);
}};

// ---- the edit state's operations -----------------------------------------------------------------

std::optional<QString> saveEditedLayoutAs(Container& container, const QString& name) {
    auto& edit = container.read(layoutEditProvider.notifier());
    if (!edit.editing()) return std::nullopt;
    const WorkspaceLayout edited = edit.state()->layout;
    // Saving comes first: a refused name returns its message and leaves the edit as it was.
    if (std::optional<QString> message = container.read(currentLayoutProvider.notifier()).saveLayoutAs(name, edited))
        return message;
    // Trimmed as in saveLayoutAs; otherwise the edit would be called "A " while the stored layout
    // is "A".
    edit.update(WorkspaceLayout{name.trimmed(), edited.root});
    return std::nullopt;
}

void applySavedLayoutToEdit(Container& container, const QString& name) {
    auto& edit = container.read(layoutEditProvider.notifier());
    if (!edit.editing()) return;
    for (const WorkspaceLayout& layout : container.read(savedLayoutsProvider))
        if (layout.name == name) edit.update(layout);
}

void deleteSavedLayoutFromEdit(Container& container, const QString& name) {
    auto& edit = container.read(layoutEditProvider.notifier());
    if (!edit.editing()) return;
    container.read(currentLayoutProvider.notifier()).deleteSavedLayout(name);
    // Read after the deletion, when the current name may have moved to the default. The edit takes
    // over that name but keeps its own root, so changes not yet saved are not lost.
    if (edit.state()->layout.name == name)
        edit.update(WorkspaceLayout{container.read(currentLayoutProvider).name, edit.state()->layout.root});
}

}  // namespace kesto
