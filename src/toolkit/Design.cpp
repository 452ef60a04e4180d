#include "toolkit/Design.h"

#include "toolkit/PaletteColor.h"
#include "toolkit/TBitBtn.h"
#include "toolkit/TGroupBox.h"
#include "toolkit/TListBox.h"
#include "toolkit/TMainMenu.h"
#include "toolkit/TRichEdit.h"
#include "toolkit/TSpeedButton.h"

#include <QApplication>
#include <QVBoxLayout>

namespace {

QString Text(const char16_t* text) {
    return QString::fromUtf16(text);
}

bool IsSet(const ColorDesign& color) {
    return color.source != ColorDesign::Source::None;
}

QColor ColorOf(const ColorDesign& color) {
    if (color.source == ColorDesign::Source::System)
        return QApplication::palette().color(color.role);
    return QColor(color.rgb);
}

// The parts every control's design has: its name, and where it lies on its parent.
template <class Control, class Design> Control* Named(Control* control, const Design& design) {
    control->setObjectName(QLatin1String(design.name));
    return control;
}

void Place(QWidget& control, const QRect& geometry) {
    control.setGeometry(geometry);
}

void SetOwnFont(QWidget& control, const FontDesign& font) {
    if (font.family)
        control.setFont(MakeDesignFont(font));
}

} // namespace

QFont MakeDesignFont(const FontDesign& font) {
    const QString family = Text(font.family ? font.family : kDefaultFontFamily);
    if (font.unit == FontDesign::Unit::DesignPixels)
        return MakeFontPx(family, qRound(font.size * ScreenDpi() / 96.0), font.style);
    return MakeFont(family, font.size, font.style);
}

TMenuItem* Create(TMainMenu* menu, const MenuItemDesign& design) {
    auto* item = Named(new TMenuItem(menu, Text(design.caption)), design);
    menu->Add(item);
    return item;
}

TBitBtn* Create(QWidget* parent, const BitBtnDesign& design) {
    auto* button = Named(new TBitBtn(parent, Text(design.caption)), design);
    Place(*button, design.geometry);
    button->setEnabled(design.enabled == Enabled::Yes);
    return button;
}

TButton* Create(QWidget* parent, const ButtonDesign& design) {
    auto* button = Named(new TButton(parent, Text(design.caption)), design);
    Place(*button, design.geometry);
    button->SetDefault(design.isDefault);
    button->SetModalResult(design.modalResult);
    return button;
}

TSpeedButton* Create(QWidget* parent, const SpeedButtonDesign& design) {
    auto* button = Named(new TSpeedButton(parent, Text(design.caption)), design);
    Place(*button, design.geometry);
    SetOwnFont(*button, design.font);
    return button;
}

TGroupBox* Create(QWidget* parent, const GroupBoxDesign& design) {
    auto* box = Named(new TGroupBox(parent, Text(design.caption)), design);
    SetOwnFont(*box, design.font);
    if (IsSet(design.fontColor))
        SetPaletteColor(*box, QPalette::WindowText, ColorOf(design.fontColor));
    if (design.textHeight > 0)
        box->SetTextHeight(design.textHeight);
    Place(*box, design.geometry);
    return box;
}

TListBox* Create(QWidget* parent, const ListBoxDesign& design) {
    auto* list = Named(new TListBox(parent), design);
    SetOwnFont(*list, design.font);
    return list;
}

TPanel* Create(QWidget* parent, const PanelDesign& design) {
    auto* panel = Named(new TPanel(parent), design);
    if (design.geometry.isNull()) {
        auto* fill = new QVBoxLayout(parent);
        fill->setContentsMargins(0, 0, 0, 0);
        fill->addWidget(panel);
    } else {
        Place(*panel, design.geometry);
    }
    panel->SetBevelOuter(design.bevelOuter);
    panel->SetBevelInner(design.bevelInner);
    if (IsSet(design.color))
        panel->SetColor(ColorOf(design.color));
    return panel;
}

TLabel* Create(QWidget* parent, const LabelDesign& design) {
    auto* label = Named(new TLabel(parent, Text(design.caption)), design);
    Place(*label, design.geometry);
    SetOwnFont(*label, design.font);
    if (IsSet(design.color))
        label->SetColor(ColorOf(design.color));
    if (IsSet(design.fontColor))
        label->SetFontColor(ColorOf(design.fontColor));
    label->SetBackground(design.background);
    label->SetAutoSize(design.autoSize);
    return label;
}

TMemo* Create(QWidget* parent, const MemoDesign& design) {
    auto* memo = Named(new TMemo(parent), design);
    Place(*memo, design.geometry);
    memo->SetBorder(design.border);
    if (IsSet(design.color))
        memo->SetColor(ColorOf(design.color));
    if (IsSet(design.fontColor))
        memo->SetFontColor(ColorOf(design.fontColor));
    SetOwnFont(*memo, design.font);
    memo->SetReadOnly(design.readOnly);
    memo->SetWordWrap(design.wordWrap);
    memo->SetScrollBars(design.scrollBars);
    memo->SetLines(Text(design.lines).split(QLatin1Char('\n')));
    return memo;
}

TRichEdit* Create(QWidget* parent, const RichEditDesign& design) {
    auto* edit = Named(new TRichEdit(parent), design);
    Place(*edit, design.geometry);
    if (IsSet(design.color))
        edit->SetColor(ColorOf(design.color));
    edit->setPlainText(Text(design.text));
    return edit;
}

TJPEGImage* Create(QWidget* parent, const JPEGImageDesign& design) {
    auto* image = Named(new TJPEGImage(parent), design);
    Place(*image, design.geometry);
    static_cast<TJPEGSettings&>(*image) = design.settings;
    image->ProgressStep = design.progressStep;
    image->SetAutoSize(design.autoSize);
    image->SetStretch(design.stretch);
    return image;
}
