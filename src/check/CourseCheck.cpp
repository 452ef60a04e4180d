#include "check/CourseCheck.h"

#include "base/CodePage.h"
#include "base/Exception.h"
#include "base/FileIO.h"
#include "check/CheckBounds.h"
#include "check/DocumentCheck.h"
#include "course/FailureText.h"
#include "course/ProgramFolder.h"
#include "richtext/RtfCodePage.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr DocumentKind kKinds[3] = {DocumentKind::Theory, DocumentKind::Tasks,
                                    DocumentKind::Questions};
constexpr qint64 kProgressEvery = 4096;
const QByteArray kUtf8Mark("\xEF\xBB\xBF");

quint64 TitleHash(QByteArrayView title) {
    static const std::array<unsigned char, 256> kLower = [] {
        std::array<unsigned char, 256> table{};
        for (int b = 0; b < 256; ++b)
            table[size_t(b)] = Cp1251Lower(static_cast<unsigned char>(b));
        return table;
    }();
    quint64 h = 1469598103934665603ULL; // FNV-1a
    for (char c : title) {
        h ^= kLower[static_cast<unsigned char>(c)];
        h *= 1099511628211ULL;
    }
    return h;
}

bool IsDocumentName(QByteArrayView name) {
    if (name.size() < 4)
        return false;
    const QByteArray extension = name.last(4).toByteArray().toLower();
    return extension == ".thr" || extension == ".tsk" || extension == ".qst";
}

QString Quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// A path for a hint's shell command: in single quotes, each quote of its own escaped.
QString ShellQuoted(const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QByteArrayView BaseNameOf(QByteArrayView line) {
    const qsizetype eq = line.indexOf('=');
    return eq < 0 ? QByteArrayView() : line.sliced(eq + 1);
}

// Whether a name with "/" separators climbs above the folder it starts in.
bool LeavesFolder(QByteArrayView slashed) {
    int depth = 0;
    qsizetype begin = 0;
    while (begin <= slashed.size()) {
        qsizetype end = slashed.indexOf('/', begin);
        if (end < 0)
            end = slashed.size();
        const QByteArrayView part = slashed.sliced(begin, end - begin);
        if (part == "..") {
            if (--depth < 0)
                return true;
        } else if (!part.isEmpty() && part != ".") {
            ++depth;
        }
        begin = end + 1;
    }
    return false;
}

QString Plural(qint64 n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

const char* EncodingName(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Utf16Le:
        return "UTF-16 LE";
    case TextEncoding::Utf16Be:
        return "UTF-16 BE";
    case TextEncoding::Utf8Bom:
        return "UTF-8";
    case TextEncoding::Cp1251:
        break;
    }
    return "Windows-1251";
}

} // namespace

CourseCheck::CourseCheck(FilePath folder) : folders_(folder) {
    report_.folder = std::move(folder);
}

void CourseCheck::SetSlowDocumentBounds(qint64 noteMs, qint64 warningMs) {
    slowNoteMs_ = noteMs;
    slowWarningMs_ = warningMs;
}

QString CourseCheck::Relative(const FilePath& path) const {
    const QByteArray& native = path.Native();
    const QByteArray& folder = report_.folder.Native();
    return native.startsWith(folder) ? FilePath::FromNative(native.mid(folder.size())).Text()
                                     : path.Text();
}

CourseCheck::Outcome CourseCheck::Run(const Progress& progress) {
    SetProgramFolder(report_.folder);
    if (!folders_.ListingOf(report_.folder.Native())) {
        failure_ = QStringLiteral("Cannot read folder %1").arg(report_.folder.Text());
        return Outcome::FolderUnreadable;
    }
    if (!LoadCatalogue())
        return Outcome::CatalogueUnreadable;

    const int count = report_.catalogue.LineCount();
    report_.lines.resize(size_t(count));
    IndexTitles();
    byOwner_.assign(size_t(count) + 1, {});
    ownerDone_.assign(size_t(count) + 1, false);
    for (int i = 0; i < count; ++i) {
        CatalogueLine& line = report_.lines[size_t(i)];
        line.documents = DocumentsOf(line.owner);
        if (progress && (i + 1) % kProgressEvery == 0)
            progress(i + 1, count);
    }
    if (progress)
        progress(count, count);
    FindLineFaults();
    FindFileFaults();
    FindFolderFaults();
    CheckPicture();
    CheckExecutable();
    return Outcome::Checked;
}

