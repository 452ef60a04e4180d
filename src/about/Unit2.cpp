#include "about/Unit2.h"

#include "about/PicturePrefetch.h"
#include "course/ProgramFolder.h"
#include "forms/AboutBoxLayout.h"
#include "toolkit/Application.h"
#include "toolkit/Design.h"

TAboutBox* AboutBox = nullptr;

namespace L = AboutBoxLayout;

TAboutBox::TAboutBox() : TForm(L::AboutBox) {
    // Creation order is painting order on the panel: the picture first, then the labels,
    // then the memo.
    Panel1 = Create(Client(), L::Panel1);
    JPEGImage1 = Create(Panel1, L::JPEGImage1);
    Label1 = Create(Panel1, L::Label1);
    Label2 = Create(Panel1, L::Label2);
    Label3 = Create(Panel1, L::Label3);
    Label4 = Create(Panel1, L::Label4);
    Memo1 = Create(Panel1, L::Memo1);
    OKButton = Create(Client(), L::OKButton);

    // Tab order: the memo, then the OK button; the panel is no tab stop. The first
    // activation focuses the memo, later ones the control that had the focus last.
    setTabOrder(Memo1, OKButton);

    Dispatch([this] { FormCreate(); });
}

void TAboutBox::FormCreate() {
    // The picture was most likely read and decoded on a worker thread while the windows
    // were built; its failures come up here all the same.
    const FilePath path = FindContentPath(QString::fromUtf16(L::PictureFile));
    JPEGImage1->LoadFileWith(path, [&] { return PicturePrefetch::Read(path, *JPEGImage1); });
}
