#include "viewer/Unit1.h"

#include "viewer/DocumentMenu.h"

#include "forms/Form1Layout.h"
#include "toolkit/AccessibleControls.h"
#include "toolkit/Application.h"
#include "toolkit/ConnectHandler.h"
#include "toolkit/Design.h"
#include "toolkit/TLabel.h"
#include "toolkit/TPanel.h"
#include "toolkit/TRichEdit.h"
#include "toolkit/TSpeedButton.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

TForm1* Form1 = nullptr;

namespace Unit1 {
bool Dragging = false;
std::int32_t DragOriginX = 0;
std::int32_t DragOriginY = 0;
} // namespace Unit1

namespace L = Form1Layout;

namespace {

// While the find field is open over the title strip, the title ends in an ellipsis before
// the field rather than under it.
class TitleBeforeFindField : public QObject {
public:
    TitleBeforeFindField(TLabel* title, QWidget* field) : QObject(field), title_(title) {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize: {
            const auto* field = static_cast<QWidget*>(watched);
            title_->SetTextEnd(field->isVisible() ? field->x() - title_->x() - 4 : -1);
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    TLabel* title_;
};

} // namespace
using namespace Unit1;

TForm1::TForm1() : TForm(L::Form1) {
    Panel1 = Create(Client(), L::Panel1);
    Label1 = Create(Panel1, L::Label1);
    RichEdit1 = Create(Panel1, L::RichEdit1);
    SpeedButton1 = Create(Panel1, L::SpeedButton1);
    FindField1 = Create(Panel1, RichEdit1, L::FindField1);

    SetActiveControl(RichEdit1);
    new TitleBeforeFindField(Label1, FindField1);
    new DocumentMenu(RichEdit1, FindField1);

    ConnectHandler(Label1, &TLabel::MouseDown, this, &TForm1::Label1MouseDown);
    ConnectHandler(Label1, &TLabel::MouseMove, this, &TForm1::Label1MouseMove);
    ConnectHandler(Label1, &TLabel::MouseUp, this, &TForm1::Label1MouseUp);
    ConnectHandler(SpeedButton1, &QAbstractButton::clicked, this, &TForm1::SpeedButton1Click);
}

void TForm1::ShowDocument(const QString& title, const FilePath& path) {
    Load(title, path);
    ShowModal();
}

void TForm1::ShowDocumentAtMatch(const QString& title, const FilePath& path, const QString& needle,
                                 int match) {
    Load(title, path);
    FindField1->OpenAt(needle, match);
    ShowModal();
}

void TForm1::Load(const QString& title, const FilePath& path) {
    Label1->SetCaption(QLatin1Char(' ') + title);
    // The window has no title bar of its own: the task switcher, the window manager's
    // list and a screen reader name it, and its document, by the lab, as the strip shows
    // it. ("[*]" would be Qt's mark of a modified document.)
    const QString shown = AccessibleControls::SpokenCaption(title);
    setWindowTitle(QString(shown).replace(QLatin1String("[*]"), QLatin1String("[*][*]")));
    RichEdit1->setAccessibleName(shown);
    RichEdit1->LoadFromFile(path);
}

void TForm1::Label1MouseUp(QObject*, TMouseButton, TShiftState, int, int) {
    Dragging = false;
}

void TForm1::Label1MouseMove(QObject*, TShiftState Shift, int X, int Y) {
    if (!Dragging || !Shift.testFlag(ssLeft))
        return;
    // Two separate moves, the vertical one first. After each, the grabbed point of the
    // strip is under the pointer again, so the next event's X and Y, relative to the
    // moved strip, give the next step.
    SetTop(Top() + (Y - DragOriginY));
    SetLeft(Left() + (X - DragOriginX));
}

void TForm1::Label1MouseDown(QObject*, TMouseButton Button, TShiftState, int X, int Y) {
    if (Dragging)
        return;
    if (Button != TMouseButton::mbLeft)
        return;
    // A Wayland client cannot move its own window: the compositor moves it, following the
    // pointer, from this press on.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")) && windowHandle()) {
        windowHandle()->startSystemMove();
        return;
    }
    DragOriginX = X;
    DragOriginY = Y;
    Dragging = true;
}

void TForm1::SpeedButton1Click(QObject*) {
    SetModalResult(mrCancel);
}
