#include "course/ProgramFolder.h"

#include <QFile>
#include <climits>
#include <unistd.h>

namespace {

QString& testExecutable() {
    static QString path;
    return path;
}

QString& folder() {
    static QString value;
    return value;
}

} // namespace

QString ExecutablePath() {
    if (!testExecutable().isEmpty())
        return testExecutable();
    char buffer[PATH_MAX + 1];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, PATH_MAX);
    if (n <= 0)
        return {};
    return QFile::decodeName(QByteArray(buffer, int(n)));
}

void SetExecutablePathForTesting(const QString& path) {
    testExecutable() = path;
}

QString FolderOfPath(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

void InitProgramFolder() {
    folder() = FolderOfPath(ExecutablePath());
}

const QString& ProgramFolder() {
    return folder();
}

void SetProgramFolder(const QString& path) {
    folder() = path;
}

QString ContentPath(const QString& name) {
    return ProgramFolder() + name;
}

QString ApplicationTitleFromPath(const QString& executablePath) {
    QString name = executablePath.mid(executablePath.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}
