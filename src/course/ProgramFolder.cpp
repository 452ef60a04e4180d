#include "course/ProgramFolder.h"

#include <QStringList>
#include <algorithm>
#include <climits>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

FilePath& TestExecutable() {
    static FilePath path;
    return path;
}

FilePath& StoredFolder() {
    static FilePath value;
    return value;
}

bool EntryExists(const QByteArray& path) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0;
}

// The entry of the folder whose name equals the given one without regard to case, the
// first in byte order when several do; empty when none does.
QByteArray MatchIgnoringCase(const QByteArray& folderPath, const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    DIR* dir = ::opendir(folderPath.isEmpty() ? "." : folderPath.constData());
    if (!dir)
        return {};
    std::vector<QByteArray> matches;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray entryName(entry->d_name);
        if (entryName == "." || entryName == "..")
            continue;
        if (FileNameText(entryName).compare(name, Qt::CaseInsensitive) == 0)
            matches.push_back(entryName);
    }
    ::closedir(dir);
    if (matches.empty())
        return {};
    return *std::min_element(matches.begin(), matches.end());
}

} // namespace

FilePath ExecutablePath() {
    if (!TestExecutable().IsEmpty())
        return TestExecutable();
    char buffer[PATH_MAX + 1];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, PATH_MAX);
    if (n <= 0)
        return {};
    return FilePath::FromNative(QByteArray(buffer, int(n)));
}

void SetExecutablePathForTesting(const FilePath& path) {
    TestExecutable() = path;
}

FilePath FolderOfPath(const FilePath& path) {
    const qsizetype slash = path.Native().lastIndexOf('/');
    return slash < 0 ? FilePath() : FilePath::FromNative(path.Native().left(slash + 1));
}

void InitProgramFolder() {
    StoredFolder() = FolderOfPath(ExecutablePath());
}

const FilePath& ProgramFolder() {
    return StoredFolder();
}

void SetProgramFolder(const FilePath& path) {
    StoredFolder() = path;
}

FilePath ContentPath(const QString& name) {
    return ProgramFolder().Appended(name.toUtf8());
}

FilePath FindContentPath(const QString& name) {
    const FilePath exact = ContentPath(name);
    if (EntryExists(exact.Native()) || ProgramFolder().IsEmpty())
        return exact;
    // Course folders copied from Windows often differ in letter case from the catalogue
    // and from the program's own fixed names ("DESCRIPT.MAP" of an old 8.3 copy).
    QByteArray resolved = ProgramFolder().Native();
    const QStringList parts = name.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        QByteArray next = resolved + part.toUtf8();
        if (!EntryExists(next)) {
            const QByteArray match = MatchIgnoringCase(resolved, part);
            if (match.isEmpty())
                return exact;
            next = resolved + match;
        }
        resolved = next;
        if (i + 1 < parts.size())
            resolved += '/';
    }
    return FilePath::FromNative(resolved);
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
