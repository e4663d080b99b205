/*
 * Checks the text that logError hands to the log sink. Each test puts a Capture in the sink's
 * place, logs once and looks at the entry received: a first line "[context] error", then at most
 * twelve stack lines that are not blank, all in one string split by line breaks.
 */
#include <gtest/gtest.h>

#include "core/log.h"
#include "support/qt_printers.h"

using namespace kesto;

namespace {
struct Capture {
    QStringList lines;
    // Declared after lines, so the list exists before the sink that fills it is installed. The
    // destructor restores the old sink even when a failed ASSERT leaves the test early; otherwise
    // the sink would point into a dead object.
    LogSink old = setLogSink([this](const QString& l) { lines << l; });
    ~Capture() { setLogSink(old); }
};
}  // namespace

TEST(LogError, OneLineWithoutStack) {
    Capture cap;
    logError(QStringLiteral("트레이를 바꾸지 못했습니다"), QStringLiteral("no tray"));
    ASSERT_EQ(cap.lines.size(), 1);
    EXPECT_EQ(cap.lines[0], QStringLiteral("[트레이를 바꾸지 못했습니다] no tray"));
}

TEST(LogError, StackCutToTwelveNonBlankLines) {
    Capture cap;
    QStringList stack;
    for (int i = 1; i <= 30; ++i) {
        stack << QStringLiteral("  #%1 frame").arg(i);
        // A blank after every third frame: if blanks counted, the twelfth line would be the one
        // after frame 9, and frame 12 would be lost.
        if (i % 3 == 0) stack << QStringLiteral("   ");
    }
    logError(QStringLiteral("ctx"), QStringLiteral("err"), stack.join('\n'));
    ASSERT_EQ(cap.lines.size(), 1);
    const QStringList out = cap.lines[0].split('\n');
    ASSERT_EQ(out.size(), 13);
    EXPECT_EQ(out[0], QStringLiteral("[ctx] err"));
    EXPECT_EQ(out[1], QStringLiteral("  #1 frame"));  // kept lines are not trimmed
    EXPECT_EQ(out[12], QStringLiteral("  #12 frame"));
}

TEST(LogError, BlankLinesNeverCountTowardsTheTwelve) {
    struct Case {
        const char* name;
        QString stack;
        QStringList written;
    };
    QStringList twenty;
    for (int i = 1; i <= 20; ++i) twenty << QStringLiteral("#%1").arg(i);
    // A line holding only U+3000 is blank too, just like one of spaces or tabs.
    const std::vector<Case> cases = {
        {"leading blank lines", QStringLiteral("\n\n \n\t\n") + twenty.join('\n'), twenty.mid(0, 12)},
        {"spaces and tabs only", QStringLiteral(" \t \n\u3000\n\t\tat f()\n  \n"), {QStringLiteral("\t\tat f()")}},
        {"nothing but blanks", QStringLiteral("\n \n\t"), {}},
        {"leading spaces kept", QStringLiteral("   at g() \nat h()"), {QStringLiteral("   at g() "), QStringLiteral("at h()")}},
    };
    for (const Case& c : cases) {
        Capture cap;
        logError(QStringLiteral("ctx"), QStringLiteral("err"), c.stack);
        ASSERT_EQ(cap.lines.size(), 1) << c.name;
        const QStringList out = cap.lines[0].split('\n');
        EXPECT_EQ(out[0], QStringLiteral("[ctx] err")) << c.name;
        // When nothing is kept the entry has no line break at all: split gives one element, mid(1)
        // is empty and equals {}.
        EXPECT_EQ(out.mid(1), c.written) << c.name;
    }
}

TEST(LogError, FailingTextFormWritesNothingAndNeverThrows) {
    Capture cap;
    // The error's text comes from a function that throws inside logError; the whole entry is
    // dropped, context included.
    EXPECT_NO_THROW(logError(QStringLiteral("ctx"), std::function<QString()>([]() -> QString { throw std::runtime_error("x"); })));
    EXPECT_TRUE(cap.lines.isEmpty());
}
