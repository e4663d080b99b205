// Launches the program again and again and reports launch -> first painted frame, split into
// library load, plug-ins, fonts, container and first paint (medians; the first run only warms the
// caches and is not counted); the library load is split again into the process start, the display
// connection, the window with its engine and the application library itself. Needs a display and
// a session bus with an unlocked key store:
//   xvfb-run -a -s "-screen 0 1600x900x24" dbus-run-session -- sh -c \
//     'echo -n x | gnome-keyring-daemon --unlock --components=secrets >/dev/null; build/bin/startup_bench 10'
// A second argument names another build of the program to launch (to set two builds side by side).
// Each run gets fresh runtime and configuration folders (signed out: the login screen).
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using Marks = std::map<std::string, double>;  // mark -> ms after launch

long long nowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::optional<Marks> launchOnce(const QString& bin) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("run"));
    QFile::setPermissions(dir.filePath(QStringLiteral("run")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KESTO_STARTUP_TRACE"), QStringLiteral("1"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("KESTO_CONFIG_DIR"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setReadChannel(QProcess::StandardError);  // the marks come on standard error
    const long long t0 = nowUs();
    p.start(bin, {});
    if (!p.waitForStarted(5000)) return std::nullopt;
    Marks marks;
    QByteArray pending;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!marks.count("painted") && std::chrono::steady_clock::now() < deadline) {
        if (!p.waitForReadyRead(200) && p.state() != QProcess::Running) break;
        pending += p.readAllStandardError();
        int nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            const QList<QByteArray> parts = pending.left(nl).trimmed().split(' ');
            pending.remove(0, nl + 1);
            if (parts.size() == 3 && parts[0] == "startup:")
                marks.emplace(parts[1].toStdString(), (parts[2].toLongLong() - t0) / 1000.0);
        }
    }
    p.kill();
    p.waitForFinished(5000);
    if (!marks.count("painted")) {
        std::fprintf(stderr, "startup_bench: marks seen:");
        for (const auto& [name, ms] : marks) std::fprintf(stderr, " %s=%.0f", name.c_str(), ms);
        std::fprintf(stderr, "\n%s", (pending + p.readAllStandardError()).constData());
        return std::nullopt;
    }
    return marks;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = std::max(1, argc > 1 ? std::atoi(argv[1]) : 10);
    const QString bin = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(KESTO_V2_BIN);
    if (!launchOnce(bin)) {  // warms the disk cache and the font cache
        std::fprintf(stderr, "startup_bench: the program painted no frame (is there a display and a key store?)\n");
        return 1;
    }
    // Each stage ends at its mark; the previous mark starts it.
    const std::vector<std::pair<const char*, const char*>> stages = {
        {"library load", "library"}, {"plug-ins", "plugins"}, {"fonts", "fonts"},
        {"container", "container"}, {"first paint", "painted"}};
    // Within the library load.
    const std::vector<std::pair<const char*, const char*>> loadStages = {
        {"process", "main"}, {"display", "display"}, {"window", "loading"}, {"library", "library"}};
    std::map<std::string, std::vector<double>> spans, loadSpans;
    std::vector<double> total, shown;
    for (int i = 0; i < runs; ++i) {
        const std::optional<Marks> m = launchOnce(bin);
        if (!m) {
            std::fprintf(stderr, "startup_bench: run %d painted no frame\n", i + 1);
            return 1;
        }
        double from = 0;
        for (const auto& [label, mark] : stages) {
            const double at = m->count(mark) ? m->at(mark) : from;
            spans[label].push_back(at - from);
            from = at;
        }
        from = 0;
        for (const auto& [label, mark] : loadStages) {
            const double at = m->count(mark) ? m->at(mark) : from;
            loadSpans[label].push_back(at - from);
            from = at;
        }
        total.push_back(m->at("painted"));
        if (m->count("shown")) shown.push_back(m->at("shown"));
    }
    std::printf("launch -> first painted frame, median of %d warm runs\n", runs);
    for (const auto& [label, mark] : stages) {
        std::printf("  %-13s %7.1f ms   (to \"%s\")\n", label, median(spans[label]), mark);
        if (std::string(mark) == "library") {
            for (const auto& [part, partMark] : loadStages)
                std::printf("    %-11s %7.1f ms   (to \"%s\")\n", part, median(loadSpans[part]), partMark);
        }
    }
    std::printf("  %-13s %7.1f ms\n", "window shown", median(shown));
    std::printf("  %-13s %7.1f ms   (min %.1f, max %.1f)\n", "total", median(total), *std::min_element(total.begin(), total.end()),
                *std::max_element(total.begin(), total.end()));
    return 0;
}
