#pragma once

#include <QString>

// The full path of the running executable, as the kernel reports it.
QString ExecutablePath();
// Tests run the units from a test binary: they name the executable the program would be.
void SetExecutablePathForTesting(const QString& path);

// Everything up to and including the last "/" of a path.
QString FolderOfPath(const QString& path);

// The folder of the running executable, ending with "/". Set once, first thing in the
// main window's creation handler.
void InitProgramFolder();
const QString& ProgramFolder();
// A tool that reads another course folder the way the program reads its own sets it
// here instead; `folder` ends with "/".
void SetProgramFolder(const QString& folder);

// ProgramFolder followed directly by the name; nothing is inserted or normalised.
QString ContentPath(const QString& name);

// The application title from an executable path: the file name up to its first ".",
// every character but the first in lower case (COURSE.EXE gives Course).
QString ApplicationTitleFromPath(const QString& executablePath);
