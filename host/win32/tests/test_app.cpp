// A small application library for the host's tests, loaded as "app.so" in place of the real
// one: its entry puts one plain widget in the engine's view, so the engine draws its frames.

#include <QLabel>

#include "engine/engine.h"

extern "C" __declspec(dllexport) int kesto_app_main(int argc, const char* const* argv) {
    auto* engine = kesto::engine::Engine::current();
    if (!engine) return 1;
    auto* root = new QLabel(QStringLiteral("host test application"));
    root->setObjectName(QStringLiteral("host-test-root"));
    engine->setRootWidget(root);
    return 0;
}
