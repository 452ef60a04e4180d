#pragma once

#include "toolkit/TForm.h"

// The credits dialog with the course picture.
class TAboutBox : public TForm {
    Q_OBJECT
public:
    TAboutBox();
};

extern TAboutBox* AboutBox;
