#include "toolkit/TListBox.h"

#include "toolkit/TForm.h"

#include "base/CodePage.h"
#include "base/Exception.h"

#include <QKeyEvent>
#include <new>

namespace {
int defaultCapacity = 0x7FFFFFFE;
}

TListBoxItems::TListBoxItems(QObject* parent)
    : QAbstractListModel(parent), capacity_(defaultCapacity) {}

void TListBoxItems::SetDefaultCapacity(int capacity) {
    defaultCapacity = capacity;
}

void TListBoxItems::Add(QByteArrayView text) {
    if (Count() >= capacity_)
        throw EOutOfResources(QStringLiteral("Unable to insert a line"));
    try {
        offsets_.push_back(buffer_.size());
        buffer_.append(text.data(), text.size());
    } catch (const std::bad_alloc&) {
        if (offsets_.size() > size_t(buffer_.size()) || offsets_.size() > size_t(Count()))
            offsets_.pop_back();
        throw EOutOfResources(QStringLiteral("Unable to insert a line"));
    }
    if (updating_ == 0) {
        beginInsertRows({}, announced_, Count() - 1);
        announced_ = Count();
        endInsertRows();
    }
}

QString TListBoxItems::Text(int index) const {
    if (index < 0 || index >= Count())
        return {};
    const qsizetype begin = offsets_[size_t(index)];
    const qsizetype end = index + 1 < Count() ? offsets_[size_t(index) + 1] : buffer_.size();
    return DecodeCp1251(QByteArrayView(buffer_.constData() + begin, end - begin));
}

void TListBoxItems::BeginUpdate() {
    if (updating_++ == 0)
        announced_ = Count();
}

void TListBoxItems::EndUpdate() {
    if (updating_ == 0 || --updating_ != 0 || announced_ == Count())
        return;
    beginInsertRows({}, announced_, Count() - 1);
    announced_ = Count();
    endInsertRows();
}

int TListBoxItems::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : announced_;
}

QVariant TListBoxItems::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return Text(index.row());
}

namespace {

// The list's selection, which takes no change while the list's window is blocked by a
// modal one. Qt keeps the mouse and the keyboard from a blocked window, but a screen
// reader selects an entry through the selection itself.
class ListSelection : public QItemSelectionModel {
public:
    ListSelection(QAbstractItemModel* model, QWidget* view)
        : QItemSelectionModel(model, view), view_(view) {}
    void select(const QModelIndex& index, SelectionFlags command) override {
        if (!IsBlockedByModalWindow(view_))
            QItemSelectionModel::select(index, command);
    }
    void select(const QItemSelection& selection, SelectionFlags command) override {
        if (!IsBlockedByModalWindow(view_))
            QItemSelectionModel::select(selection, command);
    }

private:
    QWidget* view_;
};

} // namespace

TListBox::TListBox(QWidget* parent) : QListView(parent), items_(new TListBoxItems(this)) {
    setModel(items_);
    QItemSelectionModel* qtSelection = selectionModel();
    setSelectionModel(new ListSelection(items_, this));
    qtSelection->deleteLater(); // the view's first one, no longer used
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setTextElideMode(Qt::ElideNone);
    setFocusPolicy(Qt::StrongFocus);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { emit Click(); });
    connect(this, &QAbstractItemView::clicked, this, [this] { emit Click(); });
}

int TListBox::ItemIndex() const {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

QItemSelectionModel::SelectionFlags TListBox::selectionCommand(const QModelIndex& index,
                                                               const QEvent* event) const {
    // Qt's single selection lets a click beside the entries, a Ctrl+click or Ctrl+Space
    // take the selection away; here they leave it alone (or select the entry).
    if (!index.isValid())
        return QItemSelectionModel::NoUpdate;
    const QItemSelectionModel::SelectionFlags command = QListView::selectionCommand(index, event);
    if (command & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle))
        return QItemSelectionModel::ClearAndSelect;
    return command;
}

void TListBox::keyPressEvent(QKeyEvent* event) {
    // With no entry selected, Qt moves from an entry it made current without selecting it,
    // so Home or Up select nothing. A list box selects the first entry for them, and the
    // last (or a page down from the first) for End and Page Down.
    const int count = model()->rowCount();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (ItemIndex() >= 0 || count == 0 || modifiers != Qt::NoModifier)
        return QListView::keyPressEvent(event);
    const QModelIndex first = model()->index(0, 0);
    switch (event->key()) {
    case Qt::Key_Home:
    case Qt::Key_Up:
    case Qt::Key_PageUp:
    case Qt::Key_Down:
        selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect);
        event->accept();
        return;
    case Qt::Key_End:
    case Qt::Key_PageDown:
        selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
        QListView::keyPressEvent(event);
        if (ItemIndex() < 0) // a list of one entry: nowhere to move
            selectionModel()->setCurrentIndex(currentIndex(), QItemSelectionModel::ClearAndSelect);
        return;
    default:
        return QListView::keyPressEvent(event);
    }
}
