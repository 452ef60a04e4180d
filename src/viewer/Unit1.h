#pragma once

#include "toolkit/TForm.h"
#include "toolkit/TLabel.h"
#include "toolkit/TRichEdit.h"

// The document viewer: a borderless window with a title strip and a read-only text area.
class TForm1 : public TForm {
    Q_OBJECT
public:
    TForm1();

    TLabel* Label1;
    TRichEdit* RichEdit1;
};

extern TForm1* Form1;
