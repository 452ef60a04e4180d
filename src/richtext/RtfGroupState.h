#pragma once

#include "richtext/RtfControlWords.h"
#include "richtext/RtfSink.h"

// Where the text of a group goes. Upr: the 8-bit half of \upr; Shape: a shape's properties,
// whose picture is shown; Numbering: \pn, with the texts before and after the number.
enum class RtfDestination {
    Text,
    FontTable,
    ColorTable,
    Picture,
    Upr,
    Shape,
    Numbering,
    NumberBefore,
    NumberAfter,
};

// A group's character properties, as the document gives them (tables not yet applied).
struct RtfCharProps {
    int font = -1; // -1: \deff
    int halfPoints = 24;
    bool bold = false, italic = false, underline = false, strike = false, hidden = false;
    RtfCharFormat::VerticalAlign vertical = RtfCharFormat::VerticalAlign::Normal;
    int raise = 0; // half-points above the baseline (\up), negative below (\dn)
    int foreground = -1, background = -1; // colour table indexes, -1 none
    bool operator==(const RtfCharProps& o) const {
        return font == o.font && halfPoints == o.halfPoints && bold == o.bold &&
               italic == o.italic && underline == o.underline && strike == o.strike &&
               hidden == o.hidden && vertical == o.vertical && raise == o.raise &&
               foreground == o.foreground && background == o.background;
    }
    bool operator!=(const RtfCharProps& o) const { return !(*this == o); }
};

struct RtfParaProps {
    RtfParaFormat format;
    bool inTable = false;
    int itap = 1;
    int pendingTabKind = 0; // RtfTabStop::Kind for the next \tx
    // \shading (hundredths of a percent) of the \cfpat colour over the \cbpat one.
    int shading = 0;
    int shadingBackground = -1, shadingPattern = -1; // colour table indexes, -1 none
    int numbering = -1;                              // RtfOldNumbering's index, -1 none
    bool InTable() const { return inTable && itap > 0; }
};

// What one group holds: a copy of its parent's state when it opens, thrown away when it closes.
struct RtfGroupState {
    static constexpr int kMaxTabs = 64;
    static constexpr int kMaxItap = 256;

    RtfCharProps chr;
    RtfParaProps para;
    RtfDestination dest = RtfDestination::Text;
    int uc = 1;
    int codePage = 1252;
    bool inShpPict = false;
    bool inShapeText = false;    // a shape's \shptxt
    bool inObjectResult = false; // an object's \result
    bool inNote = false;         // a footnote's or endnote's text
    bool nestedProps = false;    // \nesttableprops: the row words define a nested table's row
    // A text box's text is shown where its shape is anchored, at the anchor's table level
    // whatever its own paragraphs say; -1 outside one.
    int anchorItap = -1;
    bool anchorInTable = false;

    // Text of this group reaches the document's words (breaks, formats) at all.
    bool ShowsDocumentWords() const {
        return dest == RtfDestination::Text || dest == RtfDestination::Upr ||
               dest == RtfDestination::Shape;
    }
    // Applies a character-format word; true when the font (and so the code page) changed.
    bool ApplyCharFormat(const RtfWordUse& use);
    void ApplyParagraph(const RtfWordUse& use);
};
