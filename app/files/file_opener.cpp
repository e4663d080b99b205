/*
 * Opens a saved file and shows it in its folder on systems other than Windows; sharing, the
 * provider and revealOrShare are built on every system. Revealing asks the file manager over
 * D-Bus, suspends until the reply, and falls back to opening the folder. Failures to reveal or
 * share travel as exceptions up to revealOrShare, which turns them into a log entry and a message.
 */
#include "files/file_opener.h"

#ifndef _WIN32   // the Windows form: file_opener_win.cpp
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#endif
#include <QDesktopServices>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include "core/log.h"
#include "session/server_address.h"
#include "ui/toast.h"

namespace kesto {

#ifndef _WIN32
bool DesktopFileOpener::open(const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

QCoro::Task<void> DesktopFileOpener::reveal(QString path) {
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                                       QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    // An unanswered call ends as an error after 5000 ms, so the fallback still gets its turn.
    QDBusPendingCall pending = bus_.asyncCall(call, 5000);
    struct Done {
        bool done = false;
        bool ok = false;
        Wakeup wake;
    };
    // Owned by both this coroutine and the reply handler, so a reply that comes after the
    // coroutine is gone still writes to live memory.
    auto done = std::make_shared<Done>();
    auto* watcher = new QDBusPendingCallWatcher(pending);
    std::function<void(QDBusPendingCallWatcher*)> finished = [done](QDBusPendingCallWatcher* w) {
        done->ok = !w->isError();
        done->done = true;
        done->wake.fire();
        // The watcher has no parent, so it must delete itself; deferred, because it is still
        // emitting the signal.
        w->deleteLater();
    };
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, finished);
    while (!done->done) co_await done->wake.wait();
    if (done->ok) co_return;
    // No file manager on the bus: the folder itself.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath())))
        throw std::runtime_error("no file manager could show the folder");
}
#endif

QCoro::Task<void> DesktopFileOpener::share(QString) {
    // The co_return below makes this a coroutine, so the error comes out when the task is awaited.
    throw UnsupportedOperationError(QStringLiteral("공유는 휴대폰에서만 할 수 있습니다"));
    co_return;
}

const Provider<std::shared_ptr<FileOpener>> fileOpenerProvider{
    "fileOpenerProvider", [](Ref&) -> std::shared_ptr<FileOpener> { return std::make_shared<DesktopFileOpener>(); }};

QCoro::Task<void> revealOrShare(std::shared_ptr<FileOpener> opener, QString path, QWidget* messages, bool reveal) {
    // The widget may be destroyed while the task is suspended; the failure is then only logged.
    QPointer<QWidget> place = messages;
    try {
        if (reveal) co_await opener->reveal(path);
        else co_await opener->share(path);
    } catch (...) {
        logError(reveal ? QStringLiteral("폴더에서 보기 실패") : QStringLiteral("공유 실패"), std::current_exception());
        if (place) showSnackMessage(place, reveal ? QStringLiteral("폴더를 열지 못했습니다") : QStringLiteral("공유하지 못했습니다"), std::nullopt);
    }
}

}  // namespace kesto
