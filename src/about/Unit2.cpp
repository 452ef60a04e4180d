#include "about/Unit2.h"

#include "about/PicturePrefetch.h"
#include "course/ProgramFolder.h"
#include "forms/AboutBoxLayout.h"
#include "forms/LayoutText.h"
#include "toolkit/Application.h"
#include "toolkit/Font.h"
#include "toolkit/TButton.h"
#include "toolkit/TJPEGImage.h"
#include "toolkit/TLabel.h"
#include "toolkit/TMemo.h"
#include "toolkit/TPanel.h"

TAboutBox* AboutBox = nullptr;

namespace L = AboutBoxLayout;

namespace {

// A font whose character height the layout gives in pixels at 96 pixels per inch.
QFont designFont(const char16_t* family, int pixels, FontStyle style) {
    return MakeFontPx(LayoutText(family), qRound(pixels * ScreenDpi() / 96.0), style);
}

TLabel* makeLabel(QWidget* parent, const char* name, const char16_t* caption, QPoint at,
                  QRgb color) {
    auto* label = new TLabel(parent, LayoutText(caption));
    label->setObjectName(QLatin1String(name));
    label->move(at);
    label->setFont(
        designFont(L::LabelFontFamily, L::LabelFontPixels, FontStyle::Bold | FontStyle::Italic));
    label->SetFontColor(QColor(color));
    label->SetBackground(TLabel::Background::Transparent);
    label->SetAutoSize(TLabel::AutoSize::On);
    return label;
}

} // namespace

TAboutBox::TAboutBox() : TForm(TBorderStyle::Dialog, L::ClientSize) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(LayoutText(L::Caption));
    setFont(MakeFont(LayoutText(L::FontFamily), L::FontPoints));

    // Creation order is painting order on the panel: the picture first, then the labels,
    // then the memo.
    Panel1 = new TPanel(Client());
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(L::Panel1);
    Panel1->SetBevelOuter(TPanel::Bevel::Lowered);
    Panel1->SetBevelInner(TPanel::Bevel::Raised);

    JPEGImage1 = new TJPEGImage(Panel1);
    JPEGImage1->setObjectName(QStringLiteral("JPEGImage1"));
    JPEGImage1->setGeometry(L::JPEGImage1);
    JPEGImage1->NumOfColors = TJPEGColors::_256;
    JPEGImage1->DCTMethod = TJPEGDCTMethod::Integ;
    JPEGImage1->Dither = TJPEGDither::FS;
    JPEGImage1->FastProcessing = false;
    JPEGImage1->GrayScale = false;
    JPEGImage1->NoSmooth = false;
    JPEGImage1->OnePass = false;
    JPEGImage1->ProgressStep = L::JPEGImage1ProgressStep;
    JPEGImage1->setAutoSize(true);
    JPEGImage1->setStretch(true);

    Label1 = makeLabel(Panel1, "Label1", L::Label1Caption, L::Label1, L::Label1FontColor);
    Label2 = makeLabel(Panel1, "Label2", L::Label2Caption, L::Label2, L::CreditsFontColor);
    Label3 = makeLabel(Panel1, "Label3", L::Label3Caption, L::Label3, L::CreditsFontColor);
    Label4 = makeLabel(Panel1, "Label4", L::Label4Caption, L::Label4, L::CreditsFontColor);

    Memo1 = new TMemo(Panel1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(L::Memo1);
    Memo1->SetBorder(TMemo::Border::None);
    Memo1->SetColor(QColor(L::Memo1Color));
    Memo1->SetFontColor(QColor(L::Memo1FontColor));
    Memo1->setFont(
        designFont(L::Memo1FontFamily, L::Memo1FontPixels, FontStyle::Bold | FontStyle::Italic));
    Memo1->SetReadOnly(TMemo::ReadOnly::Yes);
    Memo1->SetWordWrap(TMemo::WordWrap::On);
    Memo1->SetScrollBars(TMemo::ScrollBars::None);
    QStringList lines;
    for (const char16_t* line : L::Memo1Lines)
        lines << LayoutText(line);
    Memo1->SetLines(lines);

    OKButton = new TButton(Client(), LayoutText(L::OKButtonCaption));
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(L::OKButton);
    OKButton->SetDefault(TButton::Default::Yes);
    OKButton->SetModalResult(L::OKButtonModalResult);

    // Tab order: the memo, then the OK button; the panel is no tab stop. The first
    // activation focuses the memo, later ones the control that had the focus last.
    setTabOrder(Memo1, OKButton);

    Dispatch([this] { FormCreate(); });
}

void TAboutBox::FormCreate() {
    // The picture was most likely read and decoded on a worker thread while the windows
    // were built; its failures come up here all the same.
    const FilePath path = FindContentPath(LayoutText(L::PictureFile));
    JPEGImage1->LoadFileWith(path, [&] { return PicturePrefetch::Read(path, *JPEGImage1); });
}
