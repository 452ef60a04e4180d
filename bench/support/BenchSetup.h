// What every benchmark that shows a document sets up as the program does: the offscreen
// platform unless another is asked for, and the viewer's font.
#pragma once

#include <QFont>
#include <QStringList>
#include <QString>
#include <QtGlobal>

namespace Bench {

// Before the application object is made.
inline void UseOffscreenUnlessAsked() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The viewer's font, its family substituted as the program's font setup does.
inline QFont ViewerFont() {
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans")});
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    return font;
}

} // namespace Bench
