// The room information of a big group, offscreen in a 300 by 720 side panel:
//   open: the panel made for the room (its cards and the member list) and painted;
//   change: the room as the list has it after a rename, handed in and painted again;
//   popover: the participant list of the header (me first, then the owner) made and painted.
//   QT_QPA_PLATFORM=offscreen build/bin/room_info_bench [members]

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "chat/participants_panel.h"
#include "chat_bench_support.h"
#include "chat/room_info.h"
#include "core/preferences.h"
#include "link/chat_session.h"
#include "ui/motion.h"
#include "ui/ui_kit.h"

using namespace kesto;

namespace {

RoomWithMembers bigRoom(int count, const QString& name) {
    RoomWithMembers r;
    r.room.id = QStringLiteral("big");
    r.room.type = QStringLiteral("group");
    r.room.name = name;
    r.room.ownerId = QStringLiteral("u1");
    for (int i = 1; i <= count; ++i) {
        UserRow u;
        u.id = QStringLiteral("u%1").arg(i);
        u.name = QStringLiteral("사용자 %1").arg(i);
        u.departmentName = QStringLiteral("개발본부 %1팀").arg(i % 12);
        u.presence = i % 3 ? QStringLiteral("online") : QStringLiteral("offline");
        r.members.push_back(std::move(u));
    }
    return r;
}

void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Lays the widget out as the next turn would, then paints it whole.
void paintNow(QWidget* w) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    (void)w->grab();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installUiKit();
    setReducedMotionOverride(true);
    const int count = argc > 1 ? std::max(2, atoi(argv[1])) : 1000;
    QTemporaryDir dir;
    const RoomWithMembers room = bigRoom(count, QStringLiteral("전사 공지방"));
    std::unique_ptr<Container> signedIn =
        bench::signedInContainer(Preferences::load(dir.filePath(QStringLiteral("prefs.json"))), RoomList{room}, nullptr);
    Container& container = *signedIn;
    const std::shared_ptr<ChatSession> session = container.read(chatSessionProvider);
    const RoomWithMembers renamed = bigRoom(count, QStringLiteral("전사 공지방 (새 이름)"));

    QWidget window;
    window.resize(300, 720);
    window.show();
    auto make = [&] {
        RoomInfoPanel::Options o;
        o.room = room;
        o.session = session;
        auto* panel = new RoomInfoPanel(container, std::move(o), &window);
        panel->resize(window.size());
        panel->show();
        paintNow(panel);
        return panel;
    };
    delete make();  // fonts, glyphs and the backing store, out of the figures
    settle();

    std::vector<double> opens, changes, popovers;
    for (int k = 0; k < 7; ++k) {
        QElapsedTimer t;
        t.start();
        RoomInfoPanel* panel = make();
        opens.push_back(t.nsecsElapsed() / 1e6);
        settle();
        t.restart();
        panel->setRoom(k % 2 ? room : renamed);
        paintNow(panel);
        changes.push_back(t.nsecsElapsed() / 1e6);
        delete panel;
        settle();

        t.restart();
        auto* list = new ParticipantsPanel(&container, room, QStringLiteral("u1"), {}, [] {}, &window);
        list->resize(280, list->sizeHint().height());
        list->show();
        paintNow(list);
        popovers.push_back(t.nsecsElapsed() / 1e6);
        delete list;
        settle();
    }
    std::printf("members %d\n", count);
    std::printf("open and paint: median %.1f ms, max %.1f ms\n", median(opens), *std::max_element(opens.begin(), opens.end()));
    std::printf("room change and repaint: median %.1f ms, max %.1f ms\n", median(changes),
                *std::max_element(changes.begin(), changes.end()));
    std::printf("participants popover: median %.1f ms, max %.1f ms\n", median(popovers),
                *std::max_element(popovers.begin(), popovers.end()));
    return 0;
}
