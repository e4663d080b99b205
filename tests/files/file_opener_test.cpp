/*
 * Checks what DesktopFileOpener asks of the desktop, without starting a real application or file
 * manager. A recorder takes over file URLs inside the process, and a private D-Bus daemon carries
 * calls to a fake file manager. Revealing is tried with that service on the bus and again after it
 * has gone, when the opener has to fall back to opening the folder through the recorder.
 */
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDesktopServices>
#include <QDir>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include "files/file_opener.h"
#include "support/coro_test.h"
#include "support/fake_portal.h"

using namespace kesto;
using namespace kesto::test;

namespace {

// org.freedesktop.FileManager1 that records what it was asked to show.
class FakeFileManager : public QDBusVirtualObject {
public:
    explicit FakeFileManager(QDBusConnection bus) : bus_(std::move(bus)) {}
    ~FakeFileManager() override {
        bus_.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
        bus_.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    }
    bool start() {
        // The object goes up before the name, so a caller that sees the name finds something to
        // answer it.
        return bus_.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), this) &&
               bus_.registerService(QStringLiteral("org.freedesktop.FileManager1"));
    }
    QString introspect(const QString&) const override {
        return QStringLiteral("<interface name=\"org.freedesktop.FileManager1\"><method name=\"ShowItems\">"
                              "<arg type=\"as\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/></method></interface>");
    }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != QLatin1String("ShowItems")) return false;
        shown << message.arguments().value(0).toStringList();
        // The reply lets a caller waiting on ShowItems go on; without it the call would end in a
        // timeout.
        connection.send(message.createReply());
        return true;
    }
    QStringList shown;

private:
    QDBusConnection bus_;
};

// Takes the desktop's file URLs instead of an application.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // The handler is process-wide and finds take() by name through the meta-object, so the slot's
    // name must match the string. The destructor unsets it so that no URL is sent to a dead
    // object.
    UrlRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "take"); }
    ~UrlRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> opened;

public slots:
    void take(const QUrl& url) { opened << url; }
};

TEST(DesktopFileOpener, OpensAFileUrlMadeFromThePathAlone) {
    UrlRecorder recorder;
    DesktopFileOpener opener;
    // Read as a URL, "%20" would turn into a blank and "#" or "?" would end the path; getting the
    // same text back shows that it was encoded as a path.
    const QString odd = QStringLiteral("/tmp/a & b %20 ^c;#?.pdf");
    EXPECT_TRUE(opener.open(odd));
    ASSERT_EQ(recorder.opened.size(), 1);
    EXPECT_EQ(recorder.opened[0].toLocalFile(), odd);
    EXPECT_TRUE(opener.canReveal());
    EXPECT_THROW(await(opener.share(odd)), std::exception);
}

TEST(DesktopFileOpener, RevealsThroughTheFileManagerElseOpensTheFolder) {
    PrivateBus bus;
    ASSERT_TRUE(bus.isUp()) << "dbus-daemon did not start";
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("보고서 (1).pdf"));
    UrlRecorder recorder;
    {
        // The end of this block destroys the manager and releases its bus name, so the second
        // opener below finds nobody to ask.
        FakeFileManager manager(bus.connect());
        ASSERT_TRUE(manager.start());
        DesktopFileOpener opener(bus.connect());
        await(opener.reveal(path));
        EXPECT_EQ(manager.shown, QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)});
        EXPECT_TRUE(recorder.opened.isEmpty());
    }
    DesktopFileOpener alone(bus.connect());
    await(alone.reveal(path));
    ASSERT_EQ(recorder.opened.size(), 1);
    EXPECT_EQ(recorder.opened[0].toLocalFile(), dir.path());
}

}  // namespace

#include "file_opener_test.moc"
