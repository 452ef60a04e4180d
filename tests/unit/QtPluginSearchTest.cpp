// Qt searches the executable's own folder for plug-ins and a qt.conf. Our executables stand
// in a course folder that comes from elsewhere; a folder that plants them must not get
// any of them read. Each run is traced with strace: the trace is what the process opened.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <signal.h>

namespace {

const char* const kPluginFolders[] = {
    "platforms",    "platformthemes", "platforminputcontexts", "styles",
    "imageformats", "iconengines",    "accessiblebridge",      "xcbglintegrations"};

// A course folder with copies of both executables, a qt.conf and a qt6.conf that would
// send Qt's plug-in search into the folder itself, and a "plug-in" in each of Qt's folders.
struct PlantedCourse {
    PlantedCourse() {
        const QString path = dir.path();
        QFile::copy(LABDESK_COURSE_DIR "/labdesk", path + "/labdesk");
        QFile::copy(LABDESK_CHECK_EXE, path + "/labdesk-check");
        Write("Descript.map", "Lab=lab\r\n");
        Write("lab.thr", "plain text\r\n");
        const QByteArray conf = "[Paths]\nPrefix=" + QFile::encodeName(path) +
                                "\nPlugins=" + QFile::encodeName(path) + "\n";
        Write("qt.conf", conf);
        Write("qt6.conf", conf);
        for (const char* folder : kPluginFolders) {
            QDir(path).mkdir(folder);
            Write(QString(folder) + "/libplanted.so", "not a library");
        }
    }
    void Write(const QString& name, const QByteArray& bytes) {
        QFile f(dir.path() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir dir;
};

// The pid of strace's one child: the traced program.
qint64 TracedChild(qint64 stracePid) {
    QFile children(QString("/proc/%1/task/%1/children").arg(stracePid));
    if (!children.open(QIODevice::ReadOnly))
        return 0;
    return children.readAll().trimmed().split(' ').value(0).toLongLong();
}

// The window program runs until it is asked to end; the checker ends by itself.
enum class Ending { Terminated, ByItself };

struct Executable {
    const char* name;
    Ending ending;
};

class QtPluginSearch : public testing::TestWithParam<Executable> {};

TEST_P(QtPluginSearch, NothingOfTheCourseFolderIsReadAsQtCodeOrConfiguration) {
    const QString strace = QStandardPaths::findExecutable("strace");
    if (strace.isEmpty())
        GTEST_SKIP() << "strace is not installed (scripts/setup-debian.sh installs it)";
    PlantedCourse course;
    const QString folder = course.dir.path();
    const QString trace = folder + "/../" + QDir(folder).dirName() + ".trace";
    const Executable& run = GetParam();

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // A sanitized build's leak check cannot run under ptrace and would fail the exit.
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":detect_leaks=0");
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    p.start(strace, {"-f", "-qq", "-e", "trace=%file", "-o", trace, "--", folder + "/" + run.name});
    ASSERT_TRUE(p.waitForStarted(5000));
    if (run.ending == Ending::Terminated) {
        // Up and past Qt's start once the catalogue is read; then some more for what Qt
        // loads once the windows are shown.
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 10000) {
            QFile t(trace);
            if (t.open(QIODevice::ReadOnly) && t.readAll().contains("Descript.map"))
                break;
            QThread::msleep(50);
        }
        QThread::msleep(500);
        const qint64 child = TracedChild(p.processId());
        ASSERT_GT(child, 0);
        ::kill(pid_t(child), SIGTERM);
    }
    ASSERT_TRUE(p.waitForFinished(15000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    if (run.ending == Ending::Terminated) {
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    }

    QFile t(trace);
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    const QByteArray log = t.readAll();
    QFile::remove(trace);
    ASSERT_TRUE(log.contains("Descript.map")) << "the trace holds the run";
    // Looked for or opened; the checker's own walk of the folder only lists and stats.
    const QByteArray base = QFile::encodeName(folder) + "/";
    const auto read = [&](const QByteArray& name) {
        return log.contains("access(\"" + base + name + "\"") ||
               log.contains("openat(AT_FDCWD, \"" + base + name + "\"");
    };
    for (const char* name : {"qt.conf", "qt6.conf"}) {
        EXPECT_FALSE(read(name)) << name;
    }
    for (const char* name : kPluginFolders) {
        EXPECT_FALSE(read(QByteArray(name) + "/libplanted.so")) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Executables, QtPluginSearch,
                         testing::Values(Executable{"labdesk", Ending::Terminated},
                                         Executable{"labdesk-check", Ending::ByItself}),
                         [](const testing::TestParamInfo<Executable>& info) {
                             return QString(info.param.name).remove('-').toStdString();
                         });

} // namespace
