#pragma once

#include <QWidget>
#include <memory>

#include "engine/engine.h"
#include "engine/engine_export.h"

namespace kesto::engine {

// Made from the client area's size and the project: starts the engine and gives its view.
class KESTO_ENGINE_API ViewController {
public:
    ViewController(int width, int height, const Project& project, const QString& baseFolder);
    ~ViewController();

    Engine* engine() const { return engine_.get(); }
    QWidget* view() const { return view_; }
    void forceRedraw() { if (engine_) engine_->forceRedraw(); }
    std::optional<bool> handleTopLevelWindowMessage(QObject* target, QEvent* event);

private:
    std::unique_ptr<Engine> engine_;
    QWidget* view_ = nullptr;  // owned by the host window once attached
};

}  // namespace kesto::engine
