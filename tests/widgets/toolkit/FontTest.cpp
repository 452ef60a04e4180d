// The layouts' Windows typefaces: a font keeps the design's family name and renders with
// the first installed substitute, whatever styles and sizes the windows ask for, also
// after the font database has been read again.

#include "toolkit/Font.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <gtest/gtest.h>

namespace {

// The design family and the family that must render it (both are installed by the
// project's setup script).
struct Case {
    const char* design;
    const char* substitute;
};
const Case kCases[] = {{"MS Sans Serif", "Liberation Sans"}, {"Bookman Old Style", "URW Bookman"}};

void ExpectRenderedBySubstitute(const char* when) {
    const QString text = QString::fromUtf16(u"Лабораторные работы Wy 123");
    for (const Case& c : kCases)
        for (int pixels : {11, 13, 16})
            for (FontStyle style : {FontStyle::Regular, FontStyle::Bold, FontStyle::Italic}) {
                const QFont font = MakeFontPx(QString::fromUtf8(c.design), pixels, style);
                const QFont own = MakeFontPx(QString::fromUtf8(c.substitute), pixels, style);
                const std::string where = std::string(when) + ": " + c.design + " " +
                                          std::to_string(pixels) + "px style " +
                                          std::to_string(int(style));
                const QFontInfo info(font), ownInfo(own);
                EXPECT_EQ(font.family().toStdString(), c.design) << where;
                // Qt names a family found in more than one foundry "Name [foundry]".
                EXPECT_TRUE(ownInfo.family().startsWith(QString::fromUtf8(c.substitute)))
                    << where << ": " << ownInfo.family().toStdString();
                EXPECT_EQ(info.family().toStdString(), ownInfo.family().toStdString()) << where;
                EXPECT_EQ(info.styleName().toStdString(), ownInfo.styleName().toStdString())
                    << where;
                const QFontMetricsF m(font), o(own);
                EXPECT_EQ(m.height(), o.height()) << where;
                EXPECT_EQ(m.horizontalAdvance(text), o.horizontalAdvance(text)) << where;
            }
}

} // namespace

TEST(DesignFonts, RenderWithTheirFirstInstalledSubstituteUnderTheirOwnName) {
    InstallFontSubstitutions();
    InstallFontSubstitutions(); // a second call changes nothing
    ExpectRenderedBySubstitute("installed");

    // Removing an application font makes Qt read the installed fonts again.
    const int id = QFontDatabase::addApplicationFont(
        QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    ASSERT_GE(id, 0);
    ASSERT_TRUE(QFontDatabase::removeApplicationFont(id));
    ExpectRenderedBySubstitute("fonts read again");
}
