#include "toolkit/TLabel.h"

#include "toolkit/AccessibleControls.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>
#include <optional>

namespace {

std::optional<TMouseButton> buttonOf(Qt::MouseButton button) {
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

LaidOutText layOut(const TLabelText& resolved, const QFont& font) {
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
    adjustSize();
    update();
}

void TLabel::SetColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
}

void TLabel::SetFontColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

void TLabel::SetBackground(Background background) {
    background_ = background;
    update();
}

void TLabel::SetAutoSize(AutoSize autoSize) {
    autoSize_ = autoSize;
    adjustSize();
}

void TLabel::adjustSize() {
    if (autoSize_ == AutoSize::On)
        resize(layOut(ResolveAmpersands(caption_), font()).size);
}

void TLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (background_ == Background::Opaque)
        painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    const LaidOutText text = layOut(ResolveAmpersands(caption_), font());
    text.layout->draw(&painter, QPointF(0, 0));
}

void TLabel::hideEvent(QHideEvent* event) {
    // A hidden label sees no more release: a capture ends with it.
    captured_ = false;
    QWidget::hideEvent(event);
}

void TLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange)
        adjustSize();
    QWidget::changeEvent(event);
}

// The position relative to the label, taken from the pointer's screen position and the
// window's present place: once the window has been moved by a handler, an event that was
// generated before the move still reports where the pointer is on the label now.
QPoint TLabel::localPosition(const QMouseEvent& event) const {
    const QWidget* top = window();
    return event.globalPosition().toPoint() - top->geometry().topLeft() - mapTo(top, QPoint(0, 0));
}

// Qt hands every event to the widget pressed on until all buttons are up; only a left
// press captures the mouse here, so without it events off the label are not the label's.
bool TLabel::reaches(const QPoint& local) const {
    return captured_ || rect().contains(local);
}

void TLabel::mousePressEvent(QMouseEvent* event) {
    press(*event, TShiftState());
}

void TLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt delivers the second press of a double click as this event alone.
    press(*event, ssDouble);
}

void TLabel::press(QMouseEvent& event, TShiftState extra) {
    event.accept();
    const std::optional<TMouseButton> button = buttonOf(event.button());
    const QPoint local = localPosition(event);
    if (!button || !reaches(local))
        return;
    if (*button == TMouseButton::mbLeft)
        captured_ = true;
    emit MouseDown(*button, ShiftStateOf(event) | extra, local.x(), local.y());
}

void TLabel::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    const QPoint local = localPosition(*event);
    if (reaches(local))
        emit MouseMove(ShiftStateOf(*event), local.x(), local.y());
}

void TLabel::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    const std::optional<TMouseButton> button = buttonOf(event->button());
    const QPoint local = localPosition(*event);
    const bool reached = button && reaches(local);
    if (event->button() == Qt::LeftButton)
        captured_ = false;
    if (reached)
        emit MouseUp(*button, ShiftStateOf(*event), local.x(), local.y());
}