bool CourseCheck::LoadCatalogue() {
    const QString name = QStringLiteral("Descript.map");
    const FilePath path = folders_.Find(name).path;
    report_.cataloguePath = Relative(path);
    QByteArray bytes;
    try {
        bytes = ReadWholeFile(path, CheckBounds::kCatalogueBytes);
    } catch (const EFileTooLarge& e) {
        failure_ = FailureText(e.Message()) + QStringLiteral(" (too large for the viewer)");
        return false;
    } catch (const Exception& e) {
        failure_ = FailureText(e.Message());
        return false;
    }
    report_.catalogueBytes = bytes.size();
    NoteCaseMatch(name, path, -1);
    struct stat st {};
    if (::stat(path.Native().constData(), &st) == 0)
        NoteMode(report_.cataloguePath, st.st_mode & 07777, "the catalogue");
    FindCatalogueBytesFaults(bytes);
    report_.catalogue.LoadBytes(std::move(bytes));
    return true;
}

// What the splitting into lines passes over without a word: UTF-16 text, and a NUL that
// ends the catalogue early.
void CourseCheck::FindCatalogueBytesFaults(const QByteArray& bytes) {
    const TextEncoding mark = EncodingByMark(bytes);
    const bool utf16 = mark == TextEncoding::Utf16Le || mark == TextEncoding::Utf16Be;
    if (utf16 || LooksLikeUtf16(bytes)) {
        Add(FindingKind::Utf16Text, report_.cataloguePath, 0,
            QStringLiteral("the catalogue is UTF-16 text (%1, as Notepad saves \"Unicode\"), but "
                           "it is read as Windows-1251: its first NUL byte ends it, and the "
                           "list shows at most one entry of odd letters")
                .arg(utf16 ? QStringLiteral("%1 with a byte-order mark")
                                 .arg(QLatin1String(EncodingName(mark)))
                           : QStringLiteral("without a byte-order mark")),
            QStringLiteral("iconv -f UTF-16%1 -t CP1251 %2 > Descript.map.new, then rename it")
                .arg(utf16 ? QString() : QStringLiteral("LE"))
                .arg(ShellQuoted(report_.cataloguePath)));
        return;
    }
    const qsizetype nul = bytes.indexOf('\0');
    if (nul < 0)
        return;
    int line = 1;
    for (qsizetype i = 0; i < nul; ++i)
        if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= nul || bytes[i + 1] != '\n')))
            ++line;
    const QByteArrayView rest = QByteArrayView(bytes).sliced(nul);
    // The lines after the NUL's own, counted as the catalogue counts lines.
    qsizetype dropped = 0;
    qsizetype end = 0;
    while (end < rest.size() && rest[end] != '\r' && rest[end] != '\n')
        ++end;
    if (end < rest.size()) {
        end += rest.sliced(end).startsWith("\r\n") ? 2 : 1;
        const QByteArrayView tail = rest.sliced(end);
        dropped = tail.count('\n') + tail.count('\r') - tail.count("\r\n");
        if (!tail.isEmpty() && !tail.endsWith('\n') && !tail.endsWith('\r'))
            ++dropped;
    }
    Add(FindingKind::NulByte, report_.cataloguePath, line,
        QStringLiteral("a NUL byte ends the catalogue here: the rest of this line and the %1 "
                       "after it (%2) are never read")
            .arg(Plural(dropped, "line", "lines"), Plural(rest.size(), "byte", "bytes")),
        QStringLiteral("remove the NUL bytes: tr -d '\\000' < %1 > Descript.map.new, then "
                       "rename it")
            .arg(ShellQuoted(report_.cataloguePath)));
}

