// Starts the real program twice and checks the single-instance rules.

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class HostProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.filePath(QStringLiteral("run")));
        env_.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral("config")));
        env_.insert(QStringLiteral("KESTO_CONFIG_DIR"), dir_.filePath(QStringLiteral("kesto")));
        env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env_.insert(QStringLiteral("KESTO_HOST_TRACE"), QStringLiteral("1"));
        QDir().mkpath(dir_.filePath(QStringLiteral("run")));
        QFile::setPermissions(dir_.filePath(QStringLiteral("run")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        bin_ = QStringLiteral(KESTO_V2_BIN);
        ASSERT_FALSE(bin_.isEmpty());
    }
    void TearDown() override {
        if (first_.state() != QProcess::NotRunning) {
            first_.kill();
            first_.waitForFinished(5000);
        }
    }
    bool startFirst() {
        first_.setProcessEnvironment(env_);
        first_.start(bin_, {});
        if (!first_.waitForStarted(5000)) return false;
        while (!output_.contains("host: ready")) {
            if (!first_.waitForReadyRead(10000)) return false;
            output_ += first_.readAllStandardOutput();
        }
        return true;
    }
    int runSecond(const QStringList& args) {
        QProcess second;
        second.setProcessEnvironment(env_);
        second.start(bin_, args);
        if (!second.waitForFinished(10000)) return -1;
        return second.exitCode();
    }
    bool firstSaysWithin(const QByteArray& text, int ms) {
        QElapsedTimer t;
        t.start();
        while (!output_.contains(text) && t.elapsed() < ms) {
            first_.waitForReadyRead(100);
            output_ += first_.readAllStandardOutput();
        }
        return output_.contains(text);
    }

    QTemporaryDir dir_;
    QProcessEnvironment env_;
    QString bin_;
    QProcess first_;
    QByteArray output_;
};

TEST_F(HostProgram, SecondInstanceExitsZeroAndBringsTheFirstForward) {
    ASSERT_TRUE(startFirst());
    EXPECT_EQ(runSecond({}), 0);
    EXPECT_TRUE(firstSaysWithin("host: activation requested", 5000));
    EXPECT_EQ(first_.state(), QProcess::Running);
}

TEST_F(HostProgram, SecondInstanceWithMinimizedLeavesTheFirstAlone) {
    ASSERT_TRUE(startFirst());
    EXPECT_EQ(runSecond({QStringLiteral("--start--minimized-x")}), 0);
    EXPECT_FALSE(firstSaysWithin("host: activation requested", 1000));
}

}  // namespace
