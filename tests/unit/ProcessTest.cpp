#include "JpegFixtures.h"
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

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

QProcessEnvironment EnvironmentWithout(std::initializer_list<const char*> names) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* n : names)
        env.remove(n);
    return env;
}

// Runs the program where it cannot start: it must end on its own, without a crash, with a
// non-zero code and one line on standard error, which lands in err.
void RunFailingStart(const QProcessEnvironment& env, QByteArray* err) {
    Course course;
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory("/");
    p.start(course.exe, {});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "no crash, no core dump";
    EXPECT_NE(p.exitCode(), 0);
    *err = p.readAllStandardError();
    EXPECT_EQ(err->count('\n'), 1) << err->constData();
}

} // namespace

TEST(Process, WithoutADisplaySaysSoInOneLineAndFails) {
    QByteArray err;
    ASSERT_NO_FATAL_FAILURE(RunFailingStart(
        EnvironmentWithout({"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}), &err));
    EXPECT_TRUE(err.contains("display")) << err.constData();
}

TEST(Process, AnUnreachableDisplayIsReportedTheSameWay) {
    QProcessEnvironment env = EnvironmentWithout({"WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
    env.insert("DISPLAY", ":4242");
    QByteArray err;
    ASSERT_NO_FATAL_FAILURE(RunFailingStart(env, &err));
}

TEST(Process, WaylandAloneWithoutItsPlatformNamesThePackage) {
    if (QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                          "/platforms/libqwayland-generic.so"))
        GTEST_SKIP() << "Qt's Wayland platform is installed here";
    QProcessEnvironment env = EnvironmentWithout({"DISPLAY", "QT_QPA_PLATFORM"});
    env.insert("WAYLAND_DISPLAY", "labdesk-test-no-such-display");
    QByteArray err;
    ASSERT_NO_FATAL_FAILURE(RunFailingStart(env, &err));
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

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LABDESK_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define LABDESK_ADDRESS_SANITIZER 1
#endif

// Short of memory anywhere in its run, the program says in one line that it cannot start,
// or shows what it could not load in a failure box and runs on; it never dies of it. The
// course's picture needs some 600 MB to decode (64 megapixels, progressive, colour).
TEST(Process, UnderAMemoryLimitItRefusesToStartOrRunsOnButNeverCrashes) {
#ifdef LABDESK_ADDRESS_SANITIZER
    GTEST_SKIP() << "the address sanitizer reserves more address space than any limit allows";
#endif
    for (const rlim_t mib : {rlim_t(128), rlim_t(300), rlim_t(400), rlim_t(600), rlim_t(1000)}) {
        SCOPED_TRACE(std::to_string(mib) + " MiB");
        Course course;
        QFile picture(course.dir.path() + "/Resource.dat");
        ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
        picture.write(AssembleFlatJpeg({8000, 8000, 3, FixtureCoding::Progressive}));
        picture.close();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.setChildProcessModifier([mib] {
            const rlimit limit{mib << 20, mib << 20};
            ::setrlimit(RLIMIT_AS, &limit);
        });
        p.start(course.exe, {});
        ASSERT_TRUE(p.waitForStarted(5000));
        if (!p.waitForFinished(1500)) {
            ::kill(pid_t(p.processId()), SIGTERM);
            ASSERT_TRUE(p.waitForFinished(10000));
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "no crash";
            EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
            continue;
        }
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "no crash";
        const QByteArray err = p.readAllStandardError();
        EXPECT_EQ(p.exitCode(), 1) << err.constData();
        EXPECT_TRUE(err.contains("cannot start")) << err.constData();
    }
}
