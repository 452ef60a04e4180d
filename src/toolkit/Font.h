#pragma once

#include <QFont>
#include <QString>

// The family every window's text uses unless its design names another.
inline constexpr const char16_t* kDefaultFontFamily = u"MS Sans Serif";

enum class FontStyle { Regular = 0, Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8 };
constexpr FontStyle operator|(FontStyle a, FontStyle b) {
    return FontStyle(int(a) | int(b));
}
constexpr bool HasStyle(FontStyle set, FontStyle s) {
    return (int(set) & int(s)) != 0;
}

// Points to a character height in pixels at d pixels per inch: s * d / 72, rounded
// to the nearest pixel with halves away from zero; and back.
int PointsToPixels(int points, int dpi);
int PixelsToPoints(int pixels, int dpi);

// The logical density of the primary screen (96 when there is none yet).
int ScreenDpi();

// A font given by family, size in points and style, applied as a pixel size. Every
// attribute is set explicitly, so a control with a font of its own never picks up
// size or style from its window.
QFont MakeFont(const QString& family, int points, FontStyle style = FontStyle::Regular);
QFont MakeFontPx(const QString& family, int pixels, FontStyle style = FontStyle::Regular);

// The size in points of a font made by MakeFont, read back from its pixel size.
int FontPoints(const QFont& font);

// Windows typefaces the layouts name, mapped to metric-compatible Linux families that
// carry Cyrillic: each is taken as another name of its first installed substitute, so
// QFont keeps the design's family name and renders with the substitute. Call once the
// application exists, before any window does; calling it again does no harm.
void InstallFontSubstitutions();

// Starts reading the system's font configuration on a worker thread, so that it is ready
// by the time Qt first needs fonts; InstallFontSubstitutions waits for it. Qt reads it
// itself when this was never called. Call before the application is created.
void StartReadingFontConfiguration();
