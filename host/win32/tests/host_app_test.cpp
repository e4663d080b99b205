// The host with the real application library (data\app.so beside this program) against the
// Linux dev server named by KESTO_DEV_SERVER_URL (scripts/test-windows starts one): the first
// screen is the sign-in card, the demo user signs in, and a room opens. With KESTO_SHOT_DIR
// set, the sign-in card and the room are saved there as PNGs.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <cstdlib>

#include <windows.h>
#include <wincred.h>

#include "app_window.h"
#include "engine/engine.h"
#include "test_support.h"

using namespace kesto;
using namespace kesto::host;
using namespace kesto::test;

namespace {

// The visible widget of that object name, if any.
QWidget* shown(const QString& name) {
    for (QWidget* w : QApplication::allWidgets()) {
        if (w->objectName() == name && w->isVisible()) return w;
    }
    return nullptr;
}

// The object names of the visible widgets that have one: what the screen showed instead.
std::string visibleNames() {
    QStringList names;
    for (QWidget* w : QApplication::allWidgets()) {
        if (w->isVisible() && !w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
            names << w->objectName();
    }
    names.sort();
    names.removeDuplicates();
    return names.join(QLatin1Char(' ')).toStdString();
}

QLineEdit* editorIn(const QString& name) {
    QWidget* field = shown(name);
    if (auto* edit = qobject_cast<QLineEdit*>(field)) return edit;
    return field ? field->findChild<QLineEdit*>() : nullptr;
}

// Signed out: the application's entries leave the user's credential vault (a session kept by an
// earlier run would skip the sign-in card).
void forgetStoredSession() {
    DWORD count = 0;
    PCREDENTIALW* found = nullptr;
    if (!CredEnumerateW(L"KESTO v2/*", 0, &count, &found)) return;
    for (DWORD i = 0; i < count; ++i) CredDeleteW(found[i]->TargetName, found[i]->Type, 0);
    CredFree(found);
}

class HostApplication : public ::testing::Test {
protected:
    void SetUp() override {
        forgetStoredSession();
        const char* server = std::getenv("KESTO_DEV_SERVER_URL");
        ASSERT_TRUE(server && *server) << "KESTO_DEV_SERVER_URL names the dev server (scripts/test-windows starts one)";
        // The application's settings, database and files in a folder of this run's own.
        config_ = makeTempFolder();
        // KESTO_SHOT_THEME ("light", "dark") picks the theme for the pictures.
        const char* theme = std::getenv("KESTO_SHOT_THEME");
        theme_ = theme && *theme ? theme : "";
        writeFile(config_ + L"\\preferences.json", std::string("{\"serverUrl\":\"") + server + "\"" +
                                                      (theme_.empty() ? "" : ",\"themeMode\":\"" + theme_ + "\"") + "}");
        ASSERT_EQ(_wputenv_s(L"KESTO_CONFIG_DIR", config_.c_str()), 0);
        ASSERT_EQ(_wputenv_s(L"APPDATA", config_.c_str()), 0);
    }
    void TearDown() override {
        window_.reset();
        removeFolder(config_);
    }

    void shot(const char* name) {
        const char* dir = std::getenv("KESTO_SHOT_DIR");
        if (!dir || !*dir) return;
        QWidget* view = window_->controller()->view()->widget();
        const QString file = QString::fromLatin1(name) + (theme_.empty() ? QString() : QLatin1Char('-') + QString::fromStdString(theme_));
        EXPECT_TRUE(view->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + file + QStringLiteral(".png")));
    }

    std::wstring config_;
    std::string theme_;
    std::unique_ptr<AppWindow> window_;
};

TEST_F(HostApplication, ShowsTheSignInCardSignsInAndOpensARoom) {
    window_ = std::make_unique<AppWindow>(toolkit::Project::fromDataFolder(L"data", {}));
    ASSERT_TRUE(window_->create(L"KESTO v2", {10, 10}, {1280, 720}));
    ASSERT_TRUE(pumpUntil([] { return shown(QStringLiteral("login-submit")) != nullptr; }, 60000)) << "shown: " << visibleNames();
    EXPECT_TRUE(IsWindowVisible(window_->handle()));
    EXPECT_GE(window_->controller()->engine()->framesDrawn(), 1);
    // The library brought its resources: the line icons' font and shapes (the logo's glyph).
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/icons/lucide.ttf")));
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/icons/lucide-shapes.txt")));
    pumpFor(500);
    shot("sign-in");

    QLineEdit* employeeNo = editorIn(QStringLiteral("login-employee-no"));
    QLineEdit* password = editorIn(QStringLiteral("login-password"));
    ASSERT_NE(employeeNo, nullptr);
    ASSERT_NE(password, nullptr);
    employeeNo->setText(QStringLiteral("1001"));
    password->setText(QStringLiteral("kesto1234!"));
    auto* submit = qobject_cast<QAbstractButton*>(shown(QStringLiteral("login-submit")));
    ASSERT_NE(submit, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return submit->isEnabled(); }));
    submit->click();

    // Signed in: the home page, then the chat's room list with the demo rooms.
    const bool signedIn = pumpUntil([] { return shown(QStringLiteral("nav-talk")) != nullptr; }, 60000);
    if (!signedIn) shot("not-signed-in");  // what the card said instead
    ASSERT_TRUE(signedIn) << "shown: " << visibleNames();
    QWidget* talk = shown(QStringLiteral("nav-talk"));
    QTest::mouseClick(talk, Qt::LeftButton, {}, talk->rect().center());
    QAbstractItemView* rooms = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        rooms = qobject_cast<QAbstractItemView*>(shown(QStringLiteral("talk-room-list")));
        return rooms && rooms->model() && rooms->model()->rowCount() > 0;
    }, 60000)) << "shown: " << visibleNames();

    const QRect row = rooms->visualRect(rooms->model()->index(0, 0));
    ASSERT_FALSE(row.isEmpty());
    QTest::mouseClick(rooms->viewport(), Qt::LeftButton, {}, row.center());
    ASSERT_TRUE(pumpUntil([] { return shown(QStringLiteral("room-header-title")) != nullptr; }, 30000)) << "shown: " << visibleNames();
    pumpFor(1000);
    shot("room");
}

}  // namespace
