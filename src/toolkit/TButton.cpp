#include "toolkit/TButton.h"

#include "toolkit/TForm.h"

#include <QKeyEvent>

namespace {

bool IsEnter(const QKeyEvent& event) {
    const int key = event.key();
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    return (key == Qt::Key_Return || key == Qt::Key_Enter) && modifiers == Qt::NoModifier;
}

} // namespace

TButton::TButton(QWidget* parent, const QString& caption) : QPushButton(caption, parent) {
    // QPushButton's own default handling belongs to QDialog, and outside one it drops
    // the default flag when the button loses the focus: the flag is kept here instead,
    // and QPushButton's only draws the look.
    setAutoDefault(false);
    QPushButton::setDefault(false);
    setFocusPolicy(Qt::StrongFocus);
    // Connected first, so the window's result is set before any handler of the click runs.
    connect(this, &QAbstractButton::clicked, this, &TButton::ApplyModalResult);
}

void TButton::ApplyModalResult() {
    if (modalResult_ == mrNone)
        return;
    if (auto* form = qobject_cast<TForm*>(window()))
        form->SetModalResult(modalResult_);
}

void TButton::SetDefault(Default value) {
    default_ = value;
    QPushButton::setDefault(value == Default::Yes);
    if (watchedWindow_) {
        watchedWindow_->removeEventFilter(this);
        watchedWindow_ = nullptr;
    }
    if (value == Default::Yes) {
        // An Enter that the focused control ignores travels up to the window.
        watchedWindow_ = window();
        watchedWindow_->installEventFilter(this);
    }
}

void TButton::keyPressEvent(QKeyEvent* event) {
    if (IsEnter(*event)) {
        event->accept();
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

bool TButton::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchedWindow_ && event->type() == QEvent::KeyPress &&
        default_ == Default::Yes) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (IsEnter(*key) && isVisible() && isEnabled()) {
            key->accept();
            click();
            return true;
        }
    }
    return QPushButton::eventFilter(watched, event);
}
