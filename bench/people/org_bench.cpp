// The organisation tree of 5,000 people in 300 departments, offscreen at a 300 by 720 pane:
//   first paint: the tree view made with every department expanded, its rows built and painted;
//   a collapse: one department's row tapped, the rows built again and the list repainted;
//   a keystroke: the search over the whole tree's keys (built once) for each prefix of a query.
//   QT_QPA_PLATFORM=offscreen build/bin/org_bench [people] [departments]

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "core/state_container.h"
#include "people/org_tree.h"
#include "people/screens/org_tree_view.h"
#include "ui/ui_kit.h"

using namespace kesto;

namespace {

OrgTree makeTree(int people, int departments) {
    // 20 roots, each with its share of departments under it; people spread over every unit.
    const int roots = 20;
    OrgTree tree;
    std::vector<OrgUnit*> units;
    for (int r = 0; r < roots; ++r) tree.push_back({QStringLiteral("d%1").arg(r), QStringLiteral("본부 %1").arg(r), {}, {}});
    for (int d = roots; d < departments; ++d) {
        OrgUnit& parent = tree[std::size_t(d % roots)];
        parent.children.push_back({QStringLiteral("d%1").arg(d), QStringLiteral("팀 %1").arg(d), {}, {}});
    }
    for (OrgUnit& r : tree) {
        units.push_back(&r);
        for (OrgUnit& c : r.children) units.push_back(&c);
    }
    const QStringList family{"김", "이", "박", "최", "정", "강", "조", "윤"};
    for (int i = 0; i < people; ++i) {
        Person p;
        p.id = QStringLiteral("u%1").arg(i);
        p.employeeNo = QString::number(10000 + i);
        p.name = family[i % family.size()] + QStringLiteral("사원%1").arg(i);
        p.position = i % 9 == 0 ? QStringLiteral("팀장") : QStringLiteral("선임");
        p.presence = i % 3 == 0 ? QStringLiteral("online") : QStringLiteral("offline");
        OrgUnit* u = units[std::size_t(i) % units.size()];
        p.departmentName = u->name;
        u->members.push_back(p);
    }
    return tree;
}

double ms(qint64 ns) { return double(ns) / 1e6; }

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    installUiKit();
    const int people = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int departments = argc > 2 ? std::atoi(argv[2]) : 300;
    const OrgTree tree = makeTree(people, departments);
    Container container;

    QElapsedTimer t;
    t.start();
    OrgTreeView::Options o;
    o.key = QStringLiteral("tree-all");
    auto* view = new OrgTreeView(container, tree, o);
    view->resize(300, 720);
    view->show();
    QApplication::processEvents();
    view->repaint();
    const qint64 firstPaint = t.nsecsElapsed();
    std::printf("expanded tree, first paint (%d people, %d departments, %d rows): %.1f ms\n", people, departments,
                view->rowModel()->rowCount(), ms(firstPaint));

    qint64 worst = 0, total = 0;
    const int collapses = 20;
    for (int i = 0; i < collapses; ++i) {
        const QString key = QStringLiteral("tree-dept-d%1").arg(i);
        t.restart();
        view->activate(key);
        view->repaint();
        const qint64 one = t.nsecsElapsed();
        worst = std::max(worst, one);
        total += one;
    }
    std::printf("a collapse: %.2f ms average, %.2f ms worst of %d\n", ms(total / collapses), ms(worst), collapses);

    // The page builds the search keys once per tree, then searches them on every keystroke.
    t.restart();
    const OrgSearchIndex index(tree);
    std::printf("search keys of the tree: %.2f ms\n", ms(t.nsecsElapsed()));
    const QString query = QStringLiteral("김사원12");
    worst = 0;
    total = 0;
    for (int n = 1; n <= query.size(); ++n) {
        t.restart();
        const std::vector<Person> found = index.search(query.left(n));
        const qint64 one = t.nsecsElapsed();
        worst = std::max(worst, one);
        total += one;
        std::printf("  \"%s\": %zu people, %.2f ms\n", qPrintable(query.left(n)), found.size(), ms(one));
    }
    std::printf("searchOrgMembers a keystroke: %.2f ms average, %.2f ms worst\n", ms(total / query.size()), ms(worst));
    delete view;
    return 0;
}
