#pragma once

#include "base/FilePath.h"

#include <QByteArrayView>
#include <QString>
#include <vector>

// The full path of the running executable, as the kernel reports it (its bytes).
FilePath ExecutablePath();
// Tests run the units from a test binary: they name the executable the program would be.
void SetExecutablePathForTesting(const FilePath& path);

// Everything up to and including the last "/" of a path.
FilePath FolderOfPath(const FilePath& path);

// The folder of the running executable, ending with "/", kept as the bytes the kernel
// gave. Set once, first thing at the program's start.
void InitProgramFolder();
const FilePath& ProgramFolder();
// A tool that reads another course folder the way the program reads its own sets it
// here instead; `folder` ends with "/".
void SetProgramFolder(const FilePath& folder);

// ProgramFolder followed directly by the name; nothing is inserted or normalised.
FilePath ContentPath(const QString& name);

// The content path of a name with "/" as its folder separator, found the way a course
// folder copied from Windows needs: when the exact path is missing, each folder and file
// name is matched without regard to letter case, exact name first; with no match, the
// content path as formed.
FilePath FindContentPath(const QString& name);
// FindContentPath of the stem followed by each suffix in turn, the stem's folders matched
// once for all of them.
std::vector<FilePath> FindContentPaths(const QString& stem, const std::vector<QString>& suffixes);

// The application title from an executable path: the file name up to its first ".",
// every character but the first in lower case (COURSE.EXE gives Course).
QString ApplicationTitleFromPath(const QString& executablePath);