// Each line's owner, as the lookup finds it: lines are searched from the first, lines
// without "=" are skipped, titles are compared without regard to letter case. A line
// without "=" looks up the empty title.
void CourseCheck::IndexTitles() {
    const Catalogue& catalogue = report_.catalogue;
    titleNext_.assign(size_t(catalogue.LineCount()), -1);
    titleHeads_.reserve(catalogue.LineCount());
    std::vector<int> withoutEquals;
    for (int i = 0; i < catalogue.LineCount(); ++i) {
        int& owner = report_.lines[size_t(i)].owner;
        if (!catalogue.Line(i).contains('=')) {
            withoutEquals.push_back(i);
            continue;
        }
        const QByteArrayView title = catalogue.TitleAt(i);
        const quint64 h = TitleHash(title);
        auto head = titleHeads_.find(h);
        if (head == titleHeads_.end()) {
            titleHeads_.insert(h, i);
            owner = i;
            continue;
        }
        owner = -1;
        for (int j = head.value(); j >= 0 && owner < 0; j = titleNext_[size_t(j)])
            if (Cp1251EqualsIgnoreCase(catalogue.TitleAt(j), title))
                owner = j;
        if (owner < 0) {
            titleNext_[size_t(i)] = head.value();
            head.value() = i;
            owner = i;
        }
    }
    const int emptyOwner = OwnerOf(QByteArrayView());
    for (int i : withoutEquals)
        report_.lines[size_t(i)].owner = emptyOwner;
}

int CourseCheck::OwnerOf(QByteArrayView title) const {
    const auto head = titleHeads_.constFind(TitleHash(title));
    if (head == titleHeads_.constEnd())
        return -1;
    for (int j = head.value(); j >= 0; j = titleNext_[size_t(j)])
        if (Cp1251EqualsIgnoreCase(report_.catalogue.TitleAt(j), title))
            return j;
    return -1;
}

const std::array<DocumentRef, 3>& CourseCheck::DocumentsOf(int owner) {
    const size_t slot = size_t(owner + 1);
    if (!ownerDone_[slot]) {
        const QByteArrayView baseName =
            owner >= 0 ? BaseNameOf(report_.catalogue.Line(owner)) : QByteArrayView();
        for (int k = 0; k < 3; ++k)
            byOwner_[slot][size_t(k)] = Resolve(baseName, kKinds[k]);
        ownerDone_[slot] = true;
    }
    return byOwner_[slot];
}

DocumentRef CourseCheck::Resolve(QByteArrayView baseName, DocumentKind kind) {
    QByteArray name = baseName.toByteArray();
    name += DocumentExtension(kind);
    QByteArray slashed = name;
    slashed.replace('\\', '/');
    // A name the folders do not hold, not even in another letter case, is missing: a
    // million of them cost no system call and no memory.
    if (!LeavesFolder(slashed) && !folders_.MayExist(slashed))
        return {};
    const auto known = byName_.constFind(name);
    if (known != byName_.constEnd())
        return known.value();
    DocumentRef ref = ResolveAnew(name);
    byName_.insert(name, ref);
    return ref;
}

// The program's own lookup, then the file read once, however many names lead to it.
// Documents outside the folder are not read: they are not there once it is handed out.
DocumentRef CourseCheck::ResolveAnew(const QByteArray& name) {
    QByteArray slashed = name;
    slashed.replace('\\', '/');
    DocumentRef ref;
    if (LeavesFolder(slashed))
        return ref;
    const QString text = DecodeCp1251(slashed);
    const FolderIndex::Found found = folders_.Find(text);
    if (!found.exists)
        return ref;
    const FilePath& path = found.path;
    ref.caseMatch = path != ContentPath(text);
    struct stat st {};
    if (::stat(path.Native().constData(), &st) != 0) {
        // The entry is there, so it is a link that leads nowhere or round in a loop.
        ref.brokenLink = true;
        brokenLinks_.insert(path.Native());
        return ref;
    }
    const auto known = fileByPath_.constFind(path.Native());
    if (known != fileByPath_.constEnd()) {
        ref.file = known.value();
        return ref;
    }
    const QString relative = Relative(path);
    DocumentFile file;
    if (S_ISDIR(st.st_mode)) {
        file.path = relative;
        file.status = DocumentStatus::Folder;
    } else {
        file = CheckDocumentFile(path, relative);
    }
    ref.file = int(report_.files.size());
    fileByPath_.insert(path.Native(), ref.file);
    nativePaths_.push_back(path.Native().mid(report_.folder.Native().size()));
    report_.files.push_back(std::move(file));
    return ref;
}

