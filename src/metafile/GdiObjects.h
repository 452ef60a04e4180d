#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <variant>

// The drawing objects of a metafile's device context, as its records define them.

struct GdiPen {
    enum Style { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Null = 5 };
    int style = Solid;
    double width = 0; // logical units; 0: one device pixel
    QColor color = Qt::black;
};

struct GdiBrush {
    enum Style { Solid = 0, Null = 1, Hatched = 2, Pattern = 3 };
    int style = Solid;
    QColor color = Qt::white;
    int hatch = 0;
    QImage pattern;
};

struct GdiFont {
    int height = 0;     // logical units; < 0: the character height, > 0: the cell height
    int escapement = 0; // tenths of a degree, counter-clockwise
    int weight = 400;
    bool italic = false, underline = false, strikeOut = false;
    int charset = 0;
    QString face;
};

// A palette or region is kept only so that its slot in the object table is taken.
struct GdiPlaceholder {};

using GdiObject = std::variant<std::monostate, GdiPen, GdiBrush, GdiFont, GdiPlaceholder>;
