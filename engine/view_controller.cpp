#include "engine/view_controller.h"

namespace kesto::engine {

ViewController::ViewController(int width, int height, const Project& project, const QString& baseFolder) {
    auto engine = std::make_unique<Engine>(project, baseFolder);
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("engine-view"));
    view->resize(width, height);
    engine->setView(view);
    if (!engine->run()) {
        qWarning("engine: %s", qPrintable(engine->loadError()));
        delete view;
        return;  // no engine, no view: the host gives up
    }
    engine_ = std::move(engine);
    view_ = view;
}

ViewController::~ViewController() {
    // The view lives in the host window; the engine goes first so no frame reaches a dead window.
    engine_.reset();
}

std::optional<bool> ViewController::handleTopLevelWindowMessage(QObject* target, QEvent* event) {
    return engine_ ? engine_->handleTopLevelMessage(target, event) : std::nullopt;
}

}  // namespace kesto::engine
