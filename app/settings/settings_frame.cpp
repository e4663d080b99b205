#include "settings/settings_frame.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/palette.h"
#include "ui/text_block.h"
#include "ui/theme.h"

namespace kesto {

namespace {
QFont fontAt(double size, int weight) { return appThemeFor(Brightness::light).font(size, weight); }
}  // namespace

SettingsCard::SettingsCard(const QString& title, std::vector<QWidget*> children, QWidget* parent) : QWidget(parent) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(20, 18, 20, 18);
    column_->setSpacing(12);
    title_ = new TextBlock(title, fontAt(16, 700), &AppPalette::textPrimary, this);
    column_->addWidget(title_);
    for (QWidget* child : children) addChild(child);
}

void SettingsCard::addChild(QWidget* child) { column_->addWidget(child); }

void SettingsCard::paintEvent(QPaintEvent*) {
    const AppPalette& pal = AppPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(pal.border, 1));
    p.setBrush(pal.surface);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

SettingsNote::SettingsNote(const QString& text, bool warning, QWidget* parent) : QWidget(parent), warning_(warning) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    text_ = new TextBlock(text, fontAt(12.5, 400), warning ? &AppPalette::warning : &AppPalette::textTertiary, this);
    col->addWidget(text_);
}

void SettingsNote::setText(const QString& text) { text_->setText(text); }
QString SettingsNote::text() const { return text_->text(); }

void SettingsNote::setWarning(bool warning) {
    warning_ = warning;
    text_->setColor(warning ? &AppPalette::warning : &AppPalette::textTertiary);
}

SettingsStatusRow::SettingsStatusRow(char32_t icon, const QString& title, const QString& description,
                                     const QString& statusLabel, StatusMarkTone tone, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(12);
    row->addWidget(new GlyphMark(icon, 18, &AppPalette::accent, 36, this), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_ = new TextBlock(title, fontAt(14, 700), &AppPalette::textPrimary, this);
    description_ = new TextBlock(description, fontAt(12, 400), &AppPalette::textSecondary, this);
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

void SettingsStatusRow::setStatus(const QString& label, StatusMarkTone tone) {
    if (label == status_->label()) {
        status_->setTone(tone);
        return;
    }
    auto* chip = new StatusChip(label, tone, this);
    // The layout hands back the old chip's item, which is ours to delete.
    delete layout()->replaceWidget(status_, chip);
    delete status_;
    status_ = chip;
}

QString SettingsStatusRow::statusLabel() const { return status_->label(); }
StatusMarkTone SettingsStatusRow::statusTone() const { return status_->tone(); }

}  // namespace kesto
