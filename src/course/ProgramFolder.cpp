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

namespace {

// The path of the parts under the program folder, each part the entry of that exact name
// or else the one that matches it without regard to case; empty when one has neither.
QByteArray ResolveIgnoringCase(const QStringList& parts) {
    QByteArray resolved = ProgramFolder().Native();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        QByteArray next = resolved + part.toUtf8();
        if (!EntryExists(next)) {
            const QByteArray match = MatchIgnoringCase(resolved, part);
            if (match.isEmpty())
                return {};
            next = resolved + match;
        }
        resolved = next;
        if (i + 1 < parts.size())
            resolved += '/';
    }
    return resolved;
}

} // namespace

FilePath FindContentPath(const QString& name) {
    const FilePath exact = ContentPath(name);
    if (EntryExists(exact.Native()) || ProgramFolder().IsEmpty())
        return exact;
    // Course folders copied from Windows often differ in letter case from the catalogue
    // and from the program's own fixed names ("DESCRIPT.MAP" of an old 8.3 copy).
    const QByteArray resolved = ResolveIgnoringCase(name.split(QLatin1Char('/')));
    return resolved.isEmpty() ? exact : FilePath::FromNative(resolved);
}

std::vector<FilePath> FindContentPaths(const QString& stem, const std::vector<QString>& suffixes) {
    std::vector<FilePath> paths;
    paths.reserve(suffixes.size());
    const qsizetype slash = stem.lastIndexOf(QLatin1Char('/'));
    const QString folder = stem.left(slash + 1);
    const QString file = stem.mid(slash + 1);
    // The folders are matched once, and only when some exact path is missing.
    bool folderResolved = false;
    QByteArray resolvedFolder;
    for (const QString& suffix : suffixes) {
        const FilePath exact = ContentPath(stem + suffix);
        if (EntryExists(exact.Native()) || ProgramFolder().IsEmpty()) {
            paths.push_back(exact);
            continue;
        }
        if (!folderResolved) {
            folderResolved = true;
            resolvedFolder = folder.isEmpty()
                                 ? ProgramFolder().Native()
                                 : ResolveIgnoringCase(folder.chopped(1).split(QLatin1Char('/')));
            if (!folder.isEmpty() && !resolvedFolder.isEmpty())
                resolvedFolder += '/';
        }
        const QByteArray resolved = resolvedFolder.isEmpty() ? QByteArray() : [&] {
            const QString name = file + suffix;
            QByteArray next = resolvedFolder + name.toUtf8();
            if (EntryExists(next))
                return next;
            const QByteArray match = MatchIgnoringCase(resolvedFolder, name);
            return match.isEmpty() ? QByteArray() : resolvedFolder + match;
        }();
        paths.push_back(resolved.isEmpty() ? exact : FilePath::FromNative(resolved));
    }
    return paths;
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
