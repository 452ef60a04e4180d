#include "toolkit/AccessibleControls.h"

#include "toolkit/TForm.h"
#include "toolkit/TLabel.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace {

QAccessibleInterface* describe(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (className == QLatin1String("TLabel"))
        return new QAccessibleWidget(widget, QAccessible::StaticText);
    if (className == QLatin1String("TGroupBox"))
        return new QAccessibleWidget(widget, QAccessible::Grouping);
    // The main window is a frame, the viewer and the About box are dialogs over it.
    if (className == QLatin1String("TForm"))
        return new QAccessibleWidget(widget, static_cast<TForm*>(widget)->BorderStyle() ==
                                                     TBorderStyle::Single
                                                 ? QAccessible::Window
                                                 : QAccessible::Dialog);
    return nullptr;
}

} // namespace

namespace AccessibleControls {

void Install() {
    static const bool installed = [] {
        QAccessible::installFactory(describe);
        return true;
    }();
    (void)installed;
}

QString SpokenCaption(const QString& caption) {
    return ResolveAmpersands(caption).text;
}

} // namespace AccessibleControls
