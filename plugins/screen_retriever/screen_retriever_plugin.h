#pragma once

#include <QObject>

#include "engine/plugin_registrar.h"
#include <QRect>
#include <QList>

namespace kesto::plugins {

// Screens, their geometry and scale.
class ScreenRetrieverPlugin : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kName = "screen_retriever";
    using QObject::QObject;
    struct Display { QRect geometry; QRect available; double scale; };
    QList<Display> displays() const;
};

void registerScreenRetrieverPlugin(kesto::engine::PluginRegistrar* registrar);

}  // namespace kesto::plugins
