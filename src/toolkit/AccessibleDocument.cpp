#include "toolkit/AccessibleDocument.h"

#include "reading/DocumentScale.h"
#include "reading/SpokenText.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <cmath>

namespace {

// The look of text in the form Qt's accessibility bridges read ("name:value;", the names
// of the IAccessible2 text attributes, which the AT-SPI bridge translates). Sizes are
// those the document was loaded with: the viewer's zoom is not the document's.
QString Attributes(const QTextCharFormat& format, const QTextBlockFormat& block) {
    QString out;
    const auto add = [&out](const char* name, const QString& value) {
        out += QLatin1String(name) + QLatin1Char(':') + value + QLatin1Char(';');
    };
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty())
        add("font-family", families.front());
    const QVariant pixels = LoadedProperty(format, QTextFormat::FontPixelSize);
    const QVariant points = LoadedProperty(format, QTextFormat::FontPointSize);
    double size = 0;
    if (pixels.isValid())
        size = std::round(pixels.toDouble() * 72.0 / 96.0 * 2.0) / 2.0; // to half points
    else if (points.isValid())
        size = points.toDouble();
    if (size > 0)
        add("font-size", QString::number(size) + QLatin1String("pt"));
    add("font-weight", QLatin1String(format.fontWeight() > QFont::Normal ? "bold" : "normal"));
    add("font-style", QLatin1String(format.fontItalic() ? "italic" : "normal"));
    add("text-underline-style", QLatin1String(format.fontUnderline() ? "solid" : "none"));
    add("text-underline-type", QLatin1String(format.fontUnderline() ? "single" : "none"));
    add("text-line-through-type", QLatin1String(format.fontStrikeOut() ? "single" : "none"));
    switch (format.verticalAlignment()) {
    case QTextCharFormat::AlignSuperScript:
        add("text-position", QStringLiteral("super"));
        break;
    case QTextCharFormat::AlignSubScript:
        add("text-position", QStringLiteral("sub"));
        break;
    default:
        add("text-position", QStringLiteral("baseline"));
        break;
    }
    const auto rgb = [](const QColor& c) {
        return QStringLiteral("rgb(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
    };
    if (format.foreground().style() == Qt::SolidPattern)
        add("color", rgb(format.foreground().color()));
    if (format.background().style() == Qt::SolidPattern)
        add("background-color", rgb(format.background().color()));
    switch (block.alignment() & Qt::AlignHorizontal_Mask) {
    case Qt::AlignRight:
        add("text-align", QStringLiteral("right"));
        break;
    case Qt::AlignHCenter:
        add("text-align", QStringLiteral("center"));
        break;
    case Qt::AlignJustify:
        add("text-align", QStringLiteral("justify"));
        break;
    default:
        add("text-align", QStringLiteral("left"));
        break;
    }
    return out;
}

} // namespace

AccessibleDocument::AccessibleDocument(QTextEdit* edit)
    : AccessibleControl(edit, QAccessible::Document) {}

AccessibleDocument::~AccessibleDocument() = default;

QTextEdit* AccessibleDocument::edit() const {
    return static_cast<QTextEdit*>(widget());
}

const SpokenText& AccessibleDocument::Spoken() const {
    QTextDocument* document = edit()->document();
    if (!spoken_ || spokenOf_ != document || spokenRevision_ != document->revision() ||
        spokenCharacters_ != document->characterCount()) {
        spoken_ = std::make_unique<SpokenText>(*document);
        spokenOf_ = document;
        spokenRevision_ = document->revision();
        spokenCharacters_ = document->characterCount();
    }
    return *spoken_;
}

int AccessibleDocument::ToDocument(int offset) const {
    const int position = Spoken().ToDocument(offset);
    return qBound(0, position, qMax(0, edit()->document()->characterCount() - 1));
}

QAccessible::State AccessibleDocument::state() const {
    QAccessible::State s = AccessibleControl::state();
    s.readOnly = true;
    s.editable = false;
    s.multiLine = true;
    s.selectableText = true;
    return s;
}

void* AccessibleDocument::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return AccessibleControl::interface_cast(type);
}

void AccessibleDocument::selection(int index, int* start, int* end) const {
    const QTextCursor c = edit()->textCursor();
    *start = *end = 0;
    if (index == 0 && c.hasSelection()) {
        *start = Spoken().FromDocument(c.selectionStart());
        *end = Spoken().FromDocument(c.selectionEnd());
    }
}

int AccessibleDocument::selectionCount() const {
    return edit()->textCursor().hasSelection() ? 1 : 0;
}

void AccessibleDocument::addSelection(int start, int end) {
    setSelection(0, start, end);
}

void AccessibleDocument::removeSelection(int) {
    QTextCursor c = edit()->textCursor();
    c.clearSelection();
    edit()->setTextCursor(c);
}

void AccessibleDocument::setSelection(int, int start, int end) {
    QTextCursor c = edit()->textCursor();
    c.setPosition(ToDocument(start));
    c.setPosition(ToDocument(end), QTextCursor::KeepAnchor);
    edit()->setTextCursor(c);
}

int AccessibleDocument::cursorPosition() const {
    return Spoken().FromDocument(edit()->textCursor().position());
}

void AccessibleDocument::setCursorPosition(int position) {
    QTextCursor c = edit()->textCursor();
    c.setPosition(ToDocument(position));
    edit()->setTextCursor(c);
}

QString AccessibleDocument::text(int start, int end) const {
    const QString& all = Spoken().Text();
    if (end < 0 || end > all.size())
        end = int(all.size());
    start = qBound(0, start, end);
    return all.mid(start, end - start);
}

int AccessibleDocument::characterCount() const {
    return int(Spoken().Text().size());
}

QRect AccessibleDocument::characterRect(int offset) const {
    QTextCursor c(edit()->document());
    c.setPosition(ToDocument(offset));
    const QRect r = edit()->cursorRect(c);
    return QRect(edit()->viewport()->mapToGlobal(r.topLeft()), r.size());
}

int AccessibleDocument::offsetAtPoint(const QPoint& point) const {
    const QPoint local = edit()->viewport()->mapFromGlobal(point);
    return Spoken().FromDocument(edit()->cursorForPosition(local).position());
}

void AccessibleDocument::scrollToSubstring(int start, int) {
    QTextCursor c(edit()->document());
    c.setPosition(ToDocument(start));
    const QTextCursor kept = edit()->textCursor();
    edit()->setTextCursor(c);
    edit()->ensureCursorVisible();
    edit()->setTextCursor(kept);
}

QString AccessibleDocument::attributes(int offset, int* start, int* end) const {
    const SpokenText& spoken = Spoken();
    *start = *end = offset;
    if (offset < 0 || offset >= spoken.Text().size())
        return {};
    const int position = ToDocument(offset);
    const QTextBlock block = edit()->document()->findBlock(position);
    if (!block.isValid())
        return {};
    // The stretch of one look around the character: its fragment, or the block's own
    // format at the block's end.
    QTextCharFormat format = block.charFormat();
    int from = position;
    int to = position + 1;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (position >= f.position() && position < f.position() + f.length()) {
            format = f.charFormat();
            from = f.position();
            to = f.position() + f.length();
            break;
        }
    }
    *start = qMin(offset, spoken.FromDocument(from));
    *end = qMax(offset + 1, spoken.FromDocument(to));
    return Attributes(format, block.blockFormat());
}
