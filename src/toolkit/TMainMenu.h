#pragma once

#include <QAction>
#include <QMenuBar>

// A command of the menu bar's top level; "&" marks its access key.
class TMenuItem : public QAction {
    Q_OBJECT
public:
    TMenuItem(QObject* parent, const QString& caption);
};

// A menu bar of top-level commands. Keeps its own font whatever the window's.
class TMainMenu : public QMenuBar {
    Q_OBJECT
public:
    explicit TMainMenu(QWidget* parent);
    void Add(TMenuItem* item) { addAction(item); }
};
