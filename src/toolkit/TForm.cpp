#include "toolkit/TForm.h"

#include "platform/FrameExtents.h"
#include "platform/X11Window.h"
#include "toolkit/AccessibleControls.h"
#include "toolkit/Application.h"
#include "toolkit/Design.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <vector>

namespace {

std::vector<QPointer<TForm>>& ModalStack() {
    static std::vector<QPointer<TForm>> stack;
    return stack;
}

std::vector<QPointer<TForm>>& AllForms() {
    static std::vector<QPointer<TForm>> forms;
    return forms;
}

QPointer<TForm>& TheMainWindow() {
    static QPointer<TForm> form;
    return form;
}

enum class WindowRole { Main, Secondary };

Qt::WindowFlags FlagsFor(TBorderStyle border, WindowRole role) {
    // A secondary window is of the dialog type whatever its border: Qt then makes it
    // transient for its transient parent (WM_TRANSIENT_FOR).
    const Qt::WindowFlags type = role == WindowRole::Secondary ? Qt::Dialog : Qt::Window;
    switch (border) {
    case TBorderStyle::None:
        return type | Qt::FramelessWindowHint;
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

// The window manager's messages to the forms that Qt does not pass on: a close request
// or the focus reaching a window that a modal one blocks, and the maximised state.
class WindowManagerFilter : public QAbstractNativeEventFilter {
public:
    static void Install() {
        static bool installed = false;
        if (installed || !X11Window::Available())
            return;
        installed = true;
        // One filter for the whole run, destroyed after the application object (whose list
        // of filters does not own it).
        static WindowManagerFilter filter;
        qApp->installNativeEventFilter(&filter);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const X11Window::Event event = X11Window::Decode(message);
        if (event.kind == X11Window::Event::Kind::Other)
            return false;
        for (const QPointer<TForm>& form : AllForms()) {
            if (!form || !form->testAttribute(Qt::WA_WState_Created) ||
                quint32(form->internalWinId()) != event.window)
                continue;
            switch (event.kind) {
            case X11Window::Event::Kind::CloseRequest:
                form->WindowManagerCloseRequest();
                break;
            case X11Window::Event::Kind::FocusIn:
                form->WindowManagerFocusIn();
                break;
            case X11Window::Event::Kind::StateChanged:
                form->WindowManagerStateChanged();
                break;
            case X11Window::Event::Kind::Other:
                break;
            }
        }
        return false; // Qt handles each of them too, as far as it does
    }
};

TForm::TForm(TBorderStyle border, QSize clientSize)
    : QWidget(nullptr,
              FlagsFor(border, TheMainWindow() ? WindowRole::Secondary : WindowRole::Main)),
      secondary_(!TheMainWindow().isNull()), client_(new QWidget(this)), border_(border) {
    if (!secondary_)
        TheMainWindow() = this;
    AllForms().push_back(this);
    WindowManagerFilter::Install();
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_QuitOnClose, false);
    client_->setObjectName(QStringLiteral("Client"));
    AccessibleControls::Install();
    client_->resize(clientSize);
    resize(clientSize);
    if (border_ == TBorderStyle::Dialog)
        setFixedSize(clientSize);
}

TForm::TForm(const FormDesign& design) : TForm(design.border, design.clientSize) {
    setObjectName(QLatin1String(design.name));
    setWindowTitle(QString::fromUtf16(design.caption));
    setFont(MakeDesignFont(design.font));
}

TForm::~TForm() {
    // A window deleted while it is shown modally ends that showing: its ShowModal returns
    // the cancel result.
    if (loop_)
        loop_->quit();
    auto& forms = AllForms();
    forms.erase(std::remove_if(forms.begin(), forms.end(),
                               [this](const QPointer<TForm>& f) { return !f || f == this; }),
                forms.end());
}

QSize TForm::ClientSize() const {
    return client_->size();
}

void TForm::SetMenuBar(QMenuBar* menuBar) {
    const QSize clientSize = ClientSize();
    menuBar_ = menuBar;
    menuBar_->setParent(this);
    LayOutFrame();
    resize(clientSize.width(), clientSize.height() + menuBar_->sizeHint().height());
}

void TForm::LayOutFrame() {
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
    LayOutFrame();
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

void TForm::CentreOnScreen(const std::optional<QMargins>& frame) {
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
    // Before the window is mapped (a spontaneous show is the window manager's restoring).
    // These are the window manager's properties (WM_TRANSIENT_FOR under X11, the
    // toplevel's parent on Wayland, which keeps it out of the switchers and by its main
    // window there); elsewhere (the offscreen platform) a transient parent only changes
    // which window Qt activates when one is closed.
    const bool wayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    if (secondary_ && !event->spontaneous() && TheMainWindow() &&
        (X11Window::Available() || wayland)) {
        TheMainWindow()->winId(); // both native windows exist from here on
        winId();
        windowHandle()->setTransientParent(TheMainWindow()->windowHandle());
        if (!wayland)
            X11Window::SkipTaskBarAndSwitcher(this);
    }
    // A window that starts iconified is centred when it is first restored: moving it
    // now would take the iconic state away from it.
    if (position_ == TPosition::ScreenCenter && !(windowState() & Qt::WindowMinimized))
        CentreAtFirstShowing();
    QWidget::showEvent(event);
}

void TForm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange && position_ == TPosition::ScreenCenter &&
        isVisible() && !(windowState() & Qt::WindowMinimized))
        CentreAtFirstShowing();
    // Only the main window has a maximised shape. A window system may maximise the others
    // all the same (Qt's own title bar on Wayland draws a maximise button on every
    // window): they are given their size back.
    if (event->type() == QEvent::WindowStateChange && border_ != TBorderStyle::Single &&
        (windowState() & Qt::WindowMaximized))
        QTimer::singleShot(0, this,
                           [this] { setWindowState(windowState() & ~Qt::WindowMaximized); });
    QWidget::changeEvent(event);
}

void TForm::CentreAtFirstShowing() {
    // The first showing only; afterwards the window reappears where it was last.
    position_ = TPosition::Designed;
    if (border_ == TBorderStyle::None) {
        CentreOnScreen({});
        return;
    }
    // The outer size counts the window manager's frame: ask for it before the window is
    // mapped, where the window manager answers such requests.
    if (const std::optional<QMargins> frame = RequestFrameExtents(this)) {
        CentreOnScreen(frame);
        return;
    }
    CentreOnScreen({});
    // The window manager's frame is known only some time after the window is mapped:
    // centre again then, by the outer size.
    recentreWhenFramed_ = true;
    frameWatchTicks_ = 0;
    lastFrame_ = QRect();
    if (!frameWatch_) {
        frameWatch_ = new QTimer(this);
        frameWatch_->setInterval(20);
        connect(frameWatch_, &QTimer::timeout, this, &TForm::WatchFrame);
    }
    frameWatch_->start();
}

void TForm::WatchFrame() {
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
        CentreOnScreen({});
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
    case QEvent::WindowBlocked:
    case QEvent::WindowUnblocked: {
        const bool result = QWidget::event(event);
        AccessibleControls::BlockingChanged(this);
        return result;
    }
    default:
        break;
    }
    return QWidget::event(event);
}

