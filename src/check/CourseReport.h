#pragma once

#include "base/FilePath.h"
#include "course/Catalogue.h"
#include "richtext/RtfReader.h"

#include <QString>
#include <array>
#include <vector>

// What a student meets when opening a document: the button disabled (missing, a broken
// link, a folder), a failure box (not readable, locked, too large), or the viewer showing it.
enum class DocumentStatus : unsigned char {
    Missing,
    BrokenLink,
    Folder,
    NotReadable,
    Locked,
    TooLarge,
    Rtf,
    PlainText
};
inline constexpr int kDocumentStatuses = 8;
// "missing", "broken link", "folder", "not readable", "locked", "too large", "RTF", "text"
const char* StatusText(DocumentStatus status);
// The same for scripts: "missing", "broken-link", "folder", "not-readable", "locked",
// "too-large", "rtf", "text"
const char* StatusKey(DocumentStatus status);

// How the viewer reads a plain-text document: Windows-1251, or the encoding its
// byte-order mark names.
enum class TextEncoding : unsigned char { Cp1251, Utf8Bom, Utf16Le, Utf16Be };
// "windows-1251", "utf-8", "utf-16le", "utf-16be"
const char* EncodingKey(TextEncoding encoding);

// A place in a file: line and column, each from 1 (columns in bytes).
struct FilePlace {
    int line = 0;
    int column = 0;
};

// Something met at a place in a document.
struct DocumentRemark {
    FilePlace place;
    QString message;
};

// One document file that catalogue lines reach, read once however many lines reach it.
struct DocumentFile {
    QString path; // relative to the course folder, as it is on disk
    DocumentStatus status = DocumentStatus::Missing;
    TextEncoding encoding = TextEncoding::Cp1251; // of plain text
    qint64 bytes = 0;
    unsigned mode = 0;                       // permission bits
    QString failure;                         // the failure box's text, for the failing ones
    std::vector<RtfDiagnostic> diagnostics;  // what the RTF reader met
    std::vector<FilePlace> diagnosticPlaces; // where each of them is
    std::vector<int> eightBitCodePages;      // where it read 8-bit RTF text
    bool looksLikeUtf8 = false;              // plain text whose bytes are valid UTF-8
    bool looksLikeUtf16 = false;             // plain text without a mark, NULs between letters
    bool utf16Rtf = false;                   // RTF saved as UTF-16, with its mark
    const char* otherFormat = nullptr;       // "a Word document (.docx)", ..., by first bytes
    FilePlace textAfterEnd;                  // text after the RTF's closing brace, line 0: none
    std::vector<DocumentRemark> pictures;    // pictures not shown as they are
    std::vector<QString> decoderMessages;    // what Qt's picture decoders said of it
    qint64 loadMs = -1;                      // building the viewer's document, when it was built
};

// A line's document of one kind: a file, or none when it is missing.
struct DocumentRef {
    int file = -1;           // index into CourseReport::files, -1 when missing
    bool caseMatch = false;  // found only by the case-insensitive match
    bool brokenLink = false; // a symbolic link that leads nowhere stands there
};

struct CatalogueLine {
    // The line whose base name the title leads to (the first with a title equal without
    // regard to case), or -1 when none does and the base name is empty.
    int owner = -1;
    std::array<DocumentRef, 3> documents; // Theory, Tasks, Questions
};

// error: a student cannot open or read something; warning: it shows, but not as meant;
// note: worth knowing, nothing a student meets.
enum class Severity : unsigned char { Error, Warning, Note };
const char* SeverityKey(Severity severity); // "error", "warning", "note"

enum class FindingKind {
    EmptyEntry,          // a line without "=", or with an empty title
    ShadowedTitle,       // the title matches an earlier line's
    DuplicateLine,       // the line repeats an earlier one exactly
    ByteOrderMark,       // the first title starts with the UTF-8 byte-order mark
    Utf8Text,            // text that looks like UTF-8 where Windows-1251 is read
    Utf16Text,           // UTF-16 text: the catalogue, or a document
    NulByte,             // a NUL in the catalogue ends it
    NoDocuments,         // a title that leads to no document at all
    CaseMatch,           // a file found only by the case-insensitive match
    LeavesFolder,        // a base name that leads out of the course folder
    BrokenLink,          // a symbolic link that leads nowhere where a document should be
    DocumentUnopenable,  // a folder, or a file that cannot be opened
    TooLarge,            // a file past one of the program's bounds
    NotReadableByOthers, // a file or folder whose mode keeps other users out
    OtherFormat,         // a Word document, PDF, picture, ... renamed to a document's name
    RtfReadInPart,       // what the RTF reader met and passed over
    RtfCodePage,         // RTF with 8-bit text and no Windows-1251 code page
    TextAfterEnd,        // text after the RTF's closing brace, which the viewer drops
    PictureNotShown,     // a document's picture that shows as an empty frame or cut down
    SlowDocument,        // a document that takes long to open
    UnreachedDocument,   // a document file no line reaches
    Picture,             // the About box picture's failure, or no picture at all
    NoExecutable,        // no labdesk program in the folder
};
// The stable rule name, as scripts see it: "empty-entry", "shadowed-title", ...
const char* FindingKey(FindingKind kind);
// The severity a finding of this kind has unless it says otherwise.
Severity DefaultSeverity(FindingKind kind);

struct Finding {
    FindingKind kind;
    Severity severity;
    QString path; // the file it is about, relative to the course folder, or empty
    int line = 0; // in that file, from 1; 0 when it is about the whole file
    int column = 0;
    QString message;        // one line for the author
    QString hint;           // how to fix it, or empty
    int catalogueLine = -1; // the catalogue line it is about, from 0, or -1
};

// The About box picture as the About box would load it.
struct PictureResult {
    QString path; // as on disk
    bool shown = false;
    int width = 0, height = 0;
    qint64 bytes = 0;
    QString message; // the failure box's text; empty when there is none
};

// Everything the check found in one course folder.
struct CourseReport {
    FilePath folder;                                        // ending with "/"
    QString cataloguePath = QStringLiteral("Descript.map"); // as on disk
    qint64 catalogueBytes = 0;
    Catalogue catalogue;
    std::vector<CatalogueLine> lines;
    std::vector<DocumentFile> files;
    PictureResult picture;
    std::vector<Finding> findings;
    int Count(Severity severity) const;
};
