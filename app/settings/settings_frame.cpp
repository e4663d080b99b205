/*
 * Lays out the settings pages from shared pieces and keeps them matched to the route, the palette
 * and the window's width. A tapped section row asks the router for a new path; the list pane gets
 * that path back as a property and marks the matching row. The start page and the section pages
 * watch the window's width to change their headings and margins. Rounded panels wait until they
 * are first shown to decide whether to draw a box of their own, and an overlay above the child
 * finishes their corners.
 */
#include "settings/settings_frame.h"

#include <QDynamicPropertyChangeEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

#include "chat/room_back.h"
#include "core/router.h"
#include "settings/my_info_card.h"
#include "ui/content_header.h"
#include "ui/page_forms.h"
#include "ui/paint_utils.h"
#include "ui/palette.h"
#include "ui/rows.h"
#include "ui/scaffolding.h"
#include "ui/text_block.h"
#include "ui/theme.h"
#include "ui/window_size_watch.h"

namespace kesto {

// Looked up by the callers at paint time, so the colour follows the place where the widget sits at
// that moment and the current palette.
QColor panelBackgroundDecoration(const QWidget* widget) {
    const AppPalette& pal = AppPalette::of(widget);
    return isInsideContentCard(widget) ? pal.surface : pal.background;
}

// ---- card, note, status row ------------------------------------------------------------------

SettingsChevron::SettingsChevron(QWidget* parent) : GlyphMark(glyph::chevronRight, 16, &AppPalette::textSecondary, 16, parent) {}

// The children may come without a parent: adding them to the layout makes them children of the
// card. Subclasses can pass none here and add theirs later through addChild, in display order.
SettingsCard::SettingsCard(const QString& title, std::vector<QWidget*> children, QWidget* parent) : QWidget(parent) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(20, 18, 20, 20);
    column_->setSpacing(12);
    title_ = new TextBlock(title, themeOf(this).font(TextRole::titleMedium, {}, 700), &AppPalette::textPrimary, this);
    title_->setAccessibleDescription(QStringLiteral("heading"));
    title_->setVisible(!title.isEmpty());  // a card around a section that titles itself
    column_->addWidget(title_);
    for (QWidget* child : children) addChild(child);
    repaintOnPaletteChange(this);
}

void SettingsCard::addChild(QWidget* child) { column_->addWidget(child); }

void SettingsCard::paintEvent(QPaintEvent*) {
    const AppPalette& pal = AppPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(pal.border, 1));
    p.setBrush(pal.surface);
    // A 1 pixel pen is centred on its path, so the path runs half a pixel inside the edge to fill
    // whole pixels: on a 100 wide card it goes from 0.5 to 99.5 and the line covers 0 to 1 and 99
    // to 100. The radius shrinks by the same half, 14 to 13.5, which keeps the outer edge at 14.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kSettingsPanelRadius - 0.5, kSettingsPanelRadius - 0.5);
}

SettingsNote::SettingsNote(const QString& text, bool warning, QWidget* parent) : QWidget(parent), warning_(warning) {
    auto* col = plainColumn(this);
    text_ = new TextBlock(text, themeOf(this).font(KitText::note), warning ? &AppPalette::warning : &AppPalette::textSecondary, this);
    col->addWidget(text_);
}

void SettingsNote::setText(const QString& text) { text_->setText(text); }
QString SettingsNote::text() const { return text_->text(); }

// The font stays as it is; only the colour and the answer of warning() change.
void SettingsNote::setWarning(bool warning) {
    warning_ = warning;
    text_->setColor(warning ? &AppPalette::warning : &AppPalette::textSecondary);
}

SettingsIconCircle::SettingsIconCircle(char32_t icon, QWidget* parent) : QWidget(parent), icon_(icon) {
    setFixedSize(36, 36);
    // Decoration only: clicks pass through to the widget under the circle.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    repaintOnPaletteChange(this);
}

void SettingsIconCircle::paintEvent(QPaintEvent*) {
    const AppPalette& pal = AppPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(pal.accentSoft);
    p.drawEllipse(QRectF(rect()));
    paintGlyph(p, QRectF(rect()), icon_, pal.accent, 18);
}

