#pragma once

// A test run again in a child on the real Windows platform (the suite itself runs offscreen, where
// windows have no native handle): the child runs only the disabled test `WindowsPlatformChild.<name>`.

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace kesto::test {

struct ChildRun {
    int exitCode = -1;
    QString output;
};

// This program again on the Windows platform, running the one child test `name`.
inline ChildRun runOnWindowsPlatform(const QString& name, const QStringList& environment = {}) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("windows"));
    for (const QString& e : environment) env.insert(e.section(QLatin1Char('='), 0, 0), e.section(QLatin1Char('='), 1));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("-platform"), QStringLiteral("windows"), QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=WindowsPlatformChild.") + name});
    ChildRun run;
    // Three runs fit in one test case's two minutes even on a loaded machine.
    if (!child.waitForStarted(30000)) return run;
    if (!child.waitForFinished(35000)) child.kill();
    child.waitForFinished(10000);
    run.output = QString::fromLocal8Bit(child.readAll());
    if (child.exitStatus() == QProcess::NormalExit) run.exitCode = child.exitCode();
    return run;
}

inline bool onWindowsPlatform() { return QGuiApplication::platformName() == QLatin1String("windows"); }

}  // namespace kesto::test
