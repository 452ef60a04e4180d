#include "toolkit/Font.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QtGui/qpa/qplatformfontdatabase.h>
#include <array>
#include <cstdlib>
#include <fontconfig/fontconfig.h>
#include <future>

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

namespace {

struct Substitution {
    const char16_t* family;
    std::array<const char16_t*, 4> substitutes; // best first
};

const Substitution kSubstitutions[] = {
    {kDefaultFontFamily, {u"Liberation Sans", u"Arimo", u"Arial", u"DejaVu Sans"}},
    {u"Bookman Old Style", {u"URW Bookman", u"URW Bookman L", u"TeX Gyre Bonum", u"DejaVu Serif"}},
};

bool Installed(const QStringList& families, const QString& family) {
    // With more than one foundry Qt lists a family as "Name [Foundry]".
    for (const QString& f : families)
        if (f.compare(family, Qt::CaseInsensitive) == 0 ||
            (f.startsWith(family, Qt::CaseInsensitive) && f.mid(family.size()).startsWith(u" [")))
            return true;
    return false;
}

// Qt's matching looks a family up in its own database first. A family that is not there
// costs a fontconfig sort over every installed font (once per style and script) before
// any substitute is tried, and a substitute table makes every engine it loads ask
// fontconfig for its glyph fallbacks at once. A name registered as another name of an
// installed family is found at the first lookup, as that family, with neither query. The
// substitute table stays the way for a design family none of whose substitutes is there.
void RegisterSubstitutes() {
    // Without an application there is no font database to ask.
    const QStringList families = qGuiApp ? QFontDatabase::families() : QStringList();
    for (const Substitution& s : kSubstitutions) {
        const QString family = QString::fromUtf16(s.family);
        if (Installed(families, family))
            continue; // the design's own typeface
        QStringList substitutes;
        QString first;
        for (const char16_t* name : s.substitutes) {
            substitutes << QString::fromUtf16(name);
            if (first.isEmpty() && Installed(families, substitutes.last()))
                first = substitutes.last();
        }
        if (first.isEmpty())
            QFont::insertSubstitutions(family, substitutes);
        else
            QPlatformFontDatabase::registerAliasToFontFamily(first, family);
    }
}

// The configuration read ahead; waited for at the latest when the program ends.
std::future<void>& ConfigurationRead() {
    static std::future<void> read;
    return read;
}

} // namespace

void StartReadingFontConfiguration() {
    // Parsing fontconfig's configuration files and loading its caches is most of what the
    // first font lookup costs. fontconfig keeps one current configuration for the whole
    // process and sets it atomically, so Qt finds it in place.
    if (!ConfigurationRead().valid())
        ConfigurationRead() = std::async(std::launch::async, [] { FcInit(); });
}

void InstallFontSubstitutions() {
    if (ConfigurationRead().valid())
        ConfigurationRead().wait();
    RegisterSubstitutes();
    // Qt forgets the registered names whenever it reads the fonts again (fonts added or
    // removed while the program runs).
    static QPointer<QGuiApplication> watched;
    if (qGuiApp && watched != qGuiApp) {
        watched = qGuiApp;
        QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp,
                         &RegisterSubstitutes);
    }
}