Finding& CourseCheck::Add(FindingKind kind, const QString& path, int line, const QString& message,
                          const QString& hint) {
    Finding f{kind, DefaultSeverity(kind), path, line, 0, message, hint, -1};
    report_.findings.push_back(std::move(f));
    return report_.findings.back();
}

Finding& CourseCheck::AddForLine(FindingKind kind, int catalogueLine, const QString& message,
                                 const QString& hint) {
    Finding& f = Add(kind, report_.cataloguePath, catalogueLine + 1, message, hint);
    f.catalogueLine = catalogueLine;
    return f;
}

void CourseCheck::NoteMode(const QString& relative, unsigned mode, const char* what) {
    if ((mode & S_IROTH) == 0)
        Add(FindingKind::NotReadableByOthers, relative, 0,
            QStringLiteral("%1 is not readable by other users (mode %2): a student running a "
                           "copy made by someone else cannot open it")
                .arg(QLatin1String(what))
                .arg(mode, 4, 8, QLatin1Char('0')),
            QStringLiteral("chmod o+r %1").arg(ShellQuoted(relative)));
}

void CourseCheck::FindLineFaults() {
    const Catalogue& catalogue = report_.catalogue;
    const int count = catalogue.LineCount();
    if (count > 0 && catalogue.Line(0).startsWith(kUtf8Mark))
        AddForLine(FindingKind::ByteOrderMark, 0,
                   QStringLiteral("the first title starts with the UTF-8 byte-order mark, which "
                                  "is shown as the letters \"%1\"")
                       .arg(DecodeCp1251(kUtf8Mark)),
                   QStringLiteral("save the catalogue as Windows-1251 without a byte-order mark"));
    // Hints shared by every finding of their kind: a million findings keep one copy.
    const QString titleHint = QStringLiteral("write the lab's title before the \"=\"");
    const QString equalsHint =
        QStringLiteral("remove the line, or write it as \"title=base name\"");
    const QString duplicateHint = QStringLiteral("remove one of the two lines");
    const QString shadowedHint = QStringLiteral("give the line a title of its own");
    const QString noDocumentsHint = QStringLiteral(
        "save the lab's documents under its base name (.thr, .tsk, .qst), or correct the name");
    int utf8Lines = 0;
    int firstUtf8 = -1;
    for (int i = 0; i < count; ++i) {
        const QByteArrayView line = catalogue.Line(i);
        const CatalogueLine& entry = report_.lines[size_t(i)];
        const bool hasEquals = line.contains('=');
        if (!hasEquals || catalogue.TitleAt(i).isEmpty()) {
            QString leads =
                QStringLiteral("it leads to the base name of line %1").arg(entry.owner + 1);
            if (entry.owner < 0)
                leads = QStringLiteral("it leads to the documents of an empty base name");
            else if (entry.owner == i)
                leads = QStringLiteral("it leads to its own base name");
            AddForLine(FindingKind::EmptyEntry, i,
                       (hasEquals ? QStringLiteral("empty title: shown as an empty entry; ")
                                  : QStringLiteral("no \"=\": shown as an empty entry; ")) +
                           leads,
                       hasEquals ? titleHint : equalsHint);
        } else if (entry.owner != i && line == catalogue.Line(entry.owner)) {
            AddForLine(FindingKind::DuplicateLine, i,
                       QStringLiteral("the line repeats line %1 exactly: the lab is listed twice")
                           .arg(entry.owner + 1),
                       duplicateHint);
        } else if (entry.owner != i) {
            AddForLine(FindingKind::ShadowedTitle, i,
                       QStringLiteral("title %1 matches line %2 without regard to case, so its "
                                      "own base name %3 is never used")
                           .arg(Quoted(DecodeCp1251(catalogue.TitleAt(i))))
                           .arg(entry.owner + 1)
                           .arg(Quoted(DecodeCp1251(BaseNameOf(line)))),
                       shadowedHint);
        }
        // The mark has a finding of its own; the rest of the line tells whether it is UTF-8.
        const QByteArrayView text = i == 0 && line.startsWith(kUtf8Mark) ? line.sliced(3) : line;
        if (LooksLikeUtf8(text) && utf8Lines++ == 0)
            firstUtf8 = i;
        if (entry.owner != i || catalogue.TitleAt(i).isEmpty())
            continue;
        // What the author fixes is the line whose base name the documents come from.
        const QByteArrayView base = BaseNameOf(line);
        QByteArray slashed = base.toByteArray();
        slashed.replace('\\', '/');
        if (LeavesFolder(slashed)) {
            AddForLine(FindingKind::LeavesFolder, i,
                       QStringLiteral("base name %1 leads out of the course folder: its documents "
                                      "are not in the folder handed out to students")
                           .arg(Quoted(DecodeCp1251(base))),
                       QStringLiteral("move the documents into the course folder and name them "
                                      "from there"));
            continue;
        }
        bool any = false;
        for (int k = 0; k < 3; ++k) {
            const DocumentRef& ref = entry.documents[size_t(k)];
            const QString named = DecodeCp1251(base) + QLatin1String(DocumentExtension(kKinds[k]));
            any = any || ref.file >= 0;
            if (ref.brokenLink) {
                const QString where =
                    DecodeCp1251(slashed) + QLatin1String(DocumentExtension(kKinds[k]));
                const FilePath link = folders_.Find(where).path;
                char target[PATH_MAX];
                const ssize_t n = ::readlink(link.Native().constData(), target, sizeof target);
                const QString to = n > 0 ? FileNameText(QByteArrayView(target, n)) : QString();
                AddForLine(FindingKind::BrokenLink, i,
                           QStringLiteral("%1 is a symbolic link that leads nowhere (to %2): its "
                                          "button stays disabled")
                               .arg(Quoted(named), Quoted(to)),
                           QStringLiteral("replace the link with the document itself: rm %1, then "
                                          "copy the document there")
                               .arg(ShellQuoted(Relative(link))));
                any = true;
            }
            if (ref.file < 0 || !ref.caseMatch)
                continue;
            const QString onDisk = report_.files[size_t(ref.file)].path;
            if (!QByteArrayView(nativePaths_[size_t(ref.file)]).isValidUtf8())
                AddForLine(FindingKind::CaseMatch, i,
                           QStringLiteral("%1 is named in Windows-1251 bytes on disk, not in "
                                          "UTF-8: the program finds it only by the "
                                          "case-insensitive match")
                               .arg(Quoted(named)),
                           QStringLiteral("rename the folder's files to UTF-8: convmv -r -f "
                                          "cp1251 -t utf-8 --notest ."));
            else
                AddForLine(
                    FindingKind::CaseMatch, i,
                    QStringLiteral("%1 is found only by the case-insensitive match, as %2 "
                                   "on disk")
                        .arg(Quoted(named), Quoted(onDisk)),
                    QStringLiteral("rename %1 to %2, or write the base name as it is on "
                                   "disk")
                        .arg(Quoted(onDisk), Quoted(DecodeCp1251(slashed) +
                                                    QLatin1String(DocumentExtension(kKinds[k])))));
        }
        if (!any)
            AddForLine(FindingKind::NoDocuments, i,
                       QStringLiteral("no document of base name %1 exists: all three buttons "
                                      "stay disabled")
                           .arg(Quoted(DecodeCp1251(base))),
                       noDocumentsHint);
    }
    if (utf8Lines > 0) {
        const QString lines =
            utf8Lines == 1 ? QStringLiteral("the line looks")
                           : QStringLiteral("%1 lines look (this is the first)").arg(utf8Lines);
        AddForLine(FindingKind::Utf8Text, firstUtf8,
                   QStringLiteral("%1 like UTF-8, but the catalogue is read as Windows-1251: it "
                                  "is shown as %2")
                       .arg(lines, Quoted(DecodeCp1251(catalogue.Line(firstUtf8)))),
                   QStringLiteral("iconv -f UTF-8 -t CP1251 %1 > Descript.map.new, then rename "
                                  "it")
                       .arg(ShellQuoted(report_.cataloguePath)));
    }
}

