#include "toolkit/TGroupBox.h"

#include "toolkit/AccessibleControls.h"

#include <QPainter>

TGroupBox::TGroupBox(QWidget* parent, const QString& caption) : QWidget(parent), caption_(caption) {
    setFocusPolicy(Qt::NoFocus);
    AccessibleControls::Install();
    setAccessibleName(AccessibleControls::SpokenCaption(caption_).trimmed());
}

void TGroupBox::SetTextHeight(int pixels) {
    textHeight_ = pixels;
    if (fill_)
        fill_->setGeometry(InnerRect());
    update();
}

QRect TGroupBox::InnerRect() const {
    const int textHeight = textHeight_ > 0 ? textHeight_ : fontMetrics().height();
    return QRect(2, textHeight + 2, width() - 4, height() - textHeight - 4);
}

void TGroupBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QFontMetrics fm = fontMetrics();
    const int textHeight = textHeight_ > 0 ? textHeight_ : fm.height();
    const int lineY = textHeight / 2;
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor light = palette().color(QPalette::Light);
    const QRect frame(0, lineY, width() - 1, height() - lineY - 1);
    // Etched: a shadow rectangle with a highlight one pixel below and right of it.
    p.setPen(light);
    p.drawRect(frame.translated(1, 1).adjusted(0, 0, -1, -1));
    p.setPen(shadow);
    p.drawRect(frame.adjusted(0, 0, -1, -1));
    if (!caption_.isEmpty()) {
        const int textWidth = fm.horizontalAdvance(caption_);
        const QRect textRect(8, 0, textWidth, textHeight);
        p.fillRect(textRect, palette().color(QPalette::Window));
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, caption_);
    }
}

void TGroupBox::SetFillControl(QWidget* control) {
    fill_ = control;
    fill_->setGeometry(InnerRect());
    // The control the frame is drawn around is what its caption names.
    if (fill_->accessibleName().isEmpty())
        fill_->setAccessibleName(AccessibleControls::SpokenCaption(caption_).trimmed());
}

void TGroupBox::resizeEvent(QResizeEvent* event) {
    if (fill_)
        fill_->setGeometry(InnerRect());
    QWidget::resizeEvent(event);
}
