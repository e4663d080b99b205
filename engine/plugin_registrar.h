#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "engine/engine_export.h"

namespace kesto::engine {

class Engine;

// One per plug-in name: a plug-in registers its service object through it.
class KESTO_ENGINE_API PluginRegistrar {
public:
    PluginRegistrar(Engine& engine, QString name) : engine_(engine), name_(std::move(name)) {}

    const QString& pluginName() const { return name_; }
    Engine& engine() const { return engine_; }
    // The registrar owns nothing: the engine parents the service to itself.
    void registerService(QObject* service);

private:
    Engine& engine_;
    QString name_;
};

}  // namespace kesto::engine
