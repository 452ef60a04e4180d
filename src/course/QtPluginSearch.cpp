#include "course/QtPluginSearch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The executable's folder as Qt names it in its plug-in search: canonical, no final "/".
QString& ExcludedFolder() {
    static QString folder;
    return folder;
}

// Qt adds the executable's folder when the application object is made; if the folder was
// taken out before, it stays out. This runs again once the object exists, for what Qt
// loads later (styles, image formats, accessibility), should a Qt version add it anyway.
void RemoveExcludedFolderOnceStarted() {
    if (!ExcludedFolder().isEmpty())
        QCoreApplication::removeLibraryPath(ExcludedFolder());
}
Q_COREAPP_STARTUP_FUNCTION(RemoveExcludedFolderOnceStarted)

} // namespace

void KeepQtOutOfProgramFolder() {
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString folder = QFileInfo(exe).dir().canonicalPath();
    if (folder.isEmpty())
        return;
    ExcludedFolder() = folder;
    // Before the application object exists, Qt's search holds only what QT_PLUGIN_PATH names
    // and Qt's own folder, and a folder can be taken out only if it is in it: name ours there
    // for the moment the list is first formed, then take it out. Qt replays that removal on
    // the list it forms with the executable's folder when the application object is made.
    const bool pathWasSet = qEnvironmentVariableIsSet("QT_PLUGIN_PATH");
    const QByteArray oldPath = qgetenv("QT_PLUGIN_PATH");
    QByteArray withFolder = QFile::encodeName(folder);
    if (!oldPath.isEmpty())
        withFolder += ':' + oldPath;
    qputenv("QT_PLUGIN_PATH", withFolder);
    QCoreApplication::libraryPaths();
    if (pathWasSet)
        qputenv("QT_PLUGIN_PATH", oldPath);
    else
        qunsetenv("QT_PLUGIN_PATH");
    QCoreApplication::removeLibraryPath(folder);
}