SettingsStatusRow::SettingsStatusRow(char32_t icon, const QString& title, const QString& description,
                                     const QString& statusLabel, StatusMarkTone tone, QWidget* parent)
    : QWidget(parent) {
    const AppTheme& theme = themeOf(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(12);
    row->addWidget(new SettingsIconCircle(icon, this), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_ = new TextBlock(title, theme.font(TextRole::titleSmall), &AppPalette::textPrimary, this);
    description_ = new TextBlock(description, theme.font(TextRole::bodySmall), &AppPalette::textSecondary, this);
    // Hidden while empty, so the title stands alone in the middle of the row rather than above a
    // blank line.
    description_->setVisible(!description.isEmpty());
    texts->addWidget(title_);
    texts->addWidget(description_);
    row->addLayout(texts, 1);
    status_ = new StatusChip(statusLabel, tone, this);
    row->addWidget(status_, 0, Qt::AlignVCenter);
}

void SettingsStatusRow::setDescription(const QString& description) {
    description_->setText(description);
    description_->setVisible(!description.isEmpty());
}

// With the same label the chip stays and only takes the tone. Another label gets a new chip in the
// old one's place, so a StatusChip pointer kept from before such a call is dangling afterwards.
void SettingsStatusRow::setStatus(const QString& label, StatusMarkTone tone) {
    if (label == status_->label()) {
        status_->setTone(tone);
        return;
    }
    auto* chip = new StatusChip(label, tone, this);
    // The layout hands back the old chip's item, which is ours to delete.
    delete layout()->replaceWidget(status_, chip);
    // replaceWidget takes the old chip out of the layout but does not delete it; without this it
    // would stay on the row as a stray child.
    delete status_;
    status_ = chip;
}

QString SettingsStatusRow::statusLabel() const { return status_->label(); }
StatusMarkTone SettingsStatusRow::statusTone() const { return status_->tone(); }

// ---- panel -----------------------------------------------------------------------------------

// Paints what lies outside the rounded box in the colour behind the panel, over the child: a
// widget mask is not anti-aliased.
class SettingsPanel::Corners : public QWidget {
public:
    explicit Corners(SettingsPanel* panel) : QWidget(panel), panel_(panel) {
        // The overlay spans the whole panel, so without this it would catch the clicks meant for
        // the child's rows.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The box comes in the panel's coordinates and is moved into the overlay's own. With the
        // overlay at 0, 0, as resizeEvent sets it, the shift is zero.
        const QRectF box = panel_->box().translated(-pos());
        QPainterPath outside;
        outside.addRect(QRectF(rect()));
        QPainterPath inside;
        inside.addRoundedRect(box, kSettingsPanelRadius, kSettingsPanelRadius);
        p.fillPath(outside.subtracted(inside), panelBackgroundDecoration(panel_));
        // The border is drawn here and not in the panel's paintEvent because a parent paints
        // before its children, and the child would cover the line.
        if (panel_->ownBox_) {
            p.setPen(QPen(AppPalette::of(panel_).border, 1));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), kSettingsPanelRadius - 0.5, kSettingsPanelRadius - 0.5);
        }
    }

private:
    SettingsPanel* panel_;
};

// The child must not be null: box() reads its geometry. The overlay is made after the child is
// added, so it starts out above it.
SettingsPanel::SettingsPanel(QWidget* child, QWidget* parent) : QWidget(parent), child_(child) {
    setObjectName(QStringLiteral("settings-panel"));
    plainColumn(this)->addWidget(child_);
    corners_ = new Corners(this);
    repaintOnPaletteChange(this);
}

// The box is wherever the layout has put the child, so the margins that decide() sets move the box
// inwards too.
QRectF SettingsPanel::box() const { return QRectF(child_->geometry()); }

void SettingsPanel::showEvent(QShowEvent* event) {
    // Runs before the base handler, on the first show, when the panel sits in its place in the
    // widget tree; in the constructor its surroundings may not be there yet.
    decide();
    QWidget::showEvent(event);
}

void SettingsPanel::decide() {
    // The decision is made once. A panel moved to another parent after its first show keeps its
    // form and its margins.
    if (decided_) return;
    decided_ = true;
    ownBox_ = !isInsideContentCard(this);
    if (ownBox_) {
        // Room for the shadows around the box.
        const int reach = int(std::ceil(shadowReach(AppPalette::of(this).shadowCard)));
        // The reach is rounded up to whole pixels and the top gets half of it by integer division:
        // 12.4 becomes 13 at the sides and the bottom, and 6 at the top.
        layout()->setContentsMargins(reach, reach / 2, reach, reach);
    }
    update();
}

void SettingsPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The overlay is not in the layout, so its size has to follow the panel by hand; raising it
    // keeps it above the child.
    corners_->setGeometry(rect());
    corners_->raise();
}

