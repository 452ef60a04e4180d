#include "check/CourseCheck.h"

#include "base/CodePage.h"
#include "base/Exception.h"
#include "base/FileIO.h"
#include "check/CheckBounds.h"
#include "check/DocumentCheck.h"
#include "course/FailureText.h"
#include "course/ProgramFolder.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

namespace {

constexpr DocumentKind kKinds[3] = {DocumentKind::Theory, DocumentKind::Tasks,
                                    DocumentKind::Questions};
constexpr qint64 kProgressEvery = 4096;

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

bool IsFolder(const FilePath& path) {
    struct stat st {};
    return ::stat(path.Native().constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsDocumentName(QByteArrayView name) {
    if (name.size() < 4)
        return false;
    const QByteArray extension = name.last(4).toByteArray().toLower();
    return extension == ".thr" || extension == ".tsk" || extension == ".qst";
}

// The document files below a folder, as paths relative to `root`, in the file system's
// bytes. Links to folders are not followed.
void ListDocuments(const QByteArray& root, const QByteArray& relative,
                   std::vector<QByteArray>& out) {
    DIR* dir = ::opendir((root + relative).constData());
    if (!dir)
        return;
    std::vector<QByteArray> folders;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        if (::lstat((root + relative + name).constData(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            folders.push_back(relative + name + '/');
        else if (IsDocumentName(name))
            out.push_back(relative + name);
    }
    ::closedir(dir);
    for (const QByteArray& folder : folders)
        ListDocuments(root, folder, out);
}

QString Quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString Title(const Catalogue& catalogue, int line) {
    return DecodeCp1251(catalogue.TitleAt(line));
}

} // namespace

CourseCheck::CourseCheck(FilePath folder) {
    report_.folder = std::move(folder);
}

QString CourseCheck::Relative(const FilePath& path) const {
    const QByteArray& native = path.Native();
    const QByteArray& folder = report_.folder.Native();
    return native.startsWith(folder) ? FilePath::FromNative(native.mid(folder.size())).Text()
                                     : path.Text();
}

CourseCheck::Outcome CourseCheck::Run(const Progress& progress) {
    SetProgramFolder(report_.folder);
    DIR* dir = ::opendir(report_.folder.Native().constData());
    if (!dir) {
        failure_ = QStringLiteral("Cannot read folder %1").arg(report_.folder.Text());
        return Outcome::FolderUnreadable;
    }
    // Names as the case-insensitive match sees them.
    while (const dirent* entry = ::readdir(dir))
        folderNames_.insert(FileNameText(entry->d_name).toCaseFolded());
    ::closedir(dir);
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
    FindUnreachedDocuments();
    CheckPicture();
    return Outcome::Checked;
}

bool CourseCheck::LoadCatalogue() {
    const QString name = QStringLiteral("Descript.map");
    const FilePath path = FindContentPath(name);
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
    NoteCaseMatch(name, path);
    struct stat st {};
    if (::stat(path.Native().constData(), &st) == 0)
        NoteMode(Relative(path), st.st_mode & 07777, "the catalogue");
    report_.catalogue.LoadBytes(std::move(bytes));
    return true;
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
        QByteArrayView baseName;
        if (owner >= 0) {
            const QByteArrayView line = report_.catalogue.Line(owner);
            baseName = line.sliced(line.indexOf('=') + 1);
        }
        for (int k = 0; k < 3; ++k)
            byOwner_[slot][size_t(k)] = Resolve(baseName, kKinds[k]);
        ownerDone_[slot] = true;
    }
    return byOwner_[slot];
}

// Whether a catalogue name can lead anywhere: its first name must be an entry of the course
// folder, exactly or without regard to case (the folder is listed once, at the start).
// Names that leave the folder ("", ".", "..") are left to the lookup itself.
bool CourseCheck::MayMatchIgnoringCase(QByteArrayView cp1251Name) const {
    qsizetype end = 0;
    while (end < cp1251Name.size() && cp1251Name[end] != '\\' && cp1251Name[end] != '/')
        ++end;
    const QByteArrayView first = cp1251Name.first(end);
    return first.isEmpty() || first == "." || first == ".." ||
           folderNames_.contains(DecodeCp1251(first).toCaseFolded());
}

DocumentRef CourseCheck::Resolve(QByteArrayView baseName, DocumentKind kind) {
    QByteArray name = baseName.toByteArray();
    name += DocumentExtension(kind);
    // A name the folder does not hold, not even in another letter case, is missing: a
    // million of them cost no system call.
    if (!MayMatchIgnoringCase(name))
        return {};
    const auto known = byName_.constFind(name);
    if (known != byName_.constEnd())
        return known.value();
    DocumentRef ref = ResolveAnew(name);
    byName_.insert(name, ref);
    return ref;
}

// The program's own lookup, then the file read once, however many names lead to it.
DocumentRef CourseCheck::ResolveAnew(const QByteArray& name) {
    QByteArray slashed = name;
    slashed.replace('\\', '/');
    const QString text = DecodeCp1251(slashed);
    const FilePath exact = ContentPath(text);
    const FilePath path = FindContentPath(text);
    DocumentRef ref;
    ref.caseMatch = path != exact;
    const bool folder = IsFolder(path);
    if (!folder && !FileExists(path))
        return ref;
    const auto known = fileByPath_.constFind(path.Native());
    if (known != fileByPath_.constEnd()) {
        ref.file = known.value();
        return ref;
    }
    const QString relative = Relative(path);
    DocumentFile file;
    if (folder) {
        file.path = relative;
        file.status = DocumentStatus::Folder;
    } else {
        file = CheckDocumentFile(path, relative);
    }
    ref.file = int(report_.files.size());
    fileByPath_.insert(path.Native(), ref.file);
    report_.files.push_back(std::move(file));
    return ref;
}

void CourseCheck::Add(FindingKind kind, int line, const QString& path, const QString& message,
                      qsizetype offset) {
    report_.findings.push_back({kind, line, path, offset, message});
}

void CourseCheck::NoteMode(const QString& relative, unsigned mode, const char* what) {
    if ((mode & S_IROTH) == 0)
        Add(FindingKind::NotReadableByOthers, -1, relative,
            QStringLiteral("%1 is not readable by other users (mode %2): a student running a "
                           "copy made by someone else cannot open it")
                .arg(QLatin1String(what))
                .arg(mode, 4, 8, QLatin1Char('0')));
}

void CourseCheck::FindLineFaults() {
    const Catalogue& catalogue = report_.catalogue;
    const int count = catalogue.LineCount();
    if (count > 0 && catalogue.Line(0).startsWith("\xEF\xBB\xBF"))
        Add(FindingKind::ByteOrderMark, 0, {},
            QStringLiteral("the first title starts with the UTF-8 byte-order mark, which is "
                           "shown as the letters \"%1\"")
                .arg(DecodeCp1251("\xEF\xBB\xBF")));
    for (int i = 0; i < count; ++i) {
        const QByteArrayView line = catalogue.Line(i);
        const CatalogueLine& entry = report_.lines[size_t(i)];
        const bool hasEquals = line.contains('=');
        if (!hasEquals || catalogue.TitleAt(i).isEmpty()) {
            QString leads = QStringLiteral("it leads to the base name of line %1").arg(entry.owner);
            if (entry.owner < 0)
                leads = QStringLiteral("it leads to the documents of an empty base name");
            else if (entry.owner == i)
                leads = QStringLiteral("it leads to its own base name");
            Add(FindingKind::EmptyEntry, i, {},
                (hasEquals ? QStringLiteral("empty title: shown as an empty entry; ")
                           : QStringLiteral("no \"=\": shown as an empty entry; ")) +
                    leads);
        } else if (entry.owner != i) {
            const QByteArrayView own = line.sliced(line.indexOf('=') + 1);
            Add(FindingKind::ShadowedTitle, i, {},
                QStringLiteral("title %1 matches line %2 without regard to case, so its own "
                               "base name %3 is never used")
                    .arg(Quoted(Title(catalogue, i)))
                    .arg(entry.owner)
                    .arg(Quoted(DecodeCp1251(own))));
        }
        // The mark has a finding of its own; the rest of the line tells whether it is UTF-8.
        const QByteArrayView text =
            i == 0 && line.startsWith("\xEF\xBB\xBF") ? line.sliced(3) : line;
        if (LooksLikeUtf8(text))
            Add(FindingKind::Utf8Text, i, QStringLiteral("Descript.map"),
                QStringLiteral("the line looks like UTF-8, but the catalogue is read as "
                               "Windows-1251: it is shown as %1")
                    .arg(Quoted(DecodeCp1251(line))));
        if (entry.owner != i || catalogue.TitleAt(i).isEmpty())
            continue;
        // What the author fixes is the line whose base name the documents come from.
        bool any = false;
        for (int k = 0; k < 3; ++k) {
            const DocumentRef& ref = entry.documents[size_t(k)];
            any = any || ref.file >= 0;
            if (ref.file >= 0 && ref.caseMatch)
                Add(FindingKind::CaseMatch, i, report_.files[size_t(ref.file)].path,
                    QStringLiteral("%1 is found only by the case-insensitive match, as %2 on "
                                   "disk")
                        .arg(Quoted(DecodeCp1251(line.sliced(line.indexOf('=') + 1)) +
                                    QLatin1String(DocumentExtension(kKinds[k]))))
                        .arg(Quoted(report_.files[size_t(ref.file)].path)));
        }
        if (!any)
            Add(FindingKind::NoDocuments, i, {},
                QStringLiteral("no document of base name %1 exists: all three buttons stay "
                               "disabled")
                    .arg(Quoted(DecodeCp1251(line.sliced(line.indexOf('=') + 1)))));
    }
}

void CourseCheck::FindFileFaults() {
    for (const DocumentFile& file : report_.files) {
        switch (file.status) {
        case DocumentStatus::Folder:
            Add(FindingKind::DocumentUnopenable, -1, file.path,
                QStringLiteral("a folder stands where the document should be"));
            continue;
        case DocumentStatus::NotReadable:
        case DocumentStatus::Locked:
            Add(FindingKind::DocumentUnopenable, -1, file.path,
                QStringLiteral("%1: the viewer shows \"%2\"")
                    .arg(QLatin1String(StatusText(file.status)), file.failure));
            break;
        case DocumentStatus::TooLarge:
            Add(FindingKind::TooLarge, -1, file.path,
                QStringLiteral("too large for the viewer: %1 bytes, the bound is %2")
                    .arg(file.bytes)
                    .arg(CheckBounds::kDocumentBytes));
            break;
        case DocumentStatus::Missing:
        case DocumentStatus::Rtf:
        case DocumentStatus::PlainText:
            break;
        }
        NoteMode(file.path, file.mode, "the document");
        for (const RtfDiagnostic& d : file.diagnostics)
            Add(FindingKind::RtfReadInPart, -1, file.path,
                QStringLiteral("RTF read in part, at byte %1: %2").arg(d.offset).arg(d.message),
                d.offset);
        const auto& pages = file.eightBitCodePages;
        if (!pages.empty() && std::find(pages.begin(), pages.end(), 1251) == pages.end()) {
            QStringList names;
            for (int page : pages)
                names << QString::number(page);
            Add(FindingKind::RtfCodePage, -1, file.path,
                QStringLiteral("RTF with non-ASCII text and no Windows-1251 code page: its "
                               "8-bit text is read in code page %1")
                    .arg(names.join(QStringLiteral(", "))));
        }
        if (file.looksLikeUtf8)
            Add(FindingKind::Utf8Text, -1, file.path,
                QStringLiteral("plain text that looks like UTF-8, but it is shown as "
                               "Windows-1251"));
    }
}

void CourseCheck::FindUnreachedDocuments() {
    QSet<QByteArray> reached;
    for (auto it = fileByPath_.cbegin(); it != fileByPath_.cend(); ++it)
        reached.insert(it.key());
    std::vector<QByteArray> documents;
    ListDocuments(report_.folder.Native(), {}, documents);
    std::sort(documents.begin(), documents.end());
    for (const QByteArray& relative : documents)
        if (!reached.contains(report_.folder.Native() + relative))
            Add(FindingKind::UnreachedDocument, -1, FilePath::FromNative(relative).Text(),
                QStringLiteral("no catalogue line reaches this document"));
}

void CourseCheck::NoteCaseMatch(const QString& name, const FilePath& found) {
    if (found != ContentPath(name))
        Add(FindingKind::CaseMatch, -1, Relative(found),
            QStringLiteral("%1 is found only by the case-insensitive match, as %2 on disk")
                .arg(Quoted(name), Quoted(Relative(found))));
}

// The About box's steps: the file read whole within its bound; an empty file gives no
// picture and no message; otherwise the decoder with the About box's settings.
void CourseCheck::CheckPicture() {
    const FilePath path = FindContentPath(QStringLiteral("Resource.dat"));
    const QString name = Relative(path);
    PictureResult& picture = report_.picture;
    NoteCaseMatch(QStringLiteral("Resource.dat"), path);
    struct stat st {};
    if (::stat(path.Native().constData(), &st) == 0) {
        picture.bytes = st.st_size;
        if (!S_ISDIR(st.st_mode))
            NoteMode(name, st.st_mode & 07777, "the About box picture");
    }
    try {
        const QByteArray bytes = ReadWholeFile(path, CheckBounds::kPictureFileBytes);
        picture.bytes = bytes.size();
        if (bytes.isEmpty()) {
            Add(FindingKind::Picture, -1, name,
                QStringLiteral("the file is empty: the About box shows no picture, and says "
                               "nothing"));
            return;
        }
        const QImage image = DecodeJpeg(bytes, TJPEGSettings{});
        picture.shown = true;
        picture.width = image.width();
        picture.height = image.height();
        return;
    } catch (const EFileTooLarge& e) {
        picture.message = FailureText(e.Message());
        Add(FindingKind::TooLarge, -1, name,
            QStringLiteral("too large for the viewer: %1 bytes, the bound is %2; the About box "
                           "shows \"%3\"")
                .arg(picture.bytes)
                .arg(CheckBounds::kPictureFileBytes)
                .arg(picture.message));
        return;
    } catch (const Exception& e) {
        picture.message = FailureText(e.Message());
    }
    Add(FindingKind::Picture, -1, name,
        QStringLiteral("at start-up the program shows \"%1\" and the About box has no picture")
            .arg(picture.message));
}
