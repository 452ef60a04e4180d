#pragma once

#include "check/CourseReport.h"
#include "check/FolderIndex.h"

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
    // A document that takes longer than this to open is a warning; the viewer's bound.
    static constexpr qint64 kSlowDocumentMs = 2000;

    // `folder` ends with "/".
    explicit CourseCheck(FilePath folder);

    // Documents slower than `noteMs` to open are a note, slower than `warningMs` a warning.
    void SetSlowDocumentBounds(qint64 noteMs, qint64 warningMs);
    Outcome Run(const Progress& progress = {});
    // Why the folder or its catalogue could not be read, as the failure box would say it.
    const QString& Failure() const { return failure_; }
    const CourseReport& Report() const { return report_; }

private:
    bool LoadCatalogue();
    void FindCatalogueBytesFaults(const QByteArray& bytes);
    void IndexTitles();
    int OwnerOf(QByteArrayView title) const;
    const std::array<DocumentRef, 3>& DocumentsOf(int owner);
    DocumentRef Resolve(QByteArrayView baseName, DocumentKind kind);
    DocumentRef ResolveAnew(const QByteArray& name);
    void FindLineFaults();
    void FindFileFaults();
    void FindFolderFaults();
    void CheckPicture();
    void CheckExecutable();
    void NoteCaseMatch(const QString& name, const FilePath& found, int line);
    QString Relative(const FilePath& path) const; // for display
    void NoteMode(const QString& relative, unsigned mode, const char* what);
    Finding& Add(FindingKind kind, const QString& path, int line, const QString& message,
                 const QString& hint = {});
    Finding& AddForLine(FindingKind kind, int catalogueLine, const QString& message,
                        const QString& hint = {});

    CourseReport report_;
    QString failure_;
    qint64 slowNoteMs_ = kSlowDocumentMs / 2;
    qint64 slowWarningMs_ = kSlowDocumentMs;
    FolderIndex folders_;
    // Titles by their Windows-1251 lower-case hash: the first line with each title, and
    // the next such first line with the same hash.
    QHash<quint64, int> titleHeads_;
    std::vector<int> titleNext_;
    // The documents of each owner line (index owner + 1), once found.
    std::vector<std::array<DocumentRef, 3>> byOwner_;
    std::vector<bool> ownerDone_;
    QHash<QByteArray, DocumentRef> byName_; // by Windows-1251 name, extension included
    QHash<QByteArray, int> fileByPath_;     // by native path
    std::vector<QByteArray> nativePaths_;   // of each file
    QSet<QByteArray> brokenLinks_;          // by native path
};
