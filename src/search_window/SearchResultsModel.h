#pragma once

#include "course/Catalogue.h"
#include "course_search/CourseHits.h"

#include <QAbstractListModel>
#include <functional>
#include <vector>

// The results of a course search as rows of a list: each lab that has matches, under it
// each of its documents with the number of matches, under that the first matches' lines.
class SearchResultsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class RowKind { Lab, Document, Match };
    // Where the match of a row starts in its text, and its length (Match rows).
    static constexpr int kMatchAtRole = Qt::UserRole + 1;
    static constexpr int kMatchLengthRole = Qt::UserRole + 2;
    static constexpr int kKindRole = Qt::UserRole + 3;

    // `title` gives the lab title of a catalogue line.
    SearchResultsModel(QObject* parent, std::function<QString(int line)> title);

    void SetHits(const CourseHits& hits);
    void Clear();
    const CourseHits& Hits() const { return hits_; }

    RowKind KindAt(int row) const { return rows_[std::size_t(row)].kind; }
    // The document a Document or Match row leads to, and which of its matches (from 0).
    const DocumentHits& DocumentAt(int row) const;
    int OrdinalAt(int row) const;
    // The nearest row at or past `row` in the direction (+1 or -1) that opens something.
    int OpenableRow(int row, int direction) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    static QString DocumentCaption(DocumentKind kind);

private:
    struct Row {
        RowKind kind;
        int document; // in hits_.documents
        int match;    // in its first lines; -1 for the document's own row
    };

    std::function<QString(int)> title_;
    CourseHits hits_;
    std::vector<Row> rows_;
};
