#pragma once

// The designs of a window's controls, one plain struct per kind of control, written with
// designated initialisers in forms/; Create makes the control on its parent and applies
// the whole design. A member left at its default leaves the control's own default.

#include "toolkit/Font.h"
#include "toolkit/TButton.h"
#include "toolkit/TForm.h"
#include "toolkit/TJPEGImage.h"
#include "toolkit/TLabel.h"
#include "toolkit/TMemo.h"
#include "toolkit/TPanel.h"

#include <QPalette>
#include <QRect>
#include <QRgb>

class TBitBtn;
class TGroupBox;
class TListBox;
class TMainMenu;
class TMenuItem;
class TRichEdit;
class TSpeedButton;

// A font: no family means the control follows its window's font. The size is in points,
// or in pixels at 96 pixels per inch, scaled to the screen.
struct FontDesign {
    enum class Unit { Points, DesignPixels };
    const char16_t* family = nullptr;
    int size = 8;
    Unit unit = Unit::Points;
    FontStyle style = FontStyle::Regular;
};
// The font of a design, made for the present screen.
QFont MakeDesignFont(const FontDesign& font);

// A colour: none (the control's own), a fixed one, or a role of the system palette.
struct ColorDesign {
    enum class Source { None, Fixed, System };
    Source source = Source::None;
    QRgb rgb = 0;
    QPalette::ColorRole role = QPalette::NoRole;
};
constexpr ColorDesign FixedColor(QRgb rgb) {
    return {ColorDesign::Source::Fixed, rgb, QPalette::NoRole};
}
constexpr ColorDesign SystemColor(QPalette::ColorRole role) {
    return {ColorDesign::Source::System, 0, role};
}

struct FormDesign {
    const char* name = "";
    const char16_t* caption = u"";
    TBorderStyle border = TBorderStyle::Single;
    QSize clientSize{};
    FontDesign font{kDefaultFontFamily};
};
// A form applies its own design: see TForm's constructor.

struct MenuItemDesign {
    const char* name = "";
    const char16_t* caption = u"";
};

enum class Enabled { No, Yes };

struct BitBtnDesign {
    const char* name = "";
    QRect geometry{};
    const char16_t* caption = u"";
    Enabled enabled = Enabled::Yes;
};

struct ButtonDesign {
    const char* name = "";
    QRect geometry{};
    const char16_t* caption = u"";
    TButton::Default isDefault = TButton::Default::No;
    int modalResult = mrNone;
};

struct SpeedButtonDesign {
    const char* name = "";
    QRect geometry{};
    const char16_t* caption = u"";
    FontDesign font{};
};

struct GroupBoxDesign {
    const char* name = "";
    QRect geometry{};
    const char16_t* caption = u"";
    FontDesign font{};
    ColorDesign fontColor{};
    int textHeight = 0; // pixels; 0 takes the font's own
};

struct ListBoxDesign {
    const char* name = "";
    FontDesign font{};
};

// A panel without a geometry fills its parent.
struct PanelDesign {
    const char* name = "";
    QRect geometry{};
    ColorDesign color{};
    TPanel::Bevel bevelOuter = TPanel::Bevel::Raised;
    TPanel::Bevel bevelInner = TPanel::Bevel::None;
};

// An auto-sized label takes its text's size at the geometry's top-left corner.
struct LabelDesign {
    const char* name = "";
    QRect geometry{};
    const char16_t* caption = u"";
    FontDesign font{};
    ColorDesign color{};
    ColorDesign fontColor{};
    TLabel::Background background = TLabel::Background::Opaque;
    TLabel::AutoSize autoSize = TLabel::AutoSize::Off;
};

struct MemoDesign {
    const char* name = "";
    QRect geometry{};
    FontDesign font{};
    ColorDesign color{};
    ColorDesign fontColor{};
    TMemo::Border border = TMemo::Border::Single;
    TMemo::ReadOnly readOnly = TMemo::ReadOnly::No;
    TMemo::WordWrap wordWrap = TMemo::WordWrap::On;
    TMemo::ScrollBars scrollBars = TMemo::ScrollBars::None;
    const char16_t* lines = u""; // separated by "\n"
};

struct RichEditDesign {
    const char* name = "";
    QRect geometry{};
    ColorDesign color{};
    const char16_t* text = u"";
};

struct JPEGImageDesign {
    const char* name = "";
    QRect geometry{};
    TJPEGSettings settings{};
    int progressStep = 10;
    TJPEGImage::AutoSize autoSize = TJPEGImage::AutoSize::Off;
    TJPEGImage::Stretch stretch = TJPEGImage::Stretch::Off;
};

// The find field of a text area (the viewer makes it).
struct FindFieldDesign {
    const char* name = "";
    QRect geometry{};
};

// Each makes its control on the parent, in the order of the calls (later ones lie above),
// and applies the design.
TMenuItem* Create(TMainMenu* menu, const MenuItemDesign& design);
TBitBtn* Create(QWidget* parent, const BitBtnDesign& design);
TButton* Create(QWidget* parent, const ButtonDesign& design);
TSpeedButton* Create(QWidget* parent, const SpeedButtonDesign& design);
TGroupBox* Create(QWidget* parent, const GroupBoxDesign& design);
TListBox* Create(QWidget* parent, const ListBoxDesign& design);
TPanel* Create(QWidget* parent, const PanelDesign& design);
TLabel* Create(QWidget* parent, const LabelDesign& design);
TMemo* Create(QWidget* parent, const MemoDesign& design);
TRichEdit* Create(QWidget* parent, const RichEditDesign& design);
TJPEGImage* Create(QWidget* parent, const JPEGImageDesign& design);