void CourseCheck::FindFileFaults() {
    const QString resave = QStringLiteral(
        "open it in a word processor and save it under this name as Rich Text Format");
    for (const DocumentFile& file : report_.files) {
        switch (file.status) {
        case DocumentStatus::Folder:
            Add(FindingKind::DocumentUnopenable, file.path, 0,
                QStringLiteral("a folder stands where the document should be"),
                QStringLiteral("rename the folder"));
            continue;
        case DocumentStatus::NotReadable:
        case DocumentStatus::Locked:
            Add(FindingKind::DocumentUnopenable, file.path, 0,
                QStringLiteral("%1: the viewer shows \"%2\"")
                    .arg(QLatin1String(StatusText(file.status)), file.failure));
            break;
        case DocumentStatus::TooLarge:
            Add(FindingKind::TooLarge, file.path, 0,
                QStringLiteral("too large for the viewer: %1 bytes, the bound is %2")
                    .arg(file.bytes)
                    .arg(CheckBounds::kDocumentBytes),
                QStringLiteral("split the document, or make its pictures smaller"));
            break;
        case DocumentStatus::Missing:
        case DocumentStatus::BrokenLink:
        case DocumentStatus::Rtf:
        case DocumentStatus::PlainText:
            break;
        }
        NoteMode(file.path, file.mode, "the document");
        if (file.otherFormat)
            Add(FindingKind::OtherFormat, file.path, 0,
                QStringLiteral("the file is %1, not RTF or plain text: the viewer shows its "
                               "bytes as text")
                    .arg(QLatin1String(file.otherFormat)),
                resave);
        // An unknown code page is told by the reader ("read as Windows-1252"); the code-page
        // finding names only the pages the text is really read in.
        std::vector<int> known;
        bool has1251 = false;
        for (int page : file.eightBitCodePages) {
            has1251 = has1251 || page == 1251;
            if (page != 1251 && (SingleByteTable(page) || IsDoubleByteCodePage(page)))
                known.push_back(page);
        }
        for (size_t d = 0; d < file.diagnostics.size(); ++d) {
            const FilePlace place =
                d < file.diagnosticPlaces.size() ? file.diagnosticPlaces[d] : FilePlace{};
            Finding& f =
                Add(FindingKind::RtfReadInPart, file.path, place.line,
                    QStringLiteral("RTF read in part: %1").arg(file.diagnostics[d].message));
            f.column = place.column;
        }
        if (!has1251 && !known.empty()) {
            QStringList names;
            for (int page : known)
                names << QString::number(page);
            Add(FindingKind::RtfCodePage, file.path, 0,
                QStringLiteral("RTF with non-ASCII text and no Windows-1251 code page: its "
                               "8-bit text is read in code page %1")
                    .arg(names.join(QStringLiteral(", "))),
                QStringLiteral("save it again with Cyrillic text (\\ansicpg1251, fonts of "
                               "\\fcharset204)"));
        }
        if (file.textAfterEnd.line > 0) {
            Finding& f = Add(FindingKind::TextAfterEnd, file.path, file.textAfterEnd.line,
                             QStringLiteral("text after the document's closing brace: the "
                                            "viewer does not show it"),
                             QStringLiteral("move the text inside the document, before its "
                                            "last \"}\""));
            f.column = file.textAfterEnd.column;
        }
        for (const QString& message : file.decoderMessages)
            Add(FindingKind::RtfReadInPart, file.path, 0,
                QStringLiteral("a picture decoder says \"%1\"").arg(message))
                .severity = Severity::Note;
        for (const DocumentRemark& remark : file.pictures)
            Add(FindingKind::PictureNotShown, file.path, remark.place.line, remark.message,
                QStringLiteral("make the picture smaller or simpler and insert it again"))
                .column = remark.place.column;
        if (file.status == DocumentStatus::PlainText) {
            if (file.utf16Rtf) {
                Add(FindingKind::Utf16Text, file.path, 0,
                    QStringLiteral("RTF saved as %1 text: the viewer reads only 8-bit RTF, so it "
                                   "shows this file's control words as plain text")
                        .arg(QLatin1String(EncodingName(file.encoding))),
                    QStringLiteral("iconv -f UTF-16 -t CP1251 %1 > new, then rename it (RTF "
                                   "keeps its own escapes for other letters)")
                        .arg(ShellQuoted(file.path)));
            } else if (file.encoding == TextEncoding::Utf16Le ||
                       file.encoding == TextEncoding::Utf16Be) {
                Finding& f =
                    Add(FindingKind::Utf16Text, file.path, 0,
                        QStringLiteral("plain text in %1, told by its byte-order mark: the viewer "
                                       "reads it so")
                            .arg(QLatin1String(EncodingName(file.encoding))),
                        QStringLiteral("for the same file as the other documents: iconv -f UTF-16 "
                                       "-t CP1251"));
                f.severity = Severity::Note;
            } else if (file.looksLikeUtf16) {
                Add(FindingKind::Utf16Text, file.path, 0,
                    QStringLiteral("plain text that looks like UTF-16 without a byte-order "
                                   "mark: it is shown as Windows-1251, a NUL beside each letter"),
                    QStringLiteral("iconv -f UTF-16LE -t CP1251 %1 > new, then rename it")
                        .arg(ShellQuoted(file.path)));
            }
            if (file.looksLikeUtf8)
                Add(FindingKind::Utf8Text, file.path, 0,
                    QStringLiteral("plain text that looks like UTF-8, but it is shown as "
                                   "Windows-1251"),
                    QStringLiteral("iconv -f UTF-8 -t CP1251 %1 > new, then rename it")
                        .arg(ShellQuoted(file.path)));
        }
        if (file.loadMs >= slowNoteMs_) {
            Finding& f =
                Add(FindingKind::SlowDocument, file.path, 0,
                    QStringLiteral("the viewer's document took %1 ms to build here, against the "
                                   "bound of %2 ms in which a document should open")
                        .arg(file.loadMs)
                        .arg(kSlowDocumentMs),
                    QStringLiteral("split the document, or make its pictures and tables "
                                   "smaller"));
            if (file.loadMs < slowWarningMs_)
                f.severity = Severity::Note;
        }
    }
}