bool IsBlockedByModalWindow(const QWidget* widget) {
    if (!widget)
        return false;
    const QWidget* window = widget->window();
    const QWidget* modal = QApplication::activeModalWidget();
    return modal && modal != window && !window->isAncestorOf(modal);
}

bool TForm::IsBlocked() const {
    return IsBlockedByModalWindow(this);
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
    ModalStack().push_back(guard);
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
    if (!guard) {
        std::vector<QPointer<TForm>>& stack = ModalStack();
        stack.erase(std::remove_if(stack.begin(), stack.end(),
                                   [](const QPointer<TForm>& form) { return form.isNull(); }),
                    stack.end());
        return mrCancel;
    }
    loop_ = nullptr;
    ModalStack().pop_back();

    const bool wasActive = isActiveWindow();
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    hide();
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    setWindowModality(Qt::NonModal);
    if (wasActive && previouslyActive && previouslyActive->isVisible())
        previouslyActive->activateWindow();
    return modalResult_;
}

void TForm::WindowManagerCloseRequest() {
    // Qt drops a close request for a window that a modal one blocks. For the main window
    // it ends the run as the termination signals do: the modal window closes as
    // cancelled, then the program ends.
    if (IsMainWindow() && IsBlocked())
        QMetaObject::invokeMethod(
            qApp, [] { Application::Terminate(); }, Qt::QueuedConnection);
}

void TForm::WindowManagerFocusIn() {
    // A blocked window that gets the focus brings back the modal window, which the window
    // manager may have iconified or someone may have hidden.
    if (IsBlocked())
        QMetaObject::invokeMethod(qApp, &TForm::BringBackModalWindow, Qt::QueuedConnection);
}

void TForm::BringBackModalWindow() {
    // The window that blocks the others: a modal form, or a failure box over one.
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return;
    if (modal->windowState() & Qt::WindowMinimized) {
        modal->setWindowState(modal->windowState() & ~Qt::WindowMinimized);
    } else if (modal->windowHandle() && !modal->windowHandle()->isExposed()) {
        // Unmapped behind Qt's back: the window manager has dropped its state with it.
        const auto* form = qobject_cast<const TForm*>(modal);
        if (form && form->secondary_)
            X11Window::SkipTaskBarAndSwitcher(modal, X11Window::ModalState::Set);
        X11Window::Map(modal);
    }
    modal->raise();
    modal->activateWindow();
}

void TForm::WindowManagerStateChanged() {
    if (border_ != TBorderStyle::Single)
        return;
    // The window has two shapes, normal and maximised. A window manager may maximise in
    // one direction only (openbox: a middle or right click on its maximise button); that
    // request toggles the whole maximised state instead.
    const X11Window::MaximisedDirections now = X11Window::ReadMaximised(this);
    if (now.horizontal == now.vertical) {
        maximisedByWindowManager_ = now.horizontal;
        return;
    }
    X11Window::RequestMaximise(this, maximisedByWindowManager_ ? X11Window::Maximise::Neither
                                                               : X11Window::Maximise::Both);
}

void TForm::EndAllModalShowings() {
    for (auto& form : ModalStack())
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
