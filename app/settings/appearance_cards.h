#pragma once

// The settings cards of the appearance and chat choices: the chat pane colour, the theme, the
// arrival motion (inside the notification card), the send key, keeping undo messages and the
// screen shape; and the system section's body. Each control shows its holder's value and writes
// through the holder at once.

#include <QAbstractButton>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "core/state_container.h"
#include "settings/settings_frame.h"
#include "settings_model/appearance_settings.h"

namespace kesto {

class SegmentedSwitch;
class SettingsNote;
class SwitchRow;
class TextBlock;

// ---- the texts ---------------------------------------------------------------------------------

// "기본", "흰색" ("검정" in a dark theme), "안개", "모래".
QString chatPaneTileLabel(ChatPaneColor color, Brightness theme);
// The theme note's lines; empty when it has none.
QString themeNoteText(AppThemeMode mode, Brightness platform, bool web);
// The system segment's label for the width the control has.
QString themeSystemSegmentLabel(double availableWidth);
inline constexpr double kThemeSystemLabelWidth = 330;

// ---- pieces ------------------------------------------------------------------------------------

// A radio row: the mark, the title (700 when selected) and the subtitle; a tap selects it.
class SettingsRadioRow : public QAbstractButton {
    Q_OBJECT
public:
    SettingsRadioRow(const QString& key, const QString& title, const QString& subtitle, QWidget* parent = nullptr);
    void setSelected(bool selected);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    TextBlock* title_;
    TextBlock* subtitle_;
    bool hovered_ = false;
};

// A group of radio rows over one value: rows of (value name, key, title, subtitle).
class SettingsRadioGroup : public QWidget {
    Q_OBJECT
public:
    struct Choice {
        QString value;
        QString key;
        QString title;
        QString subtitle;
    };
    SettingsRadioGroup(std::vector<Choice> choices, std::function<void(const QString&)> onChoose, QWidget* parent = nullptr);
    void setSelected(const QString& value);
    const QString& selected() const { return selected_; }
    SettingsRadioRow* row(const QString& value) const;

private:
    std::vector<Choice> choices_;
    std::vector<SettingsRadioRow*> rows_;
    QString selected_;
};

// One tile of the chat background card: the swatch in the colour's box, then its label.
class ChatBackgroundTile : public QAbstractButton {
    Q_OBJECT
public:
    ChatBackgroundTile(Container& container, ChatPaneColor color, QWidget* parent = nullptr);
    ChatPaneColor color() const { return color_; }
    void setLabel(const QString& label);
    QString label() const { return label_; }
    QSize sizeHint() const override { return {96, 120 + 8 + 18}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Container* container_;
    ChatPaneColor color_;
    QString label_;
};

// ---- the cards ---------------------------------------------------------------------------------

class ChatBackgroundCard : public SettingsCard {
    Q_OBJECT
public:
    explicit ChatBackgroundCard(Container& container, QWidget* parent = nullptr);
    ChatBackgroundTile* tile(ChatPaneColor color) const;

private:
    std::vector<ChatBackgroundTile*> tiles_;
};

class ThemeCard : public SettingsCard {
    Q_OBJECT
public:
    explicit ThemeCard(Container& container, QWidget* parent = nullptr);
    SegmentedSwitch* segments() const { return segments_; }
    SettingsNote* note() const { return note_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildSegments();
    Container& container_;
    QWidget* segmentsBox_;
    SegmentedSwitch* segments_ = nullptr;
    QString systemLabel_;
    SettingsNote* note_;
};

// Not a card: the notification card holds it.
class ArrivalMotionChoice : public QWidget {
    Q_OBJECT
public:
    explicit ArrivalMotionChoice(Container& container, QWidget* parent = nullptr);
    SettingsRadioGroup* group() const { return group_; }

private:
    SettingsRadioGroup* group_;
};

class SendKeyCard : public SettingsCard {
    Q_OBJECT
public:
    explicit SendKeyCard(Container& container, QWidget* parent = nullptr);
    SettingsRadioGroup* group() const { return group_; }

private:
    SettingsRadioGroup* group_;
};

class AccessibilityCard : public SettingsCard {
    Q_OBJECT
public:
    explicit AccessibilityCard(Container& container, QWidget* parent = nullptr);
    SwitchRow* keepSnacks() const { return switch_; }

private:
    SwitchRow* switch_;
};

class ScreenShapeCard : public SettingsCard {
    Q_OBJECT
public:
    explicit ScreenShapeCard(Container& container, QWidget* parent = nullptr);
    SegmentedSwitch* segments() const { return segments_; }

private:
    SegmentedSwitch* segments_;
};

// The system section, and the more pane's about page: the general and connection cards, then the
// shortcuts entry on the Windows and web builds.
class SystemSectionBody : public QWidget {
    Q_OBJECT
public:
    explicit SystemSectionBody(Container& container, QWidget* parent = nullptr);
};

}  // namespace kesto
