#include "screen_retriever/screen_retriever_plugin.h"
#include "engine/engine.h"
#include <QGuiApplication>
#include <QScreen>

namespace kesto::plugins {

void registerScreenRetrieverPlugin(kesto::engine::PluginRegistrar* registrar) {
    registrar->registerService(new ScreenRetrieverPlugin(&registrar->engine()));
}

QList<ScreenRetrieverPlugin::Display> ScreenRetrieverPlugin::displays() const {
    QList<Display> out;
    for (QScreen* s : QGuiApplication::screens())
        out.push_back({s->geometry(), s->availableGeometry(), s->devicePixelRatio()});
    return out;
}

}  // namespace kesto::plugins
