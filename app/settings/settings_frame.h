#pragma once

// The frame of the settings: the section list and its two homes (the frame's list pane and the
// start page), the page frame every section page uses, and the shared pieces of the settings
// cards (card, note line, status row, rounded panel, page background).

#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "core/state_container.h"
#include "settings/settings_pages.h"
#include "ui/marks.h"

class QScrollArea;
class QVBoxLayout;

namespace kesto {

class ContentHeader;
class MenuRow;
class TextBlock;
class WindowSizeWatch;

// The settings panels' one corner radius.
inline constexpr double kSettingsPanelRadius = 14;
// The widest a section page's column gets.
inline constexpr int kSettingsPageMaxWidth = 560;
// The widest the start page's content gets.
inline constexpr int kSettingsHomeMaxWidth = 720;

// The background of the settings pages: the surface inside the frame's content card, else the
// page background.
QColor panelBackgroundDecoration(const QWidget* widget);

// The settings' small trailing icon: a chevron at 16 in the muted text colour.
class SettingsChevron : public GlyphMark {
    Q_OBJECT
public:
    explicit SettingsChevron(QWidget* parent = nullptr);
};

// A card of the settings pages: the theme's card (surface, border, the panels' radius) with its
// title in the title style at 700, then its children. Cards stand 16 apart in a page.
class SettingsCard : public QWidget {
    Q_OBJECT
public:
    SettingsCard(const QString& title, std::vector<QWidget*> children = {}, QWidget* parent = nullptr);
    void addChild(QWidget* child);
    TextBlock* titleBlock() const { return title_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* column_;
    TextBlock* title_;
};

// One line of text, in the warning colour when asked, else the note colour.
class SettingsNote : public QWidget {
    Q_OBJECT
public:
    SettingsNote(const QString& text, bool warning = false, QWidget* parent = nullptr);
    void setText(const QString& text);
    void setWarning(bool warning);
    QString text() const;
    bool warning() const { return warning_; }
    TextBlock* textBlock() const { return text_; }

private:
    TextBlock* text_;
    bool warning_;
};

// A glyph at 18 in the accent colour on a 36 by 36 circle of the accent's soft colour.
class SettingsIconCircle : public QWidget {
    Q_OBJECT
public:
    SettingsIconCircle(char32_t icon, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char32_t icon_;
};

// An icon (18, accent) in a 36 by 36 soft accent circle, the title (14 / 700) with the
// description below it (12, muted; left out while empty), and a status mark at the end.
class SettingsStatusRow : public QWidget {
    Q_OBJECT
public:
    SettingsStatusRow(char32_t icon, const QString& title, const QString& description, const QString& statusLabel,
                      StatusMarkTone tone, QWidget* parent = nullptr);
    void setDescription(const QString& description);
    void setStatus(const QString& label, StatusMarkTone tone);
    QString statusLabel() const;
    StatusMarkTone statusTone() const;
    TextBlock* titleBlock() const { return title_; }
    TextBlock* descriptionBlock() const { return description_; }

private:
    TextBlock* title_;
    TextBlock* description_;
    StatusChip* status_;
};

// Its child clipped to the panels' rounded corners; outside the frame's content card also in a
// box of its own (surface, border, the card shadows). Decided when first shown.
class SettingsPanel : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPanel(QWidget* child, QWidget* parent = nullptr);
    bool drawsOwnBox() const { return ownBox_; }
    QWidget* child() const { return child_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Corners;
    void decide();
    QRectF box() const;
    QWidget* child_;
    Corners* corners_;
    bool decided_ = false;
    bool ownBox_ = true;
};

// One navigation row per section, in order ("settings-" + name, its icon "settings-icon-" +
// name); a tap goes to "/settings/<name>". Compact: the rows' compact form inside a panel.
class SettingsSectionList : public QWidget {
    Q_OBJECT
public:
    SettingsSectionList(std::optional<SettingsSection> selected, bool compact, QWidget* parent = nullptr);
    void setSelected(std::optional<SettingsSection> selected);
    std::optional<SettingsSection> selected() const { return selected_; }
    MenuRow* row(SettingsSection section) const;

private:
    std::optional<SettingsSection> selected_;
    std::vector<MenuRow*> rows_;
};

// The settings section's list pane ("settings-pane"): the header "설정", the profile tile and the
// section list with the location's section; it follows the "location" property the frame sets.
class SettingsPane : public QWidget {
    Q_OBJECT
public:
    SettingsPane(Container& container, const QString& location, QWidget* parent = nullptr);
    void setLocation(const QString& location);
    SettingsSectionList* sections() const { return list_; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    SettingsSectionList* list_;
};

// The start page that lists the sections on its own ("settings-home"): the title "설정" (not at
// phone width), the profile tile and the compact section list, at most 720 wide at the top centre.
class SettingsHome : public QWidget {
    Q_OBJECT
public:
    explicit SettingsHome(Container& container, QWidget* parent = nullptr);
    TextBlock* title() const { return title_; }
    SettingsSectionList* sections() const { return list_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TextBlock* title_;
    SettingsSectionList* list_;
    WindowSizeWatch* watch_;
};

// The frame of every section page ("settings-page"): at phone width an app bar with the back
// button and the title over the cards; otherwise a header with the title over the cards in one
// column at most 560 wide. The cards scroll, on the settings background.
class SettingsPage : public QWidget {
    Q_OBJECT
public:
    SettingsPage(const QString& title, std::vector<QWidget*> cards, QWidget* parent = nullptr);
    bool showsAppBar() const { return phone_; }
    QWidget* appBar() const { return bar_; }
    ContentHeader* header() const { return header_; }
    QWidget* column() const { return column_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setPhone(bool phone);
    QWidget* bar_;
    ContentHeader* header_;
    QWidget* column_;
    QVBoxLayout* body_;
    WindowSizeWatch* watch_;
    bool phone_ = false;
};

// The page of "/settings/profile": "내 정보" with the one card MyInfoCard.
class MyInfoPage : public SettingsPage {
    Q_OBJECT
public:
    explicit MyInfoPage(Container& container, QWidget* parent = nullptr);
};

}  // namespace kesto
