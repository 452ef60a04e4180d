#include "search_window/SearchForm.h"

#include "base/CodePage.h"
#include "forms/SearchFormLayout.h"
#include "search_window/SearchResultDelegate.h"
#include "search_window/SearchResultsModel.h"
#include "toolkit/ConnectHandler.h"
#include "toolkit/Design.h"
#include "toolkit/TLabel.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QShortcut>

namespace L = SearchFormLayout;

namespace {

// The Russian plural: 1 документ, 2 документа, 5 документов (21 документ, 11 документов).
int PluralForm(int n) {
    const int tens = n % 100, units = n % 10;
    if (units == 1 && tens != 11)
        return 0;
    if (units >= 2 && units <= 4 && (tens < 12 || tens > 14))
        return 1;
    return 2;
}

QString Counted(int n, const char16_t* one, const char16_t* few, const char16_t* many) {
    const char16_t* forms[] = {one, few, many};
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf16(forms[PluralForm(n)]));
}

QString FootText(const CourseHits& hits) {
    QString foot;
    if (!hits.needle.isEmpty()) {
        int matches = 0;
        for (const DocumentHits& d : hits.documents)
            matches += d.count;
        const int documents = int(hits.documents.size());
        foot = documents == 0
                   ? QStringLiteral("Нет совпадений")
                   : QStringLiteral("Совпадений: %1 в %2")
                         .arg(matches)
                         .arg(Counted(documents, u"документе", u"документах", u"документах"));
    }
    if (hits.unreadable > 0) {
        if (!foot.isEmpty())
            foot += QStringLiteral(". ");
        foot += Counted(hits.unreadable, u"документ не прочитан", u"документа не прочитаны",
                        u"документов не прочитаны");
    }
    return foot;
}

} // namespace

TSearchForm::TSearchForm(const Catalogue& catalogue, OpenResult open)
    : TForm(L::SearchForm), catalogue_(catalogue), open_(std::move(open)), search_(catalogue) {
    Label1 = Create(Client(), L::Label1);
    Edit1 = new QLineEdit(Client());
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(L::Edit1);
    Edit1->setAccessibleName(QStringLiteral("Найти"));
    ListView1 = new QListView(Client());
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setGeometry(L::ListView1);
    ListView1->setAccessibleName(QStringLiteral("Результаты поиска"));
    ListView1->setUniformItemSizes(true);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Label2 = Create(Client(), L::Label2);

    results_ = new SearchResultsModel(
        this, [this](int line) { return DecodeCp1251(catalogue_.TitleAt(line)); });
    ListView1->setModel(results_);
    ListView1->setItemDelegate(new SearchResultDelegate(ListView1));
    Edit1->installEventFilter(this);
    ListView1->installEventFilter(this);
    setTabOrder(Edit1, ListView1);
    SetActiveControl(Edit1);

    ConnectHandler(Edit1, &QLineEdit::textChanged, this, &TSearchForm::Edit1Change);
    ConnectHandler(ListView1, &QListView::doubleClicked, this, &TSearchForm::ListView1DblClick);
    connect(&search_, &CourseSearch::Reading, this, &TSearchForm::SearchReading);
    connect(&search_, &CourseSearch::Found, this, &TSearchForm::SearchFound);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [this] { SetModalResult(mrCancel); });
}

TSearchForm::~TSearchForm() = default;

int TSearchForm::Execute() {
    SetActiveControl(Edit1);
    Edit1->selectAll();
    if (!Edit1->text().isEmpty())
        search_.Find(Edit1->text());
    return ShowModal();
}

void TSearchForm::Edit1Change() {
    search_.Find(Edit1->text());
    if (Edit1->text().isEmpty()) {
        results_->Clear();
        Label2->SetCaption({});
        ListView1->setAccessibleName(QStringLiteral("Результаты поиска"));
    }
}

void TSearchForm::SearchReading(int done, int total) {
    Label2->SetCaption(QStringLiteral("Чтение документов: %1 из %2").arg(done).arg(total));
}

void TSearchForm::SearchFound(const CourseHits& hits) {
    if (hits.needle != Edit1->text())
        return; // the field has changed since: its own search is on its way
    results_->SetHits(hits);
    Label2->SetCaption(FootText(hits));
    // A screen reader says what the results are for.
    ListView1->setAccessibleName(hits.needle.isEmpty()
                                     ? QStringLiteral("Результаты поиска")
                                     : QStringLiteral("Результаты поиска «%1»").arg(hits.needle));
    Select(results_->OpenableRow(0, +1));
}

void TSearchForm::Select(int row) {
    if (row < 0) {
        ListView1->clearSelection();
        return;
    }
    const QModelIndex index = results_->index(row);
    ListView1->setCurrentIndex(index);
    ListView1->scrollTo(index);
}

void TSearchForm::MoveSelection(int direction) {
    const QModelIndex current = ListView1->currentIndex();
    const int from = current.isValid() ? current.row() + direction : (direction > 0 ? 0 : -1);
    const int row = results_->OpenableRow(from, direction);
    if (row >= 0)
        Select(row);
}

void TSearchForm::ListView1DblClick(const QModelIndex& index) {
    if (index.isValid() && results_->KindAt(index.row()) != SearchResultsModel::RowKind::Lab)
        OpenSelected();
}

void TSearchForm::OpenSelected() {
    const QModelIndex current = ListView1->currentIndex();
    if (!current.isValid() || results_->KindAt(current.row()) == SearchResultsModel::RowKind::Lab)
        return;
    const DocumentHits& document = results_->DocumentAt(current.row());
    // Back from the viewer, the focus returns where it was.
    SetActiveControl(focusWidget() ? focusWidget() : Edit1);
    open_(document.line, document.kind, results_->Hits().needle,
          results_->OrdinalAt(current.row()));
}

bool TSearchForm::eventFilter(QObject* watched, QEvent* event) {
    if ((watched != Edit1 && watched != ListView1) || event->type() != QEvent::KeyPress)
        return TForm::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    switch (key->key()) {
    case Qt::Key_Down:
        MoveSelection(+1);
        return true;
    case Qt::Key_Up:
        MoveSelection(-1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Dispatch([this] { OpenSelected(); });
        return true;
    default:
        return false;
    }
}
