#pragma once

#include "course/Catalogue.h"
#include "course_search/CourseSearch.h"
#include "toolkit/TForm.h"

#include <QString>
#include <functional>

class QLineEdit;
class QListView;
class QModelIndex;
class SearchResultsModel;
class TLabel;

// The course search window: a find field over every lab's documents, searched as one
// types, with the results grouped by lab (in catalogue order) and by document, each
// document with its number of matches and the first matches' lines. Up and Down move
// through the results, Enter or a double click opens one, Escape closes the window.
class TSearchForm : public TForm {
    Q_OBJECT
public:
    // Opens a result: the lab's catalogue line, the document, the needle, and which match
    // of the document (from 0) is to be shown.
    using OpenResult =
        std::function<void(int line, DocumentKind kind, const QString& needle, int match)>;

    // The catalogue must outlive the window.
    TSearchForm(const Catalogue& catalogue, OpenResult open);
    ~TSearchForm() override;

    // Shows the window modally, the find field holding the last search, searched again so
    // that documents changed since are read again.
    int Execute();

    TLabel* Label1;
    QLineEdit* Edit1;
    QListView* ListView1;
    TLabel* Label2;

    void Edit1Change();
    void ListView1DblClick(const QModelIndex& index);
    // Opens the selected result, if any.
    void OpenSelected();

    const SearchResultsModel& Results() const { return *results_; }
    const CourseSearch& Search() const { return search_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SearchReading(int done, int total);
    void SearchFound(const CourseHits& hits);
    void MoveSelection(int direction);
    void Select(int row);

    const Catalogue& catalogue_;
    OpenResult open_;
    CourseSearch search_;
    SearchResultsModel* results_;
};
