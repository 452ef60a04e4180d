#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <signal.h>

namespace {

// A course folder with a copy of the built program in it.
struct Course {
    Course() {
        exe = dir.path() + "/labdesk";
        QFile::copy(LABDESK_COURSE_DIR "/labdesk", exe);
        QFile map(dir.path() + "/Descript.map");
        if (map.open(QIODevice::WriteOnly))
            map.write("Lab=lab\r\n");
    }
    QTemporaryDir dir;
    QString exe;
};

QProcessEnvironment environmentWithout(std::initializer_list<const char*> names) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* n : names)
        env.remove(n);
    return env;
}

} // namespace

TEST(Process, WithoutADisplaySaysSoInOneLineAndFails) {
    Course course;
    QProcess p;
    p.setProcessEnvironment(environmentWithout({"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}));
    p.setWorkingDirectory("/");
    p.start(course.exe, {});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "no crash, no core dump";
    EXPECT_NE(p.exitCode(), 0);
    const QByteArray err = p.readAllStandardError();
    EXPECT_EQ(err.count('\n'), 1) << err.constData();
    EXPECT_TRUE(err.contains("display")) << err.constData();
}

TEST(Process, AnUnreachableDisplayIsReportedTheSameWay) {
    Course course;
    QProcess p;
    QProcessEnvironment env = environmentWithout({"WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
    env.insert("DISPLAY", ":4242");
    p.setProcessEnvironment(env);
    p.start(course.exe, {});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(p.exitCode(), 0);
    const QByteArray err = p.readAllStandardError();
    EXPECT_EQ(err.count('\n'), 1) << err.constData();
}

TEST(Process, WaylandAloneWithoutItsPlatformNamesThePackage) {
    if (QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                          "/platforms/libqwayland-generic.so"))
        GTEST_SKIP() << "Qt's Wayland platform is installed here";
    Course course;
    QProcess p;
    QProcessEnvironment env = environmentWithout({"DISPLAY", "QT_QPA_PLATFORM"});
    env.insert("WAYLAND_DISPLAY", "labdesk-test-no-such-display");
    p.setProcessEnvironment(env);
    p.start(course.exe, {});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(p.exitCode(), 0);
    const QByteArray err = p.readAllStandardError();
    EXPECT_EQ(err.count('\n'), 1) << err.constData();
    EXPECT_TRUE(err.contains("qt6-wayland")) << err.constData();
}

TEST(Process, ATerminationRequestEndsTheRunWithCodeZero) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        Course course;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.start(course.exe, {"--ignored-argument"});
        ASSERT_TRUE(p.waitForStarted(5000));
        ASSERT_FALSE(p.waitForFinished(800)) << "the program ended by itself";
        ::kill(pid_t(p.processId()), sig);
        ASSERT_TRUE(p.waitForFinished(10000)) << sig;
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << sig;
        EXPECT_EQ(p.exitCode(), 0) << sig;
    }
}
