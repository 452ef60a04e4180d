#include "toolkit/TMainMenu.h"

#include "toolkit/Font.h"

TMenuItem::TMenuItem(QObject* parent, const QString& caption) : QAction(caption, parent) {}

TMainMenu::TMainMenu(QWidget* parent) : QMenuBar(parent) {
    setNativeMenuBar(false);
    setFont(MakeFont(QString::fromUtf16(kDefaultFontFamily), 8));
}
