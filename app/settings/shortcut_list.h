#pragma once

// The shortcut list (every shortcut by group with its keys; in the settings form with the master
// switch, the hint line and "모두 기본값으로"), its key caps, the hint line, and the application
// information the more pane shows.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <map>
#include <optional>

#include "core/platform_kind.h"
#include "core/state_container.h"
#include "settings/settings_frame.h"
#include "settings_model/shortcut_settings.h"

class QVBoxLayout;

namespace kesto {

class AppButton;
class SelectableRow;
class ShortcutEditRow;
class SwitchRow;
class TextBlock;

// One key label: bold 12 px, centred, in a filled and outlined box at least 24 wide.
class KeyCap : public QWidget {
    Q_OBJECT
public:
    explicit KeyCap(const QString& label, QWidget* parent = nullptr);
    QString label() const { return label_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
};

// The entry's key combinations as key caps: "/" between combinations, "+" between keys, in a row
// that wraps and is aligned to the end.
QWidget* keyCapRow(const ShortcutEntry& entry, QWidget* parent = nullptr);

// The hint line: where the list opens, or that shortcuts are off.
QString shortcutHintText(PlatformKind platform, const ShortcutSettings& settings, bool inTile);
class ShortcutHint : public QWidget {
    Q_OBJECT
public:
    ShortcutHint(Container& container, bool inTile, QWidget* parent = nullptr);
    QString text() const;

private:
    TextBlock* text_;
};

// A read-only row: title and remarks on the left, the key caps on the right; dimmed while off.
class ShortcutViewRow : public QWidget {
    Q_OBJECT
public:
    ShortcutViewRow(const ShortcutEntry& entry, bool shownEnabled, const std::optional<QString>& target, bool blockedInBrowser,
                    QWidget* parent = nullptr);
    bool shownEnabled() const { return shownEnabled_; }
    QString remarks() const { return remarks_; }

private:
    bool shownEnabled_;
    QString remarks_;
};

// The whole list ("shortcut-list"); rebuilt on every change of the settings, the platform, the
// send key and the rail arrangement.
class ShortcutList : public QWidget {
    Q_OBJECT
public:
    ShortcutList(Container& container, bool settingsForm, QWidget* parent = nullptr);
    SwitchRow* enabledSwitch() const { return switch_; }
    AppButton* resetAllButton() const { return resetAll_; }
    // The settings form's editing row of a shortcut.
    ShortcutEditRow* editRow(const QString& id) const;

private:
    void rebuild();
    Container& container_;
    bool settingsForm_;
    QVBoxLayout* column_;
    SwitchRow* switch_ = nullptr;
    AppButton* resetAll_ = nullptr;
    std::map<QString, QPointer<ShortcutEditRow>> editRows_;
};

// The settings card "단축키": one row ("settings-shortcuts") leading to the shortcuts screen.
class ShortcutSettingsSection : public SettingsCard {
    Q_OBJECT
public:
    explicit ShortcutSettingsSection(Container& container, QWidget* parent = nullptr);
    SelectableRow* row() const { return row_; }
    ShortcutHint* hint() const { return hint_; }

private:
    SelectableRow* row_;
    ShortcutHint* hint_;
};

}  // namespace kesto
