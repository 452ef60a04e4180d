#include "about/Unit2.h"

TAboutBox* AboutBox = nullptr;

TAboutBox::TAboutBox() : TForm(TBorderStyle::Dialog, QSize(337, 430)) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
}
