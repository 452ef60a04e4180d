#include "toolkit/Font.h"

#include <QGuiApplication>
#include <QScreen>
#include <cstdlib>

namespace {

// Nearest integer of num / den, halves away from zero (den > 0).
int DivRound(long long num, long long den) {
    const long long q = (std::llabs(num) * 2 + den) / (den * 2);
    return int(num < 0 ? -q : q);
}

} // namespace

int PointsToPixels(int points, int dpi) {
    return DivRound(1LL * points * dpi, 72);
}
int PixelsToPoints(int pixels, int dpi) {
    return DivRound(1LL * pixels * 72, dpi);
}

int ScreenDpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int dpi = screen ? qRound(screen->logicalDotsPerInch()) : 96;
    return dpi > 0 ? dpi : 96;
}

QFont MakeFontPx(const QString& family, int pixels, FontStyle style) {
    QFont font(family);
    font.setPixelSize(pixels > 0 ? pixels : 1);
    font.setBold(HasStyle(style, FontStyle::Bold));
    font.setItalic(HasStyle(style, FontStyle::Italic));
    font.setUnderline(HasStyle(style, FontStyle::Underline));
    font.setStrikeOut(HasStyle(style, FontStyle::StrikeOut));
    return font;
}

QFont MakeFont(const QString& family, int points, FontStyle style) {
    return MakeFontPx(family, PointsToPixels(points, ScreenDpi()), style);
}

int FontPoints(const QFont& font) {
    return PixelsToPoints(font.pixelSize(), ScreenDpi());
}

void InstallFontSubstitutions() {
    QFont::insertSubstitutions(QString::fromUtf16(kDefaultFontFamily),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Bookman Old Style"),
                               {QStringLiteral("URW Bookman"), QStringLiteral("URW Bookman L"),
                                QStringLiteral("TeX Gyre Bonum"), QStringLiteral("DejaVu Serif")});
}
