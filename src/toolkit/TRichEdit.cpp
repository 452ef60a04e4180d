#include "toolkit/TRichEdit.h"

#include "richtext/DocumentLoader.h"
#include "richtext/EmptyPictureFrame.h"
#include "toolkit/AccessibleControls.h"

#include <QTextDocument>
#include <memory>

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
}

void TRichEdit::SetColor(const QColor& color) {
    QPalette p = palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(group, QPalette::Base, color);
    setPalette(p);
}

void TRichEdit::LoadFromFile(const FilePath& path) {
    std::unique_ptr<QTextDocument> loaded = LoadDocument(path, font());
    loaded->setUndoRedoEnabled(false);
    // The text control that shows the document deletes the one it shows when it is given
    // another, provided it is that document's parent: so the control owns each document
    // it is handed, and the previous one goes with the change.
    QObject* control = document()->parent();
    QTextDocument* document = loaded.release();
    document->setParent(control);
    setDocument(document);
    EmptyPictureFrame::Register(*document);
}

QVariant TRichEdit::loadResource(int, const QUrl&) {
    // A document's pictures are resources added to it while it was read, and those are
    // found before this is asked. Anything else (a file path or a link in the document)
    // is not fetched: an empty, non-null answer also keeps the document from reading
    // a local file by itself.
    return QVariant(QByteArray());
}
