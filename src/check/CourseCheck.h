#pragma once

#include "check/CourseReport.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <functional>

// Reads a course folder the way the program reads it (the catalogue, the paths with their
// case-insensitive match, the documents and the About box picture) and reports what a
// student will meet there. It reads nothing but the folder and writes nothing.
class CourseCheck {
public:
    enum class Outcome { Checked, FolderUnreadable, CatalogueUnreadable };
    // Called now and then while the catalogue's lines are checked.
    using Progress = std::function<void(qint64 done, qint64 total)>;

    // `folder` ends with "/".
    explicit CourseCheck(FilePath folder);

    Outcome Run(const Progress& progress = {});
    // Why the folder or its catalogue could not be read, as the failure box would say it.
    const QString& Failure() const { return failure_; }
    const CourseReport& Report() const { return report_; }

private:
    bool LoadCatalogue();
    void IndexTitles();
    int OwnerOf(QByteArrayView title) const;
    const std::array<DocumentRef, 3>& DocumentsOf(int owner);
    DocumentRef Resolve(QByteArrayView baseName, DocumentKind kind);
    DocumentRef ResolveAnew(const QByteArray& name);
    bool MayMatchIgnoringCase(QByteArrayView cp1251Name) const;
    void FindLineFaults();
    void FindFileFaults();
    void FindUnreachedDocuments();
    void CheckPicture();
    void NoteCaseMatch(const QString& name, const FilePath& found);
    QString Relative(const FilePath& path) const; // for display
    void NoteMode(const QString& relative, unsigned mode, const char* what);
    void Add(FindingKind kind, int line, const QString& path, const QString& message,
             qsizetype offset = -1);

    CourseReport report_;
    QString failure_;
    // Titles by their Windows-1251 lower-case hash: the first line with each title, and
    // the next such first line with the same hash.
    QHash<quint64, int> titleHeads_;
    std::vector<int> titleNext_;
    // The documents of each owner line (index owner + 1), once found.
    std::vector<std::array<DocumentRef, 3>> byOwner_;
    std::vector<bool> ownerDone_;
    QHash<QByteArray, DocumentRef> byName_; // by Windows-1251 name, extension included
    QHash<QByteArray, int> fileByPath_;     // by native path
    QSet<QString> folderNames_;             // the folder's entries, case-folded
};
