#pragma once

#include <QObject>

#include "engine/plugin_registrar.h"
#include "screen_retriever/screen_retriever_export.h"
#include <QRect>
#include <QList>

namespace kesto::plugins {

// Screens, their geometry and scale.
class KESTO_SCREEN_RETRIEVER_API ScreenRetrieverPlugin : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kName = "screen_retriever";
    using QObject::QObject;
    struct Display { QRect geometry; QRect available; double scale; };
    QList<Display> displays() const;
};

KESTO_SCREEN_RETRIEVER_API void registerScreenRetrieverPlugin(kesto::engine::PluginRegistrar* registrar);

}  // namespace kesto::plugins
