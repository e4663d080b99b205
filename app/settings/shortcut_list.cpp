/*
 * Builds the shortcut list from the shortcut settings, the platform, the send key and the rail
 * arrangement, either as a read-only list or as an editable settings form. ShortcutList throws its
 * widgets away and makes them again on a change of those four, except the editing rows, which it
 * carries over by binding id. The switch and the reset button keep the settings as they stood at
 * their rebuild and hand them back with the user's action. Key caps and remarks are laid out once
 * per read-only row, while the hint line follows the settings through a binding of its own. The
 * settings card only shows that hint and leads to the shortcuts screen.
 */
#include "settings/shortcut_list.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "core/bind.h"
#include "core/helpers.h"
#include "core/router.h"
#include "frame_model/rail_menu_layout.h"
#include "settings/shortcut_edit_row.h"
#include "settings_model/appearance_settings.h"
#include "ui/buttons.h"
#include "ui/icons/animated_line_icon.h"
#include "ui/marks.h"
#include "ui/paint_utils.h"
#include "ui/rows.h"
#include "ui/scaffolding.h"
#include "ui/text_block.h"
#include "ui/theme.h"
#include "ui/wrap_layout.h"

namespace kesto {

namespace {

// The gap is the mark's own side margin, so "/" can stand 6 pixels off its neighbours and "+" only
// 2 within the same row.
TextBlock* separator(const QString& text, int space, QWidget* parent) {
    auto* t = new TextBlock(text, themeOf(parent).font(TextRole::bodySmall), &AppPalette::textTertiary, parent);
    t->setContentsMargins(space, 0, space, 0);
    return t;
}

}  // namespace

// ---- key caps --------------------------------------------------------------------------------

KeyCap::KeyCap(const QString& label, QWidget* parent) : QWidget(parent), label_(label) {
    setObjectName(QStringLiteral("key-cap"));
    // Fixed in both directions, so a layout gives the cap exactly its sizeHint and never stretches
    // it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    repaintOnPaletteChange(this);
}

// Leaves 6 pixels on each side of the label and 2 above and below. A label 8 wide asks for 20 and
// is raised to 24, so single letters get equal boxes; one 30 wide gets 42.
QSize KeyCap::sizeHint() const {
    const QFontMetrics fm(themeOf(this).font(KitText::captionStrong));
    return {std::max(24, fm.horizontalAdvance(label_) + 12), fm.height() + 4};
}

void KeyCap::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppPalette& palette = AppPalette::of(this);
    p.setPen(QPen(palette.border, 1));
    p.setBrush(palette.mutedFill);
    // A pen of one pixel is centred on its path, so the half pixel inset keeps the outline sharp
    // and inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.setFont(themeOf(this).font(KitText::captionStrong));
    p.setPen(palette.textPrimary);
    p.drawText(rect(), Qt::AlignCenter, label_);
}

// Two combinations, Ctrl with K and F1 alone, come out as Ctrl + K / F1. Marks go in before every
// item but the first, so none is left hanging at the end. Caps and marks are children of the row
// and go with it.
QWidget* keyCapRow(const ShortcutEntry& entry, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("key-cap-row"));
    auto* wrap = new WrapLayout(0, 4, Qt::AlignRight, row);
    wrap->setContentsMargins(0, 0, 0, 0);
    bool firstCombo = true;
    for (const QStringList& combo : entry.keyLabels) {
        if (!firstCombo) wrap->addWidget(separator(QStringLiteral("/"), 6, row));
        firstCombo = false;
        bool firstKey = true;
        for (const QString& key : combo) {
            if (!firstKey) wrap->addWidget(separator(QStringLiteral("+"), 2, row));
            firstKey = false;
            wrap->addWidget(new KeyCap(key, row));
        }
    }
    return row;
}

// ---- the hint line ---------------------------------------------------------------------------

