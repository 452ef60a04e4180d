#include "viewer/Unit1.h"

#include "forms/Form1Layout.h"
#include "forms/LayoutText.h"
#include "toolkit/Application.h"
#include "toolkit/Font.h"
#include "toolkit/TLabel.h"
#include "toolkit/TPanel.h"
#include "toolkit/TRichEdit.h"
#include "toolkit/TSpeedButton.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QWindow>

TForm1* Form1 = nullptr;

namespace Unit1 {
bool Dragging = false;
std::int32_t DragOriginX = 0;
std::int32_t DragOriginY = 0;
} // namespace Unit1

namespace L = Form1Layout;
using namespace Unit1;

TForm1::TForm1() : TForm(TBorderStyle::None, L::ClientSize) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(LayoutText(L::Caption));
    setFont(MakeFont(LayoutText(L::FontFamily), L::FontPoints));

    Panel1 = new TPanel(Client());
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->SetBevelOuter(TPanel::Bevel::None);
    Panel1->SetBevelInner(TPanel::Bevel::None);
    Panel1->SetColor(QColor(L::Panel1Color));
    auto* fill = new QVBoxLayout(Client());
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(Panel1);

    Label1 = new TLabel(Panel1, LayoutText(L::Label1Caption));
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(L::Label1);
    Label1->setFont(MakeFont(LayoutText(L::Label1FontFamily), L::Label1FontPoints));
    Label1->SetColor(QColor(L::Label1Color));
    Label1->SetFontColor(QColor(L::Label1FontColor));

    RichEdit1 = new TRichEdit(Panel1);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setGeometry(L::RichEdit1);
    // The system's tooltip background.
    RichEdit1->SetColor(QApplication::palette().color(QPalette::ToolTipBase));
    RichEdit1->setPlainText(LayoutText(L::RichEdit1Text));

    SpeedButton1 = new TSpeedButton(Panel1, LayoutText(L::SpeedButton1Caption));
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setGeometry(L::SpeedButton1);
    SpeedButton1->setFont(MakeFont(LayoutText(L::SpeedButton1FontFamily), L::SpeedButton1FontPoints,
                                   FontStyle::Underline));

    FindField1 = new FindField(Panel1, RichEdit1);
    FindField1->setObjectName(QStringLiteral("FindField1"));
    FindField1->setGeometry(L::FindField1);

    SetActiveControl(RichEdit1);

    connect(Label1, &TLabel::MouseDown, this,
            [this](TMouseButton button, TShiftState shift, int x, int y) {
                Dispatch([&] { Label1MouseDown(Label1, button, shift, x, y); });
            });
    connect(Label1, &TLabel::MouseMove, this, [this](TShiftState shift, int x, int y) {
        Dispatch([&] { Label1MouseMove(Label1, shift, x, y); });
    });
    connect(Label1, &TLabel::MouseUp, this,
            [this](TMouseButton button, TShiftState shift, int x, int y) {
                Dispatch([&] { Label1MouseUp(Label1, button, shift, x, y); });
            });
    connect(SpeedButton1, &QAbstractButton::clicked, this,
            [this] { Dispatch([this] { SpeedButton1Click(SpeedButton1); }); });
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
