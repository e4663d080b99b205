#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <memory>

namespace kesto::host {

// One running instance per user session: a lock file holds the claim, a local socket
// carries "bring your window forward" from later starts.
class SingleInstanceGuard : public QObject {
    Q_OBJECT
public:
    enum class Result { acquired, alreadyRunning, unavailable };

    explicit SingleInstanceGuard(const QString& name, QObject* parent = nullptr);
    Result acquire();
    // From a second instance: asks the first to show its window.
    bool notifyFirstInstance();

signals:
    void activationRequested();

private:
    QString base_;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<QLocalServer> server_;
};

}  // namespace kesto::host
