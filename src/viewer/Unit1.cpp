#include "viewer/Unit1.h"

TForm1* Form1 = nullptr;

TForm1::TForm1() : TForm(TBorderStyle::None, QSize(643, 365)) {
    setObjectName(QStringLiteral("Form1"));
    Label1 = new TLabel(Client(), QStringLiteral("Label1"));
    Label1->setGeometry(1, 1, 641, 21);
    RichEdit1 = new TRichEdit(Client());
    RichEdit1->setGeometry(1, 23, 641, 341);
    SetActiveControl(RichEdit1);
}