void SettingsPanel::paintEvent(QPaintEvent*) {
    // Inside a content card the panel paints nothing itself and what lies behind it serves as the
    // surface.
    if (!ownBox_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppPalette& pal = AppPalette::of(this);
    paintBoxShadows(p, box(), kSettingsPanelRadius, pal.shadowCard);
    p.setPen(Qt::NoPen);
    p.setBrush(pal.surface);
    p.drawRoundedRect(box(), kSettingsPanelRadius, kSettingsPanelRadius);
}

// ---- section list ----------------------------------------------------------------------------

SettingsSectionList::SettingsSectionList(std::optional<SettingsSection> selected, bool compact, QWidget* parent)
    : QWidget(parent), selected_(selected) {
    setObjectName(QStringLiteral("settings-sections"));
    auto* rows = new QWidget;
    auto* col = plainColumn(rows);
    // The compact form leaves out the padding because the panel around it should end right at the
    // first and last row.
    col->setContentsMargins(0, compact ? 0 : 4, 0, compact ? 0 : 12);
    for (SettingsSection s : settingsSections()) {
        const QString name = settingsSectionName(s);
        // The router is looked up at the tap and not here, since rows has no parent yet. The name
        // is copied into the callback: "profile" leads to "/settings/profile".
        auto tap = [rows, name] { routerOf(rows).go(QStringLiteral("/settings/") + name); };
        // Comparing the optional with a section is false when it is empty, so without a selection
        // no row is marked.
        auto* row = new MenuRow(QStringLiteral("settings-") + name, settingsSectionIcon(s), settingsSectionLabel(s),
                                selected == s, compact, tap, QStringLiteral("settings-icon-") + name, rows);
        // rows_ has the order of settingsSections(); setSelected and row() rely on the index being
        // the same in both.
        rows_.push_back(row);
        col->addWidget(row);
    }
    if (compact) plainColumn(this)->addWidget(new SettingsPanel(rows, this));
    else plainColumn(this)->addWidget(rows);
}

// Every row is written, which also unmarks the previous one. An empty value, as for a location
// without a section, unmarks them all.
void SettingsSectionList::setSelected(std::optional<SettingsSection> selected) {
    selected_ = selected;
    for (std::size_t i = 0; i < rows_.size(); ++i) rows_[i]->setMenuSelected(selected == settingsSections()[i]);
}

// Null when the section has no row, so callers have to check.
MenuRow* SettingsSectionList::row(SettingsSection section) const {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (settingsSections()[i] == section) return rows_[i];
    return nullptr;
}

// ---- list pane -------------------------------------------------------------------------------

SettingsPane::SettingsPane(Container& container, const QString& location, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("settings-pane"));
    auto* col = plainColumn(this);
    col->setSpacing(0);
    col->addWidget(new PaneHeader(QStringLiteral("설정"), {}, this));
    auto* body = new QWidget;
    auto* inner = plainColumn(body);
    inner->addWidget(new SettingsProfileTile(container, body));
    list_ = new SettingsSectionList(settingsSectionOfLocation(location), false, body);
    inner->addWidget(list_);
    // Takes up the spare height, so the tile and the rows stay together at the top.
    inner->addStretch(1);
    col->addWidget(makeClearScrollArea(body, this), 1);
    repaintOnPaletteChange(this);
}

void SettingsPane::setLocation(const QString& location) { list_->setSelected(settingsSectionOfLocation(location)); }

// Qt sends this event when setProperty is used with a name the class has not declared. Declaring
// "location" with Q_PROPERTY would end these events and the selection would no longer follow the
// route. The event carries only the name, so the value is read back from the property.
bool SettingsPane::event(QEvent* event) {
    // The frame hands its list pane the new location as the "location" property.
    if (event->type() == QEvent::DynamicPropertyChange &&
        static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "location")
        setLocation(property("location").toString());
    // The event still goes on to the base class, which handles all the other types.
    return QWidget::event(event);
}

void SettingsPane::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), AppPalette::of(this).surface); }

// ---- start page ------------------------------------------------------------------------------

