#pragma once

#include "base/FilePath.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <vector>

// A catalogue file larger than this is refused before it is read (a million labs take
// some 40 MB).
inline constexpr qint64 kCatalogueMaxBytes = 64LL << 20;

// The three documents of a lab.
enum class DocumentKind { Theory, Tasks, Questions };
const char* DocumentExtension(DocumentKind kind); // ".thr", ".tsk", ".qst"

// The lab catalogue: the lines of "Descript.map" in file order, each "title=base name",
// kept as the Windows-1251 bytes of the file.
class Catalogue {
public:
    // Reads the file whole; throws EFOpenError "Cannot open file <path>" and stays empty
    // when it cannot be opened, or EFileTooLarge when it holds more than kCatalogueMaxBytes.
    void Load(const FilePath& path);
    // Splits text into lines: CR LF, lone LF and lone CR each end one line; text after
    // the last line end is one more line; a NUL ends the text.
    void LoadBytes(QByteArray bytes);

    int LineCount() const { return int(lines_.size()); }
    QByteArrayView Line(int index) const;
    // The text before the line's first "=", or empty when it has none.
    QByteArrayView TitleAt(int index) const;
    // The text after the first "=" of the first line with a "=" whose title equals the
    // given one without regard to letter case; empty when none does.
    QByteArrayView BaseNameFor(QByteArrayView title) const;

private:
    struct Span {
        qsizetype begin;
        qsizetype length;
    };
    QByteArray text_;
    std::vector<Span> lines_;
};

// A base name of the catalogue as the content file name it stands for without its
// extension: "\\" is a folder separator, "/" here, and the bytes are Windows-1251 text.
QString DocumentStem(QByteArrayView baseName);

// The path of a lab's document: the base name found through the line's title, with "\"
// as a folder separator, followed by the kind's extension, as a content path. When that
// exact path is missing, each folder and file name is matched without regard to case.
FilePath DocumentPath(const Catalogue& catalogue, int index, DocumentKind kind);