// The folders students must enter and list, and the documents no line reaches, in one
// walk over the folders as they were read.
void CourseCheck::FindFolderFaults() {
    QSet<QByteArray> reached = brokenLinks_;
    for (auto it = fileByPath_.cbegin(); it != fileByPath_.cend(); ++it)
        reached.insert(it.key());
    const QByteArray& root = report_.folder.Native();
    std::vector<QByteArray> pending{QByteArray()};
    std::vector<QByteArray> unreached;
    while (!pending.empty()) {
        const QByteArray relative = pending.back();
        pending.pop_back();
        const FolderIndex::Listing* listing = folders_.ListingOf(root + relative);
        if (!listing)
            continue;
        if ((listing->mode & (S_IROTH | S_IXOTH)) != (S_IROTH | S_IXOTH)) {
            const QString name = relative.isEmpty()
                                     ? QStringLiteral(".")
                                     : FilePath::FromNative(relative.chopped(1)).Text();
            Add(FindingKind::NotReadableByOthers, name, 0,
                QStringLiteral("the folder cannot be %1 by other users (mode %2): a student "
                               "running a copy made by someone else cannot open what is in it")
                    .arg(QLatin1String((listing->mode & S_IXOTH) == 0 ? "entered" : "listed"))
                    .arg(listing->mode, 4, 8, QLatin1Char('0')),
                QStringLiteral("chmod o+rx %1").arg(ShellQuoted(name)));
        }
        for (const FolderIndex::Entry& entry : listing->entries) {
            if (entry.name == "." || entry.name == "..")
                continue;
            if (entry.folder)
                pending.push_back(relative + entry.name + '/');
            else if (IsDocumentName(entry.name) && !reached.contains(root + relative + entry.name))
                unreached.push_back(relative + entry.name);
        }
    }
    std::sort(unreached.begin(), unreached.end());
    for (const QByteArray& relative : unreached)
        Add(FindingKind::UnreachedDocument, FilePath::FromNative(relative).Text(), 0,
            QStringLiteral("no catalogue line reaches this document"),
            QStringLiteral("add a line for it to the catalogue, or remove it"));
}

