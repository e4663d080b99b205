#pragma once

// The desktop's ways to open a downloaded file, show it in its folder or share it.

#include <QCoroTask>
#ifndef _WIN32
#include <QDBusConnection>
#endif
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "core/process_start.h"
#include "core/state_container.h"

class QWidget;

namespace kesto {

class FileOpener {
public:
    virtual ~FileOpener() = default;
    // Opens the file with the application the desktop associates with it; true when it did.
    virtual bool open(const QString& path) = 0;
    virtual bool canReveal() const = 0;
    // Shows the file selected in its folder; throws when nothing could be shown.
    virtual QCoro::Task<void> reveal(QString path) = 0;
    // The phone's share sheet; throws here.
    virtual QCoro::Task<void> share(QString path) = 0;
};

#ifdef _WIN32
// How the opener starts Explorer: startWindowsProcess (core/process_start.h), or a fake.
using ExplorerStarter = std::function<bool(const QString& program, const QStringList& arguments)>;

// Opens through the shell's open verb on the path (one argument, never a command interpreter);
// reveals by starting the Windows folder's Explorer with "/select," and the path.
class DesktopFileOpener : public FileOpener {
public:
    explicit DesktopFileOpener(ExplorerStarter start = [](const QString& p, const QStringList& a) { return startWindowsProcess(p, a); }) : start_(std::move(start)) {}
    bool open(const QString& path) override;
    bool canReveal() const override { return true; }
    QCoro::Task<void> reveal(QString path) override;
    QCoro::Task<void> share(QString path) override;

private:
    ExplorerStarter start_;
};
#else
// Opens through the desktop's URL handler with a file URL (never a URL made of text); reveals
// through the file manager's D-Bus interface (org.freedesktop.FileManager1.ShowItems) and
// falls back to opening the folder.
class DesktopFileOpener : public FileOpener {
public:
    explicit DesktopFileOpener(QDBusConnection bus = QDBusConnection::sessionBus()) : bus_(std::move(bus)) {}
    bool open(const QString& path) override;
    bool canReveal() const override { return true; }
    QCoro::Task<void> reveal(QString path) override;
    QCoro::Task<void> share(QString path) override;

private:
    QDBusConnection bus_;
};
#endif

extern const Provider<std::shared_ptr<FileOpener>> fileOpenerProvider;

// Reveals (or shares) the file; a failure is logged and, with a place for messages, shown there
// ("폴더를 열지 못했습니다" / "공유하지 못했습니다"); it never reaches the caller.
QCoro::Task<void> revealOrShare(std::shared_ptr<FileOpener> opener, QString path, QWidget* messages, bool reveal);

}  // namespace kesto
