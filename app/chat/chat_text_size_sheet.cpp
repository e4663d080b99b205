#include "chat/chat_text_size_sheet.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/bind.h"
#include "settings_model/appearance_settings.h"
#include "ui/filter_chips.h"
#include "ui/text_block.h"
#include "ui/theme.h"

namespace kesto {

ChatTextSizeSheet::ChatTextSizeSheet(Container& container, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("chat-text-size-body"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 16, 0, 16);
    col->setSpacing(12);
    auto* title = new TextBlock(QStringLiteral("대화 글자 크기"), themeOf(this).font(TextRole::titleLarge), &AppPalette::textPrimary, this);
    title->setObjectName(QStringLiteral("chat-text-size-sheet"));
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(16, 0, 16, 0);
    titleRow->addWidget(title);
    col->addLayout(titleRow);
    FilterChipBar::Options o;
    for (TextScale scale : textScales())
        o.items.push_back({QStringLiteral("text-size-") + textScaleName(scale), textScaleLabel(scale), textScaleName(scale)});
    o.selected = textScaleName(container.read(chatTextSizeProvider));
    Container* c = &container;
    o.onSelect = [c](const QString& value) {
        for (TextScale scale : textScales())
            if (textScaleName(scale) == value) c->read(chatTextSizeProvider.notifier()).set(scale);
    };
    chips_ = new FilterChipBar(std::move(o), this);
    col->addWidget(chips_);
    bindView(this, container, chatTextSizeProvider, [this](const TextScale& scale) { chips_->setSelected(textScaleName(scale)); });
}

}  // namespace kesto
