// The notices page's list side and content side with its search closed and open, light and
// dark, wide and narrow.
//   kesto-notice-shot <out-dir>
// Run under a real X server with a window manager (xvfb-run, openbox) for whole-screen shots.
#include <QApplication>
#include <QDir>
#include <QLineEdit>

#include "connections/sample_data_flags.h"
#include "notices/notice_views.h"
#include "support/screenshot.h"
#include "ui/filter_chips.h"
#include "ui/motion.h"
#include "ui/rows.h"
#include "ui/theme.h"

using namespace kesto;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ThemeController::instance().install();
    setReducedMotionOverride(true);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/notice-shots");
    QDir().mkpath(out);
    for (const bool sample : {false, true}) {
        Container c({sampleDataFlagsProvider.overrideWith([sample](Ref&) -> QCoro::Task<SampleDataFlags> {
            co_return SampleDataFlags{sample, false};
        })});
        for (const Brightness b : {Brightness::light, Brightness::dark}) {
            ThemeController::instance().setBrightness(b, false);
            const QString t = b == Brightness::light ? QStringLiteral("light") : QStringLiteral("dark");
            const QString s = sample ? QStringLiteral("-sample") : QString();
            auto* page = new NoticeSectionPage(c);
            page->setAttribute(Qt::WA_DeleteOnClose);
            page->resize(1280, 720);
            page->showMaximized();
            test::wait(400);
            test::shoot(*page, out + QStringLiteral("/notices-max%1-closed-%2.png").arg(s, t));
            page->toggleSearch();
            test::wait(200);
            page->list()->header()->searchField()->editor()->setText(QStringLiteral("휴가"));
            test::wait(200);
            test::shoot(*page, out + QStringLiteral("/notices-max%1-open-%2.png").arg(s, t));
            page->showNormal();
            page->resize(420, 700);
            test::wait(400);
            test::shoot(*page, out + QStringLiteral("/notices-small%1-open-%2.png").arg(s, t));
            page->toggleSearch();
            test::wait(200);
            test::shoot(*page, out + QStringLiteral("/notices-small%1-closed-again-%2.png").arg(s, t));
            page->close();
            test::wait(100);
        }
    }
    return 0;
}