QString shortcutHintText(PlatformKind platform, const ShortcutSettings& settings, bool inTile) {
    // Off is decided before the key is looked up. The tile's text tells the user to tap it, the
    // other one points to the switch, which the settings form places right above the hint.
    if (!settings.enabled)
        return inTile ? QStringLiteral("단축키가 꺼져 있어요 — 눌러서 켜고 바꿀 수 있어요")
                      : QStringLiteral("단축키가 꺼져 있어요 — 위 스위치로 켤 수 있어요");
    // No key text means the help shortcut cannot be named, so the sentence that dereferences it
    // must stay below this check.
    const std::optional<QString> key = shortcutKeyText(platform, settings, QStringLiteral("help"));
    if (!key) return QStringLiteral("단축키 목록을 여는 키가 꺼져 있어요");
    return QStringLiteral("어디서든 ") + *key + QStringLiteral("로 이 목록을 열어요");
}

// The text block starts empty and is filled by the binding alone. Both sources are listed there
// because the wording depends on the settings and on the platform.
ShortcutHint::ShortcutHint(Container& container, bool inTile, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("shortcut-hint"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    text_ = new TextBlock({}, themeOf(this).font(KitText::note), &AppPalette::textSecondary, this);
    col->addWidget(text_);
    Container* c = &container;
    bindViewAll(
        this, [this, c, inTile] { text_->setText(shortcutHintText(c->read(platformKindProvider), c->read(shortcutSettingsProvider), inTile)); },
        on(container, shortcutSettingsProvider), on(container, platformKindProvider));
}

QString ShortcutHint::text() const { return text_->text(); }

// ---- rows ------------------------------------------------------------------------------------

ShortcutViewRow::ShortcutViewRow(const ShortcutEntry& entry, bool shownEnabled, const std::optional<QString>& target,
                                 bool blockedInBrowser, QWidget* parent)
    : QWidget(parent), shownEnabled_(shownEnabled) {
    setObjectName(QStringLiteral("shortcut-row-") + bindingId(entry));
    // The order is fixed: the entry's note, the browser remark, then the off remark. A note "A" on
    // a shortcut that is off gives "A · 꺼짐"; with no remarks the joined text is empty and the
    // second line is left out.
    QStringList remarks;
    if (entry.note) remarks << *entry.note;
    if (blockedInBrowser) remarks << QStringLiteral("이 브라우저에서는 쓸 수 없는 키");
    if (!shownEnabled) remarks << QStringLiteral("꺼짐");
    remarks_ = remarks.join(QStringLiteral(" · "));
    const QString title = entryTitle(entry, target);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    const double opacity = shownEnabled ? 1.0 : 0.55;
    auto* titleText = new TextBlock(title, themeOf(this).font(TextRole::bodyLarge), &AppPalette::textPrimary, this);
    titleText->setOpacity(opacity);
    texts->addWidget(titleText);
    if (!remarks_.isEmpty()) {
        auto* remarkText = new TextBlock(remarks_, themeOf(this).font(TextRole::bodySmall), &AppPalette::textSecondary, this);
        remarkText->setObjectName(QStringLiteral("shortcut-row-remarks"));
        remarkText->setOpacity(opacity);
        texts->addWidget(remarkText);
    }
    row->addLayout(texts, 1);
    QWidget* caps = keyCapRow(entry, this);
    // The text blocks take an opacity themselves, but the caps are many widgets, so one effect on
    // their row dims them together. Lit rows get no effect and are painted directly. The caps
    // widget owns the effect.
    if (!shownEnabled) {
        auto* fade = new QGraphicsOpacityEffect(caps);
        fade->setOpacity(opacity);
        caps->setGraphicsEffect(fade);
    }
    row->addWidget(caps, 0, Qt::AlignVCenter);
    // Dimming cannot be heard, so the spoken name carries the remarks too, in the form "title:
    // keys. remarks".
    setAccessibleName(title + QStringLiteral(": ") + spokenKeys(entry) + (remarks_.isEmpty() ? QString() : QStringLiteral(". ") + remarks_));
}

// ---- the list --------------------------------------------------------------------------------

ShortcutList::ShortcutList(Container& container, bool settingsForm, QWidget* parent)
    : QWidget(parent), container_(container), settingsForm_(settingsForm) {
    setObjectName(QStringLiteral("shortcut-list"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    // Bound last, since the list is filled only by rebuild, which needs column_ and settingsForm_
    // to be set.
    bindViewAll(this, [this] { rebuild(); }, on(container, shortcutSettingsProvider), on(container, platformKindProvider),
                on(container, sendKeyProvider), on(container, railMenuLayoutProvider));
}

// Empties the column, reads all sources afresh and lays the list out from top to bottom. Reused
// editing rows move from the old map to the new one; whatever stays in the old map at the end is
// removed.
void ShortcutList::rebuild() {
    Container& c = container_;
    // The editing rows live on across rebuilds, so a recording and its message survive them.
    std::map<QString, QPointer<ShortcutEditRow>> previous;
    // The swap leaves editRows_ empty, so it ends up with just the rows listed this time.
    previous.swap(editRows_);
    // The rows must leave the layout before it is cleared, or the clearing would reach them as
    // well. A pointer is null when its row has already been destroyed.
    for (const auto& [id, row] : previous)
        if (row) column_->removeWidget(row);
    clearLayoutWidgets(column_);
    // Both pointed to widgets of the last build. The read-only form makes neither, so its
    // accessors give null.
    switch_ = nullptr;
    resetAll_ = nullptr;
    const ShortcutSettings settings = c.read(shortcutSettingsProvider);
    const PlatformKind platform = c.read(platformKindProvider);
    const std::vector<RailMenuItem> railEntries = shortcutRailItems(c.read(railMenuLayoutProvider));
    std::vector<ShortcutEntry> entries = platformShortcuts(platform, settings, c.read(sendKeyProvider));
    // An entry without key labels has nothing to show. This must come before the loop below, which
    // keeps pointers into the vector that a removal would break.
    std::erase_if(entries, [](const ShortcutEntry& e) { return e.keyLabels.empty(); });
    const AppTheme& theme = themeOf(this);
    Container* container = &c;
    std::shared_ptr<const std::vector<ShortcutEntry>> allEntries;
    // Taken from the catalogue and not from entries, which has just lost the shortcuts without
    // labels. It is built once per rebuild and shared by the editing rows; the read-only form
    // leaves it null.
    if (settingsForm_)
        allEntries = std::make_shared<const std::vector<ShortcutEntry>>(applyCustomBindings(shortcutCatalog(false, ComposerSendKey::enter), settings));

    if (settingsForm_) {
        auto* title = new TextBlock(QStringLiteral("단축키 사용"), theme.font(TextRole::titleSmall), &AppPalette::textPrimary, this);
        auto* subtitle =
            new TextBlock(QStringLiteral("끄면 보내기 · 줄바꿈 · Esc 닫기만 동작해요"), theme.font(TextRole::bodySmall), &AppPalette::textSecondary, this);
        // The callback outlives this call, so it holds the settings by value and the container by
        // pointer.
        switch_ = new SwitchRow(
            QStringLiteral("shortcuts-enabled"), settings.enabled,
            [container, settings](bool on) { setShortcutsEnabled(*container, settings, on); }, title, subtitle, this);
        column_->addWidget(switch_);
        column_->addWidget(new ShortcutHint(c, false, this));
        column_->addSpacing(4);
    }

    // In the settings form the switch and hint already stand above, so even the first group gets
    // the 18 pixel gap; the read-only list starts flush at the top.
    bool first = !settingsForm_;
    for (ShortcutCategory category : {ShortcutCategory::basic, ShortcutCategory::navigate, ShortcutCategory::chat, ShortcutCategory::input}) {
        std::vector<const ShortcutEntry*> inCategory;
        for (const ShortcutEntry& e : entries)
            if (e.category == category) inCategory.push_back(&e);
        // Skipped before first is cleared, so an empty group leaves neither a header nor a gap.
        if (inCategory.empty()) continue;
        if (!first) column_->addSpacing(18);
        first = false;
        auto* header = new TextBlock(shortcutCategoryLabel(category), theme.font(KitText::captionStrong), &AppPalette::textTertiary, this);
        // Indexed by the category's integer value, so the enumerators must run from 0 to 3 in this
        // order. A new category needs a name here and a place in the loop above.
        static const char* const names[] = {"basic", "navigate", "chat", "input"};
        header->setObjectName(QStringLiteral("shortcut-group-") + QLatin1String(names[int(category)]));
        column_->addWidget(header);
        column_->addSpacing(6);
        for (const ShortcutEntry* e : inCategory) {
            const QString id = bindingId(*e);
            std::optional<QString> target;
            // The index counts from 0 and may point past a short menu: with three rail items, 2
            // takes the last label and 3 reads "없음".
            if (e->menuIndex)
                target = *e->menuIndex < int(railEntries.size()) ? railMenuItemLabel(railEntries[std::size_t(*e->menuIndex)])
                                                                  : QStringLiteral("없음");
            const bool blocked = isShortcutBlockedInBrowser(platform, settings, id);
            if (settingsForm_) {
                ShortcutEditInputs inputs{*e, settings, allEntries, target, blocked};
                QPointer<ShortcutEditRow> row;
                // A living row is given the new inputs and erased from previous, which keeps the
                // removal at the end from deleting it. The pointer is copied out first, because
                // the erase ends the iterator.
                if (auto it = previous.find(id); it != previous.end() && it->second) {
                    row = it->second;
                    previous.erase(it);
                    row->setInputs(std::move(inputs));
                } else {
                    row = new ShortcutEditRow(c, std::move(inputs), this);
                }
                // Added again in the current order, so a reused row also moves to its new place.
                column_->addWidget(row);
                editRows_[id] = row;
                continue;
            }
            // A fixed shortcut counts as on whatever the settings say.
            const bool shown = e->fixed || ShortcutSettings::isActionEnabled(settings, id);
            column_->addWidget(new ShortcutViewRow(*e, shown, target, blocked, this));
        }
    }

    if (settingsForm_) {
        column_->addSpacing(18);
        resetAll_ = new AppButton(ButtonKind::text, QStringLiteral("모두 기본값으로"), this);
        resetAll_->setObjectName(QStringLiteral("shortcuts-reset-all"));
        // Looks at single shortcuts switched off and at custom keys. The master switch being off
        // does not enable the button by itself.
        resetAll_->setEnabled(!settings.off.empty() || !settings.keys.empty());
        connect(resetAll_, &QAbstractButton::clicked, this, [container, settings] { resetAllShortcuts(*container, settings); });
        column_->addWidget(resetAll_, 0, Qt::AlignLeft);
    }
    // Rows whose shortcut is no longer listed.
    for (const auto& [id, row] : previous)
        if (row) {
            // Hidden at once because deleteLater waits for the event loop, and until then the row,
            // now outside the layout, would still be drawn at its old place. The delay also lets a
            // running handler of that row finish.
            row->hide();
            row->deleteLater();
        }
}

// Null for an unknown id, for a row that is gone and in the read-only list, whose map stays empty.
ShortcutEditRow* ShortcutList::editRow(const QString& id) const {
    auto it = editRows_.find(id);
    return it == editRows_.end() ? nullptr : it->second.data();
}

ShortcutSettingsSection::ShortcutSettingsSection(Container& container, QWidget* parent)
    : SettingsCard(QStringLiteral("단축키"), {}, parent) {
    setObjectName(QStringLiteral("settings-shortcuts-section"));
    auto* content = new QWidget;
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    line->addWidget(new GlyphMark(glyph::keyboard, 18, &AppPalette::accent, 36, content), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // The font comes from the card, as content has no parent yet at this point.
    texts->addWidget(new TextBlock(QStringLiteral("단축키 설정"), themeOf(this).font(TextRole::titleSmall), &AppPalette::textPrimary, content));
    hint_ = new ShortcutHint(container, true, content);
    texts->addWidget(hint_);
    line->addLayout(texts, 1);
    auto* chevron = new AnimatedLineIcon(lineIcon(glyph::chevronRight), content);
    chevron->setIconSize(16);
    chevron->setFixedSize(16, 16);
    chevron->setColorRole(&AppPalette::textTertiary);
    line->addWidget(chevron, 0, Qt::AlignVCenter);
    SelectableRow::Options o;
    o.child = content;
    o.key = QStringLiteral("settings-shortcuts");
    o.insets = QMargins(8, 8, 8, 8);
    // The tap handler is stored in the row's options, so it checks that the section still exists
    // before using it.
    QPointer<ShortcutSettingsSection> self = this;
    o.onTap = [self] {
        if (self) routerOf(self).go(QStringLiteral("/more/shortcuts"));
    };
    row_ = new SelectableRow(std::move(o), this);
    row_->setAccessibleName(QStringLiteral("단축키 설정"));
    addChild(row_);
}

}  // namespace kesto
