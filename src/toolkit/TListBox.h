#pragma once

#include <QAbstractListModel>
#include <QByteArrayView>
#include <QListView>
#include <vector>

// The entries of a list box, kept as the Windows-1251 bytes they were given in one
// buffer (a catalogue of a million lines stays a few tens of megabytes) and turned
// into text only for the rows that are painted.
class TListBoxItems : public QAbstractListModel {
    Q_OBJECT
public:
    explicit TListBoxItems(QObject* parent);

    // Appends an entry; throws EOutOfResources "Unable to insert a line" when the list
    // has no room for it.
    void Add(QByteArrayView cp1251Text);
    int Count() const { return int(offsets_.size()); }
    QString Text(int index) const;

    // Between these, Add announces nothing to the view; EndUpdate announces it all once.
    void BeginUpdate();
    void EndUpdate();

    // The number of entries the list can hold (the view counts rows in an int).
    void SetCapacity(int capacity) { capacity_ = capacity; }
    // The capacity lists made from now on start with (tests make a small one).
    static void SetDefaultCapacity(int capacity);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QByteArray buffer_;
    std::vector<qsizetype> offsets_;
    int capacity_;
    int updating_ = 0;
    int announced_ = 0;
};

// A single-selection list: no sorting, partial last row, scroll bar when needed. As in a
// single-selection list box of the class library, once an entry is selected no click or
// key clears the selection; it only moves.
class TListBox : public QListView {
    Q_OBJECT
public:
    explicit TListBox(QWidget* parent);
    TListBoxItems& Items() { return *items_; }
    int ItemIndex() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;

signals:
    // The user selected an entry with the mouse or the keyboard.
    void Click();

private:
    TListBoxItems* items_;
};
