#pragma once

// One shortcut of the editable list: what it does, its keys in a box that records a new
// combination, "기본값" and the switch, and the reason a recorded combination was refused.

#include <QAbstractButton>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "core/platform_kind.h"
#include "core/state_container.h"
#include "settings_model/shortcut_settings.h"

class QBoxLayout;
class QHBoxLayout;
class QVBoxLayout;

namespace kesto {

class AppButton;
class TextBlock;
class ToggleSwitch;
class WrapLayout;

// What the list gives a row; given again on every rebuild of the list.
struct ShortcutEditInputs {
    ShortcutEntry entry;  // custom binding already applied
    ShortcutSettings settings;
    // Every catalogue entry with the custom bindings applied, for finding conflicts.
    std::shared_ptr<const std::vector<ShortcutEntry>> allEntries;
    std::optional<QString> target;
    bool blockedInBrowser = false;
};

// Why a combination cannot be the entry's binding, in the order the rules are tried: the key
// rules, the browser's keys (web only), then any other entry using it (switched off or not).
std::optional<QString> capturedComboProblem(PlatformKind platform, const QString& id, const std::vector<ShortcutEntry>& allEntries,
                                            const KeyCombo& combo);

// The key box: the key caps, or the prompt while recording.
class ShortcutKeyBox : public QAbstractButton {
    Q_OBJECT
public:
    explicit ShortcutKeyBox(QWidget* parent = nullptr);
    void showKeys(const ShortcutEntry& entry, bool capturing);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* content_;
    bool capturing_ = false;
};

class ShortcutEditRow : public QWidget {
    Q_OBJECT
public:
    ShortcutEditRow(Container& container, ShortcutEditInputs inputs, QWidget* parent = nullptr);
    ~ShortcutEditRow() override;
    // A rebuild of the list: the recording and its message stay.
    void setInputs(ShortcutEditInputs inputs);

    QString id() const { return id_; }
    bool capturing() const { return capturing_; }
    std::optional<QString> error() const { return error_; }
    // Stores the combination, or gives why it was refused.
    std::optional<QString> applyCapturedCombo(const KeyCombo& combo);

    void toggleCapture();
    ShortcutKeyBox* keyBox() const { return keyBox_; }
    QWidget* captureFocus() const { return captureFocus_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class ShortcutCaptureArea;
    void startCapture();
    void stopCapture(bool refocus, std::optional<QString> error);
    // true: the event was the capture's.
    bool captureEvent(QEvent* event);
    void refresh();
    void placeControls(bool oneLine);

    Container& container_;
    ShortcutEditInputs inputs_;
    QString id_;
    bool capturing_ = false;
    std::optional<QString> error_;
    bool oneLine_ = true;
    bool placed_ = false;

    QWidget* line_;
    QHBoxLayout* lineLayout_;
    QVBoxLayout* column_;
    TextBlock* title_;
    TextBlock* remark_;
    QWidget* controls_;
    WrapLayout* controlsLayout_;
    QWidget* fixedKeys_ = nullptr;
    QWidget* captureFocus_ = nullptr;
    ShortcutKeyBox* keyBox_ = nullptr;
    AppButton* reset_ = nullptr;
    ToggleSwitch* switch_ = nullptr;
    TextBlock* errorText_;
};

}  // namespace kesto
