#pragma once

#include <QMargins>
#include <QPointer>
#include <QWidget>
#include <optional>

class QEventLoop;
class QMenuBar;
class QTimer;
struct FormDesign;

enum class TBorderStyle { Single, None, Dialog };
enum class TPosition { ScreenCenter, Designed };

// True while a modal window of the program (a form shown modally, a failure box) blocks
// the window of this widget.
bool IsBlockedByModalWindow(const QWidget* widget);

// Modal results, as the buttons and the window system set them.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;

// A top-level window: a client area below an optional menu bar, its controls placed in
// client coordinates. Centred on the primary screen at its first showing only; shown
// normally or modally (a nested loop that ends when ModalResult becomes non-zero).
//
// The first form created is the program's main window; every later one is a secondary
// window of it, as the class library makes every form but the main one: transient for the
// main window, of the dialog window type, and kept out of the task bar and the switcher.
class TForm : public QWidget {
    Q_OBJECT
public:
    TForm(TBorderStyle border, QSize clientSize);
    // A window as designed: its border, client size, name, caption and font.
    explicit TForm(const FormDesign& design);
    ~TForm() override;

    // The parent of the window's controls; its size is the client size.
    QWidget* Client() const { return client_; }
    QSize ClientSize() const;
    void SetMenuBar(QMenuBar* menuBar);

    TBorderStyle BorderStyle() const { return border_; }
    // The control that takes the focus every time the window is activated.
    void SetActiveControl(QWidget* control) { activeControl_ = control; }

    int Left() const;
    int Top() const;
    void SetLeft(int left);
    void SetTop(int top);

    // Shows the window modally: every other window of the program takes no input while
    // it is up (they keep their look). Returns the modal result; 2 when the run ends or
    // the window is deleted meanwhile. Throws Exception "Cannot make a visible window
    // modal" for a window already shown, so also while its own showing runs.
    int ShowModal();
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result);
    bool IsShownModally() const { return loop_ != nullptr; }

    // True while another window's modal showing or a failure box blocks this one.
    bool IsBlocked() const;

    static void EndAllModalShowings();

    bool IsMainWindow() const { return !secondary_; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    friend class WindowManagerFilter;
    // What the window manager does that Qt keeps from a blocked window, or that the
    // window's two shapes (normal and maximised) cannot follow.
    void WindowManagerCloseRequest();
    void WindowManagerFocusIn();
    void WindowManagerStateChanged();
    static void BringBackModalWindow();

    void LayOutFrame();
    void CentreOnScreen(const std::optional<QMargins>& frame);
    void CentreAtFirstShowing();
    void WatchFrame();

    bool secondary_ = false;
    bool maximisedByWindowManager_ = false;
    QWidget* client_;
    QMenuBar* menuBar_ = nullptr;
    TBorderStyle border_;
    TPosition position_ = TPosition::ScreenCenter;
    bool recentreWhenFramed_ = false;
    QSize centredOuterSize_;
    QTimer* frameWatch_ = nullptr;
    int frameWatchTicks_ = 0;
    QRect lastFrame_;
    QPointer<QWidget> activeControl_;
    int modalResult_ = mrNone;
    QEventLoop* loop_ = nullptr;
};
