#pragma once

#include "base/FilePath.h"
#include "toolkit/MouseTypes.h"
#include "toolkit/TForm.h"
#include "toolkit/TLabel.h"
#include "toolkit/TPanel.h"
#include "toolkit/TRichEdit.h"
#include "toolkit/TSpeedButton.h"
#include "viewer/FindField.h"

#include <cstdint>

// The document viewer: a borderless window with a title strip, by which it is dragged,
// a close button in the strip and a read-only text area below. The text zooms, and a find
// field opens over the strip on request.
class TForm1 : public TForm {
    Q_OBJECT
public:
    TForm1();

    // Shows a lab's document modally under its title; the window stays hidden when the
    // file cannot be read (the failure escapes to the caller's dispatcher).
    void ShowDocument(const QString& title, const FilePath& path);
    // The same, with the find field open on needle and the match-th match (from 0) of the
    // document selected and in view: where a course search found it.
    void ShowDocumentAtMatch(const QString& title, const FilePath& path, const QString& needle,
                             int match);

    TPanel* Panel1;
    TLabel* Label1;
    TRichEdit* RichEdit1;
    TSpeedButton* SpeedButton1;
    FindField* FindField1;

    void Label1MouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Label1MouseMove(QObject* Sender, TShiftState Shift, int X, int Y);
    void Label1MouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void SpeedButton1Click(QObject* Sender);

private:
    // The lab's title in the strip and the window's name, the file in the text area.
    void Load(const QString& title, const FilePath& path);
};

extern TForm1* Form1;

// The drag by the title strip, shared by its three mouse handlers: whether one is in
// progress, and where on the strip the pointer was at the press that started it.
namespace Unit1 {
extern bool Dragging;
extern std::int32_t DragOriginX;
extern std::int32_t DragOriginY;
} // namespace Unit1