void CourseCheck::NoteCaseMatch(const QString& name, const FilePath& found, int line) {
    if (found != ContentPath(name))
        Add(FindingKind::CaseMatch, Relative(found), line + 1,
            QStringLiteral("%1 is found only by the case-insensitive match, as %2 on disk")
                .arg(Quoted(name), Quoted(Relative(found))),
            QStringLiteral("rename it to %1").arg(Quoted(name)));
}

// The About box's steps: the file read whole within its bound; an empty file gives no
// picture and no message; otherwise the decoder with the About box's settings.
void CourseCheck::CheckPicture() {
    const FilePath path = folders_.Find(QStringLiteral("Resource.dat")).path;
    const QString name = Relative(path);
    PictureResult& picture = report_.picture;
    picture.path = name;
    NoteCaseMatch(QStringLiteral("Resource.dat"), path, -1);
    struct stat st {};
    if (::stat(path.Native().constData(), &st) == 0) {
        picture.bytes = st.st_size;
        if (!S_ISDIR(st.st_mode))
            NoteMode(name, st.st_mode & 07777, "the About box picture");
    }
    const QString jpeg = QStringLiteral("save the picture as a JPEG (grey or colour, 333 x 399 "
                                        "pixels fills the frame) named Resource.dat");
    try {
        const QByteArray bytes = ReadWholeFile(path, CheckBounds::kPictureFileBytes);
        picture.bytes = bytes.size();
        if (bytes.isEmpty()) {
            Add(FindingKind::Picture, name, 0,
                QStringLiteral("the file is empty: the About box shows no picture, and says "
                               "nothing"),
                jpeg)
                .severity = Severity::Warning;
            return;
        }
        const QImage image = DecodeJpeg(bytes, TJPEGSettings{});
        picture.shown = true;
        picture.width = image.width();
        picture.height = image.height();
        return;
    } catch (const EFileTooLarge& e) {
        picture.message = FailureText(e.Message());
        Add(FindingKind::TooLarge, name, 0,
            QStringLiteral("too large for the viewer: %1 bytes, the bound is %2; the About box "
                           "shows \"%3\"")
                .arg(picture.bytes)
                .arg(CheckBounds::kPictureFileBytes)
                .arg(picture.message),
            jpeg);
        return;
    } catch (const Exception& e) {
        picture.message = FailureText(e.Message());
    }
    Add(FindingKind::Picture, name, 0,
        QStringLiteral("at start-up the program shows \"%1\" and the About box has no picture")
            .arg(picture.message),
        jpeg);
}

// The program may go by another name (the window's title is taken from it), so any
// executable of the folder's own will do, but the checker itself.
void CourseCheck::CheckExecutable() {
    const QByteArray& root = report_.folder.Native();
    const FolderIndex::Listing* listing = folders_.ListingOf(root);
    if (!listing)
        return;
    for (const FolderIndex::Entry& entry : listing->entries) {
        if (entry.folder || entry.name == "labdesk-check" || entry.name == "." ||
            entry.name == "..")
            continue;
        const QByteArray path = root + entry.name;
        struct stat st {};
        if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 0111) == 0)
            continue;
        const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        char magic[4] = {};
        const bool elf = ::read(fd, magic, 4) == 4 && std::memcmp(magic,
                                                                  "\x7F"
                                                                  "ELF",
                                                                  4) == 0;
        ::close(fd);
        if (elf)
            return;
    }
    Add(FindingKind::NoExecutable, QStringLiteral("."), 0,
        QStringLiteral("no labdesk executable in the folder: students have nothing to start"),
        QStringLiteral("copy labdesk into the folder from an installed course (cmake --install "
                       "puts it there)"));
}
