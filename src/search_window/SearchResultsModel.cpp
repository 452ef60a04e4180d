#include "search_window/SearchResultsModel.h"

SearchResultsModel::SearchResultsModel(QObject* parent, std::function<QString(int)> title)
    : QAbstractListModel(parent), title_(std::move(title)) {}

QString SearchResultsModel::DocumentCaption(DocumentKind kind) {
    switch (kind) {
    case DocumentKind::Theory:
        return QStringLiteral("Теоретические сведения");
    case DocumentKind::Tasks:
        return QStringLiteral("Индивидуальные задания");
    case DocumentKind::Questions:
        return QStringLiteral("Контрольные вопросы");
    }
    return {};
}

void SearchResultsModel::SetHits(const CourseHits& hits) {
    beginResetModel();
    hits_ = hits;
    rows_.clear();
    int lab = -1;
    for (int d = 0; d < int(hits_.documents.size()); ++d) {
        const DocumentHits& document = hits_.documents[std::size_t(d)];
        if (document.line != lab) {
            lab = document.line;
            rows_.push_back({RowKind::Lab, d, -1});
        }
        rows_.push_back({RowKind::Document, d, -1});
        for (int m = 0; m < int(document.first.size()); ++m)
            rows_.push_back({RowKind::Match, d, m});
    }
    endResetModel();
}

void SearchResultsModel::Clear() {
    SetHits(CourseHits{});
}

const DocumentHits& SearchResultsModel::DocumentAt(int row) const {
    return hits_.documents[std::size_t(rows_[std::size_t(row)].document)];
}

int SearchResultsModel::OrdinalAt(int row) const {
    const Row& r = rows_[std::size_t(row)];
    return r.match < 0 ? 0 : DocumentAt(row).first[std::size_t(r.match)].ordinal;
}

int SearchResultsModel::OpenableRow(int row, int direction) const {
    for (; row >= 0 && row < int(rows_.size()); row += direction)
        if (rows_[std::size_t(row)].kind != RowKind::Lab)
            return row;
    return -1;
}

int SearchResultsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant SearchResultsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return {};
    const Row& row = rows_[std::size_t(index.row())];
    const DocumentHits& document = hits_.documents[std::size_t(row.document)];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        switch (row.kind) {
        case RowKind::Lab:
            return title_(document.line);
        case RowKind::Document:
            return QStringLiteral("%1: %2").arg(DocumentCaption(document.kind)).arg(document.count);
        case RowKind::Match:
            return document.first[std::size_t(row.match)].text;
        }
        return {};
    case kKindRole:
        return int(row.kind);
    case kMatchAtRole:
        return row.kind == RowKind::Match
                   ? QVariant(qlonglong(document.first[std::size_t(row.match)].at))
                   : QVariant();
    case kMatchLengthRole:
        return row.kind == RowKind::Match
                   ? QVariant(qlonglong(document.first[std::size_t(row.match)].length))
                   : QVariant();
    default:
        return {};
    }
}

Qt::ItemFlags SearchResultsModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return Qt::NoItemFlags;
    // A lab's row is a heading: it opens nothing and the selection passes over it.
    if (rows_[std::size_t(index.row())].kind == RowKind::Lab)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
