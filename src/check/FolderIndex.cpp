#include "check/FolderIndex.h"

#include "base/CodePage.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <dirent.h>
#include <sys/stat.h>

namespace {

// FNV-1a over the case-folded UTF-16 units of a name: equal for names that the program's
// case-insensitive comparison takes as equal, whichever encoding they came from.
constexpr quint64 kHashStart = 1469598103934665603ULL;
inline quint64 HashStep(quint64 h, char16_t folded) {
    return (h ^ folded) * 1099511628211ULL;
}

quint64 FoldedHash(const QString& text) {
    quint64 h = kHashStart;
    for (QChar c : text)
        h = HashStep(h, c.toCaseFolded().unicode());
    return h;
}

quint64 FoldedHash1251(QByteArrayView name) {
    static const std::array<char16_t, 256> kFolded = [] {
        std::array<char16_t, 256> table{};
        for (int b = 0; b < 256; ++b)
            table[size_t(b)] =
                QChar(Cp1251ToUnicode(static_cast<unsigned char>(b))).toCaseFolded().unicode();
        return table;
    }();
    quint64 h = kHashStart;
    for (char c : name)
        h = HashStep(h, kFolded[static_cast<unsigned char>(c)]);
    return h;
}

} // namespace

FolderIndex::FolderIndex(FilePath root) : root_(std::move(root)) {}

const FolderIndex::Listing* FolderIndex::ListingOf(const QByteArray& folder) {
    const auto known = listings_.constFind(folder);
    if (known != listings_.constEnd())
        return known.value().get();
    std::shared_ptr<Listing> listing;
    if (DIR* dir = ::opendir(folder.constData())) {
        listing = std::make_shared<Listing>();
        struct stat st {};
        if (::fstat(::dirfd(dir), &st) == 0)
            listing->mode = st.st_mode & 07777;
        while (const dirent* d = ::readdir(dir)) {
            Entry entry;
            entry.name = QByteArray(d->d_name);
            if (entry.name != "." && entry.name != ".." &&
                ::lstat((folder + entry.name).constData(), &st) == 0) {
                entry.folder = S_ISDIR(st.st_mode);
                entry.link = S_ISLNK(st.st_mode);
            }
            const int index = int(listing->entries.size());
            listing->byName.insert(entry.name, index);
            if (entry.name != "." && entry.name != "..") {
                const QString text = FileNameText(entry.name);
                listing->byFolded[text.toCaseFolded()].push_back(index);
                const quint64 h = FoldedHash(text);
                const auto known = listing->byFoldedHash.find(h);
                if (known == listing->byFoldedHash.end())
                    listing->byFoldedHash.insert(h, index);
                else
                    known.value() = -1;
            }
            listing->entries.push_back(std::move(entry));
        }
        ::closedir(dir);
    }
    listings_.insert(folder, listing);
    return listing.get();
}

bool FolderIndex::EntryExists(const QByteArray& folder, const QByteArray& name) {
    // "a//b" and the like: the path the kernel is given decides.
    if (!name.isEmpty() && !name.contains('/'))
        if (const Listing* listing = ListingOf(folder))
            return listing->byName.contains(name);
    struct stat st {};
    return ::lstat((folder + name).constData(), &st) == 0;
}

// The program's rule: the entry whose name equals the given one without regard to case,
// the first in byte order when several do.
QByteArray FolderIndex::MatchIgnoringCase(const QByteArray& folder, const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    const Listing* listing = ListingOf(folder);
    if (!listing)
        return {};
    const auto candidates = listing->byFolded.constFind(name.toCaseFolded());
    if (candidates == listing->byFolded.constEnd())
        return {};
    QByteArray best;
    for (int index : candidates.value()) {
        const QByteArray& entry = listing->entries[size_t(index)].name;
        if (FileNameText(entry).compare(name, Qt::CaseInsensitive) == 0 &&
            (best.isEmpty() || entry < best))
            best = entry;
    }
    return best;
}

bool FolderIndex::MayExist(QByteArrayView cp1251Name) {
    QByteArray folder = root_.Native();
    qsizetype begin = 0;
    for (;;) {
        qsizetype end = cp1251Name.indexOf('/', begin);
        const bool last = end < 0;
        if (last)
            end = cp1251Name.size();
        const QByteArrayView part = cp1251Name.sliced(begin, end - begin);
        if (part.isEmpty() || part == "." || part == "..")
            return true;
        const Listing* listing = ListingOf(folder);
        if (!listing)
            return true;
        const auto entry = listing->byFoldedHash.constFind(FoldedHash1251(part));
        if (entry == listing->byFoldedHash.constEnd())
            return false;
        if (last)
            return true;
        if (entry.value() < 0)
            return true; // several names in one folder that differ in case alone
        folder += listing->entries[size_t(entry.value())].name + '/';
        begin = end + 1;
    }
}

FolderIndex::Found FolderIndex::Find(const QString& name) {
    const QByteArray& root = root_.Native();
    Found found;
    found.path = root_.Appended(name.toUtf8());
    QByteArray resolved = root;
    const QStringList parts = name.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        const QByteArray bytes = part.toUtf8();
        QByteArray next = resolved + bytes;
        if (!EntryExists(resolved, bytes)) {
            const QByteArray match = MatchIgnoringCase(resolved, part);
            if (match.isEmpty())
                return found;
            next = resolved + match;
        }
        resolved = next;
        if (i + 1 < parts.size())
            resolved += '/';
    }
    found.path = FilePath::FromNative(resolved);
    found.exists = true;
    return found;
}
