#pragma once

#include "base/FilePath.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <memory>
#include <vector>

// The folders of a course, each read once, and the program's lookup of a content path over
// them: the exact name first, then each folder and file name without regard to letter
// case. The program reads a folder again for every name it looks up; a catalogue of a
// million lines in a sub-folder cannot be checked that way.
class FolderIndex {
public:
    struct Entry {
        QByteArray name;     // in the file system's bytes
        bool folder = false; // a folder, not through a link
        bool link = false;   // a symbolic link
    };
    struct Listing {
        std::vector<Entry> entries;
        unsigned mode = 0; // the folder's own permission bits
        QHash<QByteArray, int> byName;
        QHash<QString, std::vector<int>> byFolded; // by the case-folded text of the name
        // FoldedHash of each name: the entry, or -1 when several names share it.
        QHash<quint64, int> byFoldedHash;
    };
    struct Found {
        FilePath path;       // what the program would open
        bool exists = false; // an entry stands at that path (it may be a broken link)
    };

    // `root` ends with "/".
    explicit FolderIndex(FilePath root);
    // What the program's lookup finds for a name with "/" as its folder separator.
    Found Find(const QString& name);
    // False when a Windows-1251 name with "/" separators cannot lead to any entry, not even
    // without regard to case: told without decoding the name, for the million names of a
    // catalogue that lead nowhere. True when it may, or when only Find can tell.
    bool MayExist(QByteArrayView cp1251Name);
    // A folder's entries; null when it cannot be read. `folder` ends with "/".
    const Listing* ListingOf(const QByteArray& folder);

private:
    bool EntryExists(const QByteArray& folder, const QByteArray& name);
    QByteArray MatchIgnoringCase(const QByteArray& folder, const QString& name);

    FilePath root_;
    QHash<QByteArray, std::shared_ptr<const Listing>> listings_; // null: unreadable
};
