#pragma once

#include "toolkit/TForm.h"

class TPanel;
class TButton;
class TJPEGImage;
class TMemo;
class TLabel;

// The credits dialog: the course picture, decoded once from Resource.dat while the dialog
// is created, with the course's name and its authors over it, and an OK button.
class TAboutBox : public TForm {
    Q_OBJECT
public:
    TAboutBox();

    TPanel* Panel1;
    TButton* OKButton;
    TJPEGImage* JPEGImage1;
    TMemo* Memo1;
    TLabel* Label1;
    TLabel* Label2;
    TLabel* Label3;
    TLabel* Label4;

    void FormCreate();
};

extern TAboutBox* AboutBox;