SettingsHome::SettingsHome(Container& container, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("settings-home"));
    auto* content = new QWidget;
    // Together with the stretches on both sides of the row this centres the content. In a body
    // 1000 wide, the side margins leave 968; the content stops at 720 and the remaining 248 are
    // split into 124 on each side.
    content->setMaximumWidth(kSettingsHomeMaxWidth);
    auto* col = plainColumn(content);
    col->setSpacing(16);
    title_ = new TextBlock(QStringLiteral("설정"), themeOf(this).font(TextRole::headlineSmall), &AppPalette::textPrimary, content);
    title_->setObjectName(QStringLiteral("settings-home-title"));
    title_->setAccessibleDescription(QStringLiteral("heading"));
    col->addWidget(title_);
    col->addWidget(new SettingsProfileTile(container, content));
    // Nothing is selected here, as the start page itself belongs to no section.
    list_ = new SettingsSectionList(std::nullopt, true, content);
    col->addWidget(list_);
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(16, 20, 16, 24);
    row->addStretch(0);
    row->addWidget(content, 1, Qt::AlignTop);
    row->addStretch(0);
    plainColumn(this)->addWidget(makeClearScrollArea(body, this), 1);
    watch_ = new WindowSizeWatch(this, [this](QSize size) { title_->setVisible(!(size.isValid() && isPhoneWidth(size.width()))); });
    const QSize now = watch_->windowSize();
    // Sets the first state; the watch handles later sizes by the same rule. An invalid size counts
    // as not phone width, so the title shows.
    title_->setVisible(!(now.isValid() && isPhoneWidth(now.width())));
    repaintOnPaletteChange(this);
}

void SettingsHome::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), panelBackgroundDecoration(this)); }

// ---- page frame ------------------------------------------------------------------------------

SettingsPage::SettingsPage(const QString& title, std::vector<QWidget*> cards, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("settings-page"));
    auto* col = plainColumn(this);
    col->setSpacing(0);

    bar_ = new QWidget(this);
    bar_->setObjectName(QStringLiteral("settings-app-bar"));
    auto* bar = new QHBoxLayout(bar_);
    bar->setContentsMargins(4, 4, 16, 4);
    bar->setSpacing(4);
    bar->addWidget(new BackButton([](QWidget* b) { goBackFromRoom(b); }, bar_));
    auto* barTitle = new TextBlock(title, themeOf(this).font(KitText::sheetTitle), &AppPalette::textPrimary, bar_);
    barTitle->setObjectName(QStringLiteral("settings-app-bar-title"));
    // The title shares the bar with the back button, so a long one stays on one line and does not
    // make the bar higher.
    barTitle->setMaximumLines(1);
    bar->addWidget(barTitle, 1);
    col->addWidget(bar_);

    header_ = new ContentHeader({title, nullptr, {}, {}, {}}, this);
    col->addWidget(header_);

    column_ = new QWidget;
    column_->setObjectName(QStringLiteral("settings-page-column"));
    auto* cardsCol = plainColumn(column_);
    cardsCol->setSpacing(16);
    // The cards may be created without a parent; the layout hands them to the column, which then
    // owns them and keeps them in the order given.
    for (QWidget* card : cards) cardsCol->addWidget(card);
    auto* body = new QWidget;
    body_ = plainColumn(body);
    // The width limit sits inside the scroll area, so the area itself still spans the page and
    // only the column of cards is held to 560.
    body_->addWidget(new MaxWidthBox(column_, kSettingsPageMaxWidth, body));
    body_->addStretch(1);
    col->addWidget(makeClearScrollArea(body, this), 1);

    watch_ = new WindowSizeWatch(this, [this](QSize size) { setPhone(size.isValid() && isPhoneWidth(size.width())); });
    phone_ = true;
    const QSize now = watch_->windowSize();
    setPhone(now.isValid() && isPhoneWidth(now.width()));
    repaintOnPaletteChange(this);
}

// A call with the form already held in phone_ does nothing, so resizing within one form causes no
// layout work.
void SettingsPage::setPhone(bool phone) {
    if (phone == phone_) return;
    phone_ = phone;
    bar_->setVisible(phone);
    header_->setVisible(!phone);
    // The margins count against the width left for the cards: a body 375 wide in the phone form
    // leaves 343. In the other form the column reaches its full 560 from a body of 624 on.
    body_->setContentsMargins(phone ? QMargins(16, 12, 16, 24) : QMargins(32, 24, 32, 32));
}

void SettingsPage::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), panelBackgroundDecoration(this)); }

// The card is made without a parent and becomes part of the page through the base constructor.
MyInfoPage::MyInfoPage(Container& container, QWidget* parent)
    : SettingsPage(QStringLiteral("내 정보"), {new MyInfoCard(container)}, parent) {
    // Replaces the name "settings-page" given by the base constructor, so a lookup or style rule
    // by that name does not find this page.
    setObjectName(QStringLiteral("settings-page-profile"));
}

}  // namespace kesto
