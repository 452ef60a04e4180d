#include "toolkit/TForm.h"

#include "toolkit/AccessibleControls.h"
#include "toolkit/Application.h"
#include "toolkit/FrameExtents.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <vector>

namespace {

std::vector<QPointer<TForm>>& modalStack() {
    static std::vector<QPointer<TForm>> stack;
    return stack;
}

Qt::WindowFlags flagsFor(TBorderStyle border) {
    switch (border) {
    case TBorderStyle::None:
        return Qt::Window | Qt::FramelessWindowHint;
    case TBorderStyle::Dialog:
        return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
               Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint;
    case TBorderStyle::Single:
        break;
    }
    return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
}

} // namespace

TForm::TForm(TBorderStyle border, QSize clientSize)
    : QWidget(nullptr, flagsFor(border)), client_(new QWidget(this)), border_(border) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_QuitOnClose, false);
    client_->setObjectName(QStringLiteral("Client"));
    AccessibleControls::Install();
    client_->resize(clientSize);
    resize(clientSize);
    if (border_ == TBorderStyle::Dialog)
        setFixedSize(clientSize);
}

TForm::~TForm() = default;

QSize TForm::ClientSize() const {
    return client_->size();
}

void TForm::SetMenuBar(QMenuBar* menuBar) {
    const QSize clientSize = ClientSize();
    menuBar_ = menuBar;
    menuBar_->setParent(this);
    layOutFrame();
    resize(clientSize.width(), clientSize.height() + menuBar_->sizeHint().height());
}

void TForm::layOutFrame() {
    int top = 0;
    if (menuBar_) {
        top = menuBar_->heightForWidth(width());
        if (top <= 0)
            top = menuBar_->sizeHint().height();
        menuBar_->setGeometry(0, 0, width(), top);
    }
    client_->setGeometry(0, top, width(), qMax(0, height() - top));
}

void TForm::resizeEvent(QResizeEvent* event) {
    layOutFrame();
    QWidget::resizeEvent(event);
}

int TForm::Left() const {
    return frameGeometry().x();
}
int TForm::Top() const {
    return frameGeometry().y();
}

// Moves the window's outer top-left corner; equal values move nothing.
void TForm::SetLeft(int left) {
    recentreWhenFramed_ = false;
    if (left != Left())
        move(left, Top());
}
void TForm::SetTop(int top) {
    recentreWhenFramed_ = false;
    if (top != Top())
        move(Left(), top);
}

void TForm::centreOnScreen(const std::optional<QMargins>& frame) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize outer = frame ? size().grownBy(*frame) : frameGeometry().size();
    centredOuterSize_ = outer;
    const int left = area.x() + qMax(0, (area.width() - outer.width()) / 2);
    const int top = area.y() + qMax(0, (area.height() - outer.height()) / 2);
    if (frame)
        setGeometry(QRect(QPoint(left + frame->left(), top + frame->top()), size()));
    else
        move(left, top);
}

void TForm::showEvent(QShowEvent* event) {
    // A window that starts iconified is centred when it is first restored: moving it
    // now would take the iconic state away from it.
    if (position_ == TPosition::ScreenCenter && !(windowState() & Qt::WindowMinimized))
        centreAtFirstShowing();
    QWidget::showEvent(event);
}

void TForm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange && position_ == TPosition::ScreenCenter &&
        isVisible() && !(windowState() & Qt::WindowMinimized))
        centreAtFirstShowing();
    QWidget::changeEvent(event);
}

void TForm::centreAtFirstShowing() {
    // The first showing only; afterwards the window reappears where it was last.
    position_ = TPosition::Designed;
    if (border_ == TBorderStyle::None) {
        centreOnScreen({});
        return;
    }
    // The outer size counts the window manager's frame: ask for it before the window is
    // mapped, where the window manager answers such requests.
    if (const std::optional<QMargins> frame = RequestFrameExtents(this)) {
        centreOnScreen(frame);
        return;
    }
    centreOnScreen({});
    // The window manager's frame is known only some time after the window is mapped:
    // centre again then, by the outer size.
    recentreWhenFramed_ = true;
    frameWatchTicks_ = 0;
    lastFrame_ = QRect();
    if (!frameWatch_) {
        frameWatch_ = new QTimer(this);
        frameWatch_->setInterval(20);
        connect(frameWatch_, &QTimer::timeout, this, &TForm::watchFrame);
    }
    frameWatch_->start();
}

void TForm::watchFrame() {
    if (!recentreWhenFramed_ || ++frameWatchTicks_ > 100) {
        frameWatch_->stop();
        return;
    }
    if (!windowHandle() || windowHandle()->frameMargins().isNull())
        return;
    // Wait until the window manager has finished placing the frame: a move sent while it
    // is still reparenting the window can land elsewhere.
    const QRect frame = frameGeometry();
    if (frame != lastFrame_) {
        lastFrame_ = frame;
        return;
    }
    recentreWhenFramed_ = false;
    frameWatch_->stop();
    if (frameGeometry().size() != centredOuterSize_)
        centreOnScreen({});
}

bool TForm::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::WindowActivate: {
        const bool result = QWidget::event(event);
        if (activeControl_ && activeControl_->isEnabled())
            activeControl_->setFocus(Qt::ActiveWindowFocusReason);
        else if (!focusWidget())
            focusNextPrevChild(true);
        return result;
    }
    case QEvent::Hide:
        recentreWhenFramed_ = false;
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool TForm::IsBlocked() const {
    const QWidget* modal = QApplication::activeModalWidget();
    return modal && modal != this && !isAncestorOf(modal);
}

void TForm::SetModalResult(int result) {
    modalResult_ = result;
    if (loop_ && result != mrNone)
        loop_->quit();
}

int TForm::ShowModal() {
    if (loop_ || isVisible())
        throw Exception(QStringLiteral("Cannot make a visible window modal"));
    QPointer<TForm> guard(this);
    QPointer<QWidget> previouslyActive = QApplication::activeWindow();
    if (Application::Terminated())
        return mrCancel;

    setWindowModality(Qt::ApplicationModal);
    modalResult_ = mrNone;
    modalStack().push_back(guard);
    show();
    raise();
    activateWindow();

    QEventLoop loop;
    loop_ = &loop;
    while (guard && modalResult_ == mrNone) {
        loop.exec(QEventLoop::DialogExec);
        if (Application::Terminated() && guard)
            modalResult_ = mrCancel;
    }
    if (!guard)
        return mrCancel;
    loop_ = nullptr;
    modalStack().pop_back();

    const bool wasActive = isActiveWindow();
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    hide();
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    setWindowModality(Qt::NonModal);
    if (wasActive && previouslyActive && previouslyActive->isVisible())
        previouslyActive->activateWindow();
    return modalResult_;
}

void TForm::EndAllModalShowings() {
    for (auto& form : modalStack())
        if (form)
            form->SetModalResult(mrCancel);
}

void TForm::closeEvent(QCloseEvent* event) {
    // A window shown modally answers a close request with the cancel result.
    if (loop_) {
        event->ignore();
        SetModalResult(mrCancel);
        return;
    }
    QWidget::closeEvent(event);
}

void TForm::keyPressEvent(QKeyEvent* event) {
    // Escape and Enter close nothing unless a button of the window says so.
    event->ignore();
}
