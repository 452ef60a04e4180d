#include "viewer/FindField.h"

#include "toolkit/Design.h"
#include "toolkit/TRichEdit.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTextBlock>
#include <algorithm>
#include <utility>

namespace {
// Past this many matches in view the rest stay unmarked: each one costs every paint.
constexpr int kMaxHighlights = 5000;
constexpr int kStatusWidth = 90;
const QColor kMatchColor(0xFF, 0xF0, 0x60);
} // namespace

FindField::FindField(QWidget* parent, TRichEdit* text)
    : QWidget(parent), text_(text), edit_(new QLineEdit(this)), status_(new QLabel(this)),
      search_(this) {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    status_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The field has no caption on the screen: a screen reader still names it.
    edit_->setAccessibleName(QStringLiteral("Найти"));
    edit_->installEventFilter(this);
    viewport_ = text_->viewport();
    viewport_->installEventFilter(this);
    hide();

    QWidget* window = parent->window();
    window_ = window;
    window_->installEventFilter(this);
    auto key = [&](QKeySequence sequence, void (FindField::*action)()) {
        auto* shortcut = new QShortcut(sequence, window);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    key(QKeySequence(Qt::CTRL | Qt::Key_F), &FindField::Open);
    key(QKeySequence(Qt::Key_F3), &FindField::FindNext);
    key(QKeySequence(Qt::SHIFT | Qt::Key_F3), &FindField::FindPrevious);
    // Escape closes the field wherever the focus is in the window, but only while it is
    // open: otherwise the key stays what it was.
    escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    escape_->setContext(Qt::WindowShortcut);
    escape_->setEnabled(false);
    connect(escape_, &QShortcut::activated, this, &FindField::Close);

    connect(edit_, &QLineEdit::textChanged, this, [this] {
        wanted_ = -1;
        Restart();
    });
    connect(&search_, &DocumentSearch::Progressed, this, &FindField::Progressed);
    connect(text_, &TRichEdit::DocumentReplaced, this, &FindField::DocumentReplaced);
    connect(text_, &TRichEdit::ZoomChanged, this, &FindField::Highlight);
    connect(text_->verticalScrollBar(), &QScrollBar::valueChanged, this, &FindField::Highlight);
    connect(text_->horizontalScrollBar(), &QScrollBar::valueChanged, this, &FindField::Highlight);
}

void FindField::resizeEvent(QResizeEvent*) {
    LayOutParts();
}

void FindField::LayOutParts() {
    // The count takes the room its widest form needs ("3799401 из 3799401…"), so that it
    // is never clipped and does not jitter while it grows; the edit takes the rest.
    const int count = int(search_.Matches().size());
    const QString widest = QStringLiteral("%1 из %1…").arg(std::max(count, 99));
    const int statusWidth = std::max(
        kStatusWidth, std::max(status_->fontMetrics().horizontalAdvance(widest),
                               status_->fontMetrics().horizontalAdvance(status_->text())) +
                          6);
    const int editWidth = std::max(0, width() - statusWidth);
    edit_->setGeometry(0, 0, editWidth, height());
    status_->setGeometry(editWidth, 0, width() - editWidth - 2, height());
}

void FindField::Open() {
    if (!IsOpen()) {
        show();
        raise();
        escape_->setEnabled(true);
    }
    edit_->setFocus(Qt::ShortcutFocusReason);
    edit_->selectAll();
    if (search_.Document() != text_->document() || search_.Needle() != edit_->text())
        Restart();
    else
        Highlight();
}

void FindField::OpenAt(const QString& needle, int match) {
    {
        const QSignalBlocker quiet(edit_);
        edit_->setText(needle);
    }
    if (!IsOpen()) {
        show();
        raise();
        escape_->setEnabled(true);
    }
    current_ = -1;
    wanted_ = match;
    Restart();
}

void FindField::Close() {
    if (!IsOpen())
        return;
    StopRunning();
    hide();
    escape_->setEnabled(false);
    text_->setExtraSelections({});
    text_->setFocus(Qt::OtherFocusReason);
}

void FindField::FindNext() {
    const bool fresh = !IsOpen() && search_.Document() != text_->document();
    if (!IsOpen())
        Open();
    // Reopened on a new document, the search has just started: its first match after the
    // top of the text is the next one.
    if (!fresh)
        Move(+1);
}

void FindField::FindPrevious() {
    const bool fresh = !IsOpen() && search_.Document() != text_->document();
    if (!IsOpen())
        Open();
    if (!fresh)
        Move(-1);
}

QString FindField::Status() const {
    return status_->text();
}

void FindField::StopRunning() {
    // A match found later would move the selection, and lay the text out up to it, in a
    // text no one is reading any more.
    if (search_.IsFinished())
        return;
    search_.Stop();
    current_ = -1;
    pending_ = Pending::None;
    ShowStatus();
}

void FindField::Restart() {
    const std::vector<int>& matches = search_.Matches();
    if (current_ >= 0 && search_.Document() == text_->document())
        anchor_ = matches[current_];
    else
        anchor_ = text_->PositionAtTop();
    current_ = -1;
    pending_ = Pending::None;
    search_.Start(text_->document(), edit_->text());
    ShowStatus();
    Highlight();
}

void FindField::Progressed() {
    const std::vector<int>& matches = search_.Matches();
    const int count = int(matches.size());
    if (current_ < 0 && wanted_ >= 0) {
        if (wanted_ < count) {
            SetCurrent(std::exchange(wanted_, -1));
        } else if (search_.IsFinished()) {
            wanted_ = -1;
            if (count > 0)
                SetCurrent(count - 1);
        }
    } else if (current_ < 0) {
        const int first = search_.FirstAtOrAfter(anchor_);
        if (first >= 0)
            SetCurrent(first);
        else if (search_.IsFinished() && count > 0)
            SetCurrent(0);
    } else if (pending_ == Pending::Next && current_ + 1 < count) {
        SetCurrent(current_ + 1);
    } else if (pending_ == Pending::Next && search_.IsFinished()) {
        SetCurrent(0);
    } else if (pending_ == Pending::Last && search_.IsFinished()) {
        SetCurrent(count - 1);
    }
    ShowStatus();
    Highlight();
}

void FindField::Move(int direction) {
    const int count = int(search_.Matches().size());
    if (current_ < 0)
        return; // the current match is still to be found
    if (direction > 0) {
        if (current_ + 1 < count)
            SetCurrent(current_ + 1);
        else if (search_.IsFinished())
            SetCurrent(0);
        else
            pending_ = Pending::Next;
    } else {
        if (current_ > 0)
            SetCurrent(current_ - 1);
        else if (search_.IsFinished())
            SetCurrent(count - 1);
        else
            pending_ = Pending::Last;
    }
    ShowStatus();
    Highlight();
}

void FindField::SetCurrent(int index) {
    current_ = index;
    pending_ = Pending::None;
    const int start = search_.Matches()[index];
    QTextCursor cursor(text_->document());
    cursor.setPosition(start);
    cursor.setPosition(search_.MatchEnd(index), QTextCursor::KeepAnchor);
    text_->setTextCursor(cursor);
    text_->ensureCursorVisible();
}

void FindField::ShowStatus() {
    const int count = int(search_.Matches().size());
    const QString more = search_.IsFinished() ? QString() : QStringLiteral("…");
    if (search_.Needle().isEmpty())
        status_->clear();
    else if (search_.IsFinished() && count == 0)
        status_->setText(QStringLiteral("Нет совпадений"));
    else if (current_ < 0)
        status_->setText(more);
    else
        status_->setText(QStringLiteral("%1 из %2").arg(current_ + 1).arg(count) + more);
    LayOutParts();
}

void FindField::Highlight() {
    const std::vector<int>& matches = search_.Matches();
    if (!IsOpen() || matches.empty() || search_.Document() != text_->document()) {
        if (!text_->extraSelections().isEmpty())
            text_->setExtraSelections({});
        return;
    }
    const QTextDocument* document = text_->document();
    const QTextBlock first = document->findBlock(text_->PositionAtTop());
    const QTextBlock last = document->findBlock(text_->PositionAtBottom());
    const int from = first.position();
    const int to = last.position() + last.length();

    QTextCharFormat match;
    match.setBackground(kMatchColor);
    QTextCharFormat current;
    current.setBackground(text_->palette().color(QPalette::Active, QPalette::Highlight));
    current.setForeground(text_->palette().color(QPalette::Active, QPalette::HighlightedText));

    QList<QTextEdit::ExtraSelection> selections;
    auto add = [&](int index, const QTextCharFormat& format) {
        QTextCursor cursor(text_->document());
        cursor.setPosition(matches[size_t(index)]);
        cursor.setPosition(search_.MatchEnd(index), QTextCursor::KeepAnchor);
        selections.append({cursor, format});
    };
    const int begin = search_.FirstAtOrAfter(from);
    for (int i = begin; begin >= 0 && i < int(matches.size()) && matches[i] < to &&
                        selections.size() < kMaxHighlights;
         ++i)
        if (i != current_)
            add(i, match);
    if (current_ >= 0)
        add(current_, current);
    text_->setExtraSelections(selections);
}

void FindField::DocumentReplaced() {
    search_.Stop();
    wanted_ = -1;
    current_ = -1;
    pending_ = Pending::None;
    hide();
    escape_->setEnabled(false);
    text_->setExtraSelections({});
    ShowStatus();
}

bool FindField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_) {
        // At the close request already: the window may go only once its modal loop ends.
        if (event->type() == QEvent::Close || event->type() == QEvent::Hide) {
            StopRunning();
            Close();
        }
        return false;
    }
    if (watched == viewport_) {
        if (event->type() == QEvent::Resize)
            Highlight();
        return false;
    }
    if (watched != edit_ || event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (key->modifiers() & Qt::ShiftModifier)
            FindPrevious();
        else
            FindNext();
        return true;
    case Qt::Key_Escape:
        Close();
        return true;
    default:
        return false;
    }
}

FindField* Create(QWidget* parent, TRichEdit* text, const FindFieldDesign& design) {
    auto* field = new FindField(parent, text);
    field->setObjectName(QLatin1String(design.name));
    field->setGeometry(design.geometry);
    return field;
}
