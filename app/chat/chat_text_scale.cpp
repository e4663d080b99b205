#include "chat/chat_text_scale.h"

#include <QEvent>
#include <QVBoxLayout>

#include "settings_model/appearance_settings.h"

namespace kesto {

AppTheme scaledTextTheme(const AppTheme& ambient, double factor) {
    AppTheme t = ambient;
    for (TextStyle& s : t.textStyles) s.size *= factor;
    for (TextStyle& s : t.kitTextStyles) s.size *= factor;
    return t;
}

ChatTextScale::ChatTextScale(Container& container, QWidget* child, QWidget* parent) : ThemeScope(parent) {
    setObjectName(QStringLiteral("chat-text-scale"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child) layout->addWidget(child);
    bindView(this, container, chatTextSizeProvider, [this](const TextScale& scale) {
        const double next = textScaleFactor(scale);
        if (next == factor_) return;
        factor_ = next;
        refresh();
    });
    // The theme around it changes with the brightness: the scaled copy follows.
    bindTheme(this, [this] {
        if (factor_ != 1.0) scaled_ = scaledTextTheme(themeOf(parentWidget()), factor_);
    });
}

const AppTheme* ChatTextScale::scopeTheme() const { return factor_ == 1.0 ? nullptr : &scaled_; }

void ChatTextScale::refresh() {
    if (factor_ != 1.0) scaled_ = scaledTextTheme(themeOf(parentWidget()), factor_);
    // Everything below sizes its text from the theme: let it measure again.
    for (QWidget* w : findChildren<QWidget*>()) {
        w->updateGeometry();
        w->update();
    }
    if (onScaleChanged) onScaleChanged();
}

bool ChatTextScale::event(QEvent* event) {
    // Moved under another theme scope: scale what is in force there.
    if (event->type() == QEvent::ParentChange && factor_ != 1.0) scaled_ = scaledTextTheme(themeOf(parentWidget()), factor_);
    return ThemeScope::event(event);
}

}  // namespace kesto
