#pragma once

#include "reading/DocumentSearch.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QShortcut;
class TRichEdit;
struct FindFieldDesign;

// A find field for a text area, hidden until asked for. Ctrl+F anywhere in the window opens
// it (so does F3 before anything was searched); typing finds as one types, without regard to
// case, highlights every match in view and the current one in the selection colour, and
// shows "n из m" or "Нет совпадений". Enter and F3 go to the next match, Shift+Enter and
// Shift+F3 to the previous one, wrapping at the ends. Escape, wherever the focus is in the
// window, closes it, leaves the current match selected and gives the focus back to the text. A new
// document closes it too.
class FindField : public QWidget {
    Q_OBJECT
public:
    FindField(QWidget* parent, TRichEdit* text);

    void Open();
    // Opens the field holding needle, with the match-th match (from 0) of the document
    // current once it is found (the last one when there are fewer).
    void OpenAt(const QString& needle, int match);
    void Close();
    void FindNext();
    void FindPrevious();

    bool IsOpen() const { return !isHidden(); }
    QLineEdit* Edit() const { return edit_; }
    // What the field says about the matches.
    QString Status() const;
    const DocumentSearch& Search() const { return search_; }
    DocumentSearch& Search() { return search_; }
    // The index of the current match among Search().Matches(), or -1.
    int Current() const { return current_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Pending { None, Next, Last };

    void LayOutParts();
    void Restart();
    // Ends a search still running, with what it found so far.
    void StopRunning();
    void Progressed();
    void Move(int direction);
    void SetCurrent(int index);
    void ShowStatus();
    void Highlight();
    void DocumentReplaced();

    TRichEdit* text_;
    // Kept: the filter sees the viewport's events while the text area is being destroyed,
    // when asking the area for it is no longer allowed.
    QWidget* viewport_ = nullptr;
    QWidget* window_ = nullptr;
    QLineEdit* edit_;
    QLabel* status_;
    QShortcut* escape_;
    DocumentSearch search_;
    int current_ = -1;
    // Where the first match is looked for: the current match, or the top of the text.
    int anchor_ = 0;
    // A move asked for past the matches found so far, made when they are found.
    Pending pending_ = Pending::None;
    // The match OpenAt asked for, until it is found; -1 when none is waited for.
    int wanted_ = -1;
};

// Makes the find field of text on the parent, as designed.
FindField* Create(QWidget* parent, TRichEdit* text, const FindFieldDesign& design);
