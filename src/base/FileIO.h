#pragma once

#include "base/FilePath.h"

#include <QByteArray>

// The one way the program reads a file: opened for reading only, under a shared lock
// (other readers share it; a writer's exclusive lock keeps it out), and read whole. Only
// regular files are read; a folder, a FIFO, a device, a socket, a file another process
// holds with an exclusive lock or anything that cannot be opened fails with
// EFOpenError "Cannot open file <path>" (the path
// as text for display) at once, without blocking; a read that fails
// after the open raises EReadError.
QByteArray ReadWholeFile(const FilePath& path);
// The same for a file that may hold at most maxBytes: a larger one is refused with
// EFileTooLarge before its content is read.
QByteArray ReadWholeFile(const FilePath& path, qint64 maxBytes);

// True when an entry exists at exactly this path and is not a folder. Any failure
// of the test counts as "does not exist".
bool FileExists(const FilePath& path);
