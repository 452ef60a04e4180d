#include "toolkit/TLabel.h"

#include "toolkit/AccessibleControls.h"
#include "toolkit/PaletteColor.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>
#include <optional>

namespace {

std::optional<TMouseButton> ButtonOf(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return TMouseButton::mbLeft;
    case Qt::RightButton:
        return TMouseButton::mbRight;
    case Qt::MiddleButton:
        return TMouseButton::mbMiddle;
    default:
        return std::nullopt;
    }
}

// Lays the text out in lines that break only at line ends, with tab stops every eight
// average character widths, and underlines the marked characters.
struct LaidOutText {
    std::unique_ptr<QTextLayout> layout;
    QSize size;
};

LaidOutText LayOut(const TLabelText& resolved, const QFont& font) {
    QString text = resolved.text;
    text.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    text.replace(QLatin1Char('\r'), QChar::LineSeparator);

    LaidOutText out{std::make_unique<QTextLayout>(text, font), QSize()};
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(8 * QFontMetricsF(font).averageCharWidth());
    out.layout->setTextOption(option);
    QList<QTextLayout::FormatRange> formats;
    for (int position : resolved.underlined) {
        QTextLayout::FormatRange range;
        range.start = position;
        range.length = 1;
        range.format.setFontUnderline(true);
        formats.append(range);
    }
    out.layout->setFormats(formats);

    // Each line is one character height below the last, as Windows spaces them.
    const int lineHeight = QFontMetrics(font).height();
    out.layout->beginLayout();
    int y = 0;
    qreal width = 0;
    for (QTextLine line = out.layout->createLine(); line.isValid();
         line = out.layout->createLine()) {
        line.setLineWidth(1e6); // no wrapping: the width only has to hold the line
        line.setPosition(QPointF(0, y));
        y += lineHeight;
        width = qMax(width, line.naturalTextWidth());
    }
    out.layout->endLayout();
    out.size = QSize(qCeil(width), y);
    return out;
}

} // namespace

TLabelText ResolveAmpersands(const QString& caption) {
    TLabelText out;
    out.text.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar c = caption.at(i);
        if (c != QLatin1Char('&')) {
            out.text.append(c);
            continue;
        }
        if (++i == caption.size())
            break;
        if (caption.at(i) != QLatin1Char('&'))
            out.underlined.push_back(int(out.text.size()));
        out.text.append(caption.at(i));
    }
    return out;
}

TLabel::TLabel(QWidget* parent, const QString& caption) : QWidget(parent), caption_(caption) {
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    AccessibleControls::Install();
    setAccessibleName(AccessibleControls::SpokenCaption(caption_));
}

void TLabel::SetCaption(const QString& caption) {
    if (caption == caption_)
        return;
    caption_ = caption;
    setAccessibleName(AccessibleControls::SpokenCaption(caption_));
    AdjustToText();
    update();
}

void TLabel::SetColor(const QColor& color) {
    SetPaletteColor(*this, QPalette::Window, color);
}

void TLabel::SetFontColor(const QColor& color) {
    SetPaletteColor(*this, QPalette::WindowText, color);
}

void TLabel::SetBackground(Background background) {
    background_ = background;
    update();
}

void TLabel::SetAutoSize(AutoSize autoSize) {
    autoSize_ = autoSize;
    AdjustToText();
}

void TLabel::AdjustToText() {
    if (autoSize_ == AutoSize::On)
        resize(LayOut(ResolveAmpersands(caption_), font()).size);
}

void TLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (background_ == Background::Opaque)
        painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    const LaidOutText text = LayOut(ResolveAmpersands(caption_), font());
    if (textEnd_ < 0 || text.size.width() <= textEnd_) {
        text.layout->draw(&painter, QPointF(0, 0));
        return;
    }
    // Cut at the last whole character that leaves room for an ellipsis before the end.
    const QString ellipsis(QChar(0x2026));
    const qreal room = textEnd_ - QFontMetricsF(font()).horizontalAdvance(ellipsis);
    qreal cut = 0;
    for (int i = 0; i < text.layout->lineCount(); ++i) {
        const QTextLine line = text.layout->lineAt(i);
        const int position = line.xToCursor(qMax<qreal>(0, room), QTextLine::CursorOnCharacter);
        qreal x = line.cursorToX(position);
        if (x > room)
            x = line.cursorToX(qMax(line.textStart(), position - 1));
        if (i == 0 || x < cut)
            cut = x;
    }
    painter.save();
    painter.setClipRect(QRectF(0, 0, cut, height()));
    text.layout->draw(&painter, QPointF(0, 0));
    painter.restore();
    painter.setFont(font());
    painter.drawText(QPointF(cut, QFontMetricsF(font()).ascent()), ellipsis);
}

void TLabel::SetTextEnd(int x) {
    if (x == textEnd_)
        return;
    textEnd_ = x;
    update();
}

void TLabel::hideEvent(QHideEvent* event) {
    // A hidden label sees no more release: a capture ends with it.
    captured_ = false;
    QWidget::hideEvent(event);
}

void TLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange)
        AdjustToText();
    QWidget::changeEvent(event);
}

// The position relative to the label, taken from the pointer's screen position and the
// window's present place: once the window has been moved by a handler, an event that was
// generated before the move still reports where the pointer is on the label now.
QPoint TLabel::LocalPosition(const QMouseEvent& event) const {
    const QWidget* top = window();
    return event.globalPosition().toPoint() - top->geometry().topLeft() - mapTo(top, QPoint(0, 0));
}

// Qt hands every event to the widget pressed on until all buttons are up; only a left
// press captures the mouse here, so without it events off the label are not the label's.
bool TLabel::Reaches(const QPoint& local) const {
    return captured_ || rect().contains(local);
}

void TLabel::mousePressEvent(QMouseEvent* event) {
    Press(*event, TShiftState());
}

void TLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt delivers the second press of a double click as this event alone.
    Press(*event, ssDouble);
}

void TLabel::Press(QMouseEvent& event, TShiftState extra) {
    event.accept();
    const std::optional<TMouseButton> button = ButtonOf(event.button());
    const QPoint local = LocalPosition(event);
    if (!button || !Reaches(local))
        return;
    if (*button == TMouseButton::mbLeft)
        captured_ = true;
    emit MouseDown(*button, ShiftStateOf(event) | extra, local.x(), local.y());
}

void TLabel::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    const QPoint local = LocalPosition(*event);
    if (Reaches(local))
        emit MouseMove(ShiftStateOf(*event), local.x(), local.y());
}

void TLabel::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    const std::optional<TMouseButton> button = ButtonOf(event->button());
    const QPoint local = LocalPosition(*event);
    const bool reached = button && Reaches(local);
    if (event->button() == Qt::LeftButton)
        captured_ = false;
    if (reached)
        emit MouseUp(*button, ShiftStateOf(*event), local.x(), local.y());
}
