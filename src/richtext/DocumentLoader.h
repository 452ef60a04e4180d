#pragma once

#include "base/FilePath.h"

#include <QByteArrayView>
#include <QFont>
#include <QString>
#include <QTextDocument>
#include <memory>

// Loads a document file the way the viewer shows it: opened through ReadWholeFile
// (EFOpenError propagates; a file of more than kDocumentMaxBytes is refused with EFileTooLarge),
// then read as RTF when it is RTF, otherwise as plain text in defaultFont (Windows-1251, or the
// encoding its byte-order mark names: UTF-16 LE, UTF-16 BE, UTF-8); both
// failing → EOutOfResources("Failed to Load Stream"); EReadError during the read → the same
// EOutOfResources. Returns a detached document built inside one edit block with undo off, ready to
// hand to a QTextEdit whole.
//
// RTF is told by its first bytes: "{\rtf", after at most a UTF-8 byte order mark (an
// editor's marker, not text). Anything else, leading spaces included, is plain text, in
// which CR LF, a lone LF and a lone CR each end one line.
// What a document was read as: format, when given, is set to it.
enum class DocumentFormat { Rtf, PlainText };
std::unique_ptr<QTextDocument> LoadDocument(const FilePath& path, const QFont& defaultFont,
                                            DocumentFormat* format = nullptr);
// How an RTF document is read: BySize reads a large one on a second thread while the
// document is built; the others choose, and give the same document.
enum class DocumentReading { BySize, OneThread, TwoThreads };
// The same from bytes already in memory (used by tests, fuzzing, benchmarks).
std::unique_ptr<QTextDocument> LoadDocumentBytes(QByteArrayView bytes, const QFont& defaultFont,
                                                 DocumentReading reading = DocumentReading::BySize,
                                                 DocumentFormat* format = nullptr);
