#include "toolkit/TRichEdit.h"

#include "reading/DocumentScale.h"
#include "reading/SelectedText.h"
#include "reading/ShownDocument.h"
#include "toolkit/AccessibleControls.h"
#include "toolkit/PaletteColor.h"

#include <QMimeData>
#include <QScrollBar>
#include <QShortcut>
#include <QTextDocument>
#include <QTextFrame>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <memory>

namespace {
// One wheel notch, in eighths of a degree.
constexpr int kWheelNotch = 120;
} // namespace

TRichEdit::TRichEdit(QWidget* parent) : QTextEdit(parent) {
    AccessibleControls::Install();
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setAcceptRichText(false);
    setUndoRedoEnabled(false);
    setContextMenuPolicy(Qt::NoContextMenu);

    // The selection keeps its place but is not drawn while the focus is elsewhere: with
    // no brushes the layout neither fills behind it nor redraws its text.
    QPalette p = palette();
    p.setBrush(QPalette::Inactive, QPalette::Highlight, QBrush(Qt::NoBrush));
    p.setBrush(QPalette::Inactive, QPalette::HighlightedText, QBrush(Qt::NoBrush));
    setPalette(p);

    // Window-wide, so that they also work while the focus is in a field beside the text.
    auto zoomKey = [this](QKeyCombination key, void (TRichEdit::*action)()) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    zoomKey(Qt::CTRL | Qt::Key_Plus, &TRichEdit::ZoomIn);
    zoomKey(Qt::CTRL | Qt::Key_Equal, &TRichEdit::ZoomIn);
    zoomKey(Qt::CTRL | Qt::Key_Minus, &TRichEdit::ZoomOut);
    auto* reset = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_0), this);
    reset->setContext(Qt::WindowShortcut);
    connect(reset, &QShortcut::activated, this, [this] { SetZoomPercent(100); });
}

void TRichEdit::SetColor(const QColor& color) {
    SetPaletteColor(*this, QPalette::Base, color);
}

void TRichEdit::LoadFromFile(const FilePath& path) {
    std::unique_ptr<QTextDocument> loaded = LoadShownDocument(path, font(), zoom_ / 100.0);
    // The text control that shows the document deletes the one it shows when it is given
    // another, provided it is that document's parent: so the control owns each document
    // it is handed, and the previous one goes with the change.
    QObject* control = document()->parent();
    // The marks over the text point into the shown document: they go before it does.
    setExtraSelections({});
    QTextDocument* document = loaded.release();
    document->setParent(control);
    setDocument(document);
    emit DocumentReplaced();
}

const std::vector<int>& TRichEdit::ZoomSteps() {
    static const std::vector<int> steps{50,  67,  75,  80,  90,  100, 110,
                                        125, 150, 175, 200, 250, 300, 400};
    return steps;
}

void TRichEdit::ZoomIn() {
    StepZoom(1);
}

void TRichEdit::ZoomOut() {
    StepZoom(-1);
}

void TRichEdit::StepZoom(int steps) {
    const std::vector<int>& all = ZoomSteps();
    const auto at = std::lower_bound(all.begin(), all.end(), zoom_);
    const int index = std::clamp(int(at - all.begin()) + steps, 0, int(all.size()) - 1);
    SetZoomPercent(all[index]);
}

void TRichEdit::SetZoomPercent(int percent) {
    const std::vector<int>& all = ZoomSteps();
    if (percent == zoom_ || !std::binary_search(all.begin(), all.end(), percent))
        return;
    // The line at the top of the area, and how far its top lies above the area's edge,
    // in proportion to the scale.
    QTextCursor top(document());
    top.setPosition(PositionAtTop());
    const int above = cursorRect(top).top();
    // A caret or selection in view (a found match, a click) stays in view as well.
    const bool caretInView = viewport()->rect().intersects(cursorRect());
    const double ratio = double(percent) / zoom_;
    zoom_ = percent;
    ScaleDocument(*document(), zoom_ / 100.0);
    const int now = cursorRect(top).top();
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->value() + now - int(std::lround(above * ratio)));
    if (caretInView)
        ensureCursorVisible();
    emit ZoomChanged();
}

QPoint TRichEdit::InsideText(QPoint corner) const {
    // A point in the document's margin hits no line, and finding the nearest one then
    // walks every paragraph of the document and can lay all of it out: on a large document
    // that takes seconds. Just inside the margin the point is on a line.
    const int margin = int(std::ceil(document()->rootFrame()->frameFormat().leftMargin())) + 1;
    const QRect area = viewport()->rect().adjusted(margin, margin, -margin, -margin);
    return QPoint(std::clamp(corner.x(), area.left(), std::max(area.left(), area.right())),
                  std::clamp(corner.y(), area.top(), std::max(area.top(), area.bottom())));
}

int TRichEdit::PositionAtTop() const {
    return cursorForPosition(InsideText(viewport()->rect().topLeft())).position();
}

int TRichEdit::PositionAtBottom() const {
    return cursorForPosition(InsideText(viewport()->rect().bottomRight())).position();
}

void TRichEdit::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        wheelRemainder_ = 0;
        QTextEdit::wheelEvent(event);
        return;
    }
    event->accept();
    wheelRemainder_ += event->angleDelta().y();
    const int steps = wheelRemainder_ / kWheelNotch;
    wheelRemainder_ -= steps * kWheelNotch;
    if (steps != 0)
        StepZoom(steps);
}

QVariant TRichEdit::loadResource(int, const QUrl&) {
    // A document's pictures are resources added to it while it was read, and those are
    // found before this is asked. Anything else (a file path or a link in the document)
    // is not fetched: an empty, non-null answer also keeps the document from reading
    // a local file by itself.
    return QVariant(QByteArray());
}

QMimeData* TRichEdit::createMimeDataFromSelection() const {
    QMimeData* data = QTextEdit::createMimeDataFromSelection();
    if (data && CrossesCut(textCursor())) {
        // Qt's data fills itself in at the first request, the plain text included: ask once
        // so that the text set here stays.
        data->text();
        data->setText(SelectedText(textCursor()));
    }
    return data;
}
