#pragma once

#include "base/FilePath.h"
#include "course/Catalogue.h"
#include "richtext/RtfReader.h"

#include <QString>
#include <array>
#include <vector>

// What a student meets when opening a document: the button disabled (missing, a folder),
// a failure box (not readable, locked, too large), or the viewer showing it.
enum class DocumentStatus : unsigned char {
    Missing,
    Folder,
    NotReadable,
    Locked,
    TooLarge,
    Rtf,
    PlainText
};
inline constexpr int kDocumentStatuses = 7;
// "missing", "folder", "not readable", "locked", "too large", "RTF", "text"
const char* StatusText(DocumentStatus status);
// The same for scripts: "missing", "folder", "not-readable", "locked", "too-large", "rtf",
// "text"
const char* StatusKey(DocumentStatus status);

// One document file that catalogue lines reach, read once however many lines reach it.
struct DocumentFile {
    QString path; // relative to the course folder, as it is on disk
    DocumentStatus status = DocumentStatus::Missing;
    qint64 bytes = 0;
    unsigned mode = 0;                      // permission bits
    QString failure;                        // the failure box's text, for the failing ones
    std::vector<RtfDiagnostic> diagnostics; // what the RTF reader met
    std::vector<int> eightBitCodePages;     // where it read 8-bit RTF text
    bool looksLikeUtf8 = false;             // plain text whose bytes are valid UTF-8
};

// A line's document of one kind: a file, or none when it is missing.
struct DocumentRef {
    int file = -1;          // index into CourseReport::files, -1 when missing
    bool caseMatch = false; // found only by the case-insensitive match
};

struct CatalogueLine {
    // The line whose base name the title leads to (the first with a title equal without
    // regard to case), or -1 when none does and the base name is empty.
    int owner = -1;
    std::array<DocumentRef, 3> documents; // Theory, Tasks, Questions
};

enum class FindingKind {
    EmptyEntry,          // a line without "=", or with an empty title
    ShadowedTitle,       // the title matches an earlier line's
    ByteOrderMark,       // the first title starts with the UTF-8 byte-order mark
    Utf8Text,            // text that looks like UTF-8 where Windows-1251 is read
    NoDocuments,         // a title that leads to no document at all
    CaseMatch,           // a document found only by the case-insensitive match
    DocumentUnopenable,  // a folder, or a file that cannot be opened
    TooLarge,            // a file past one of the program's bounds
    NotReadableByOthers, // a file whose mode keeps other users out
    RtfReadInPart,       // what the RTF reader met and passed over
    RtfCodePage,         // RTF with 8-bit text and no Windows-1251 code page
    UnreachedDocument,   // a document file no line reaches
    Picture,             // the About box picture's failure, or no picture at all
};
// "empty-entry", "shadowed-title", ... as scripts see them
const char* FindingKey(FindingKind kind);

struct Finding {
    FindingKind kind;
    int line = -1;         // the catalogue line it is about, or -1
    QString path;          // the file it is about, relative to the course folder, or empty
    qsizetype offset = -1; // a position in that file, or -1
    QString message;       // one line for the author
};

// The About box picture as the About box would load it.
struct PictureResult {
    bool shown = false;
    int width = 0, height = 0;
    qint64 bytes = 0;
    QString message; // the failure box's text; empty when there is none
};

// Everything the check found in one course folder.
struct CourseReport {
    FilePath folder; // ending with "/"
    qint64 catalogueBytes = 0;
    Catalogue catalogue;
    std::vector<CatalogueLine> lines;
    std::vector<DocumentFile> files;
    PictureResult picture;
    std::vector<Finding> findings;
};
