#pragma once

#include <QAction>
#include <QMenuBar>
#include <QPointer>

class QKeyEvent;

// A command of the menu bar's top level; "&" marks its access key.
class TMenuItem : public QAction {
    Q_OBJECT
public:
    TMenuItem(QObject* parent, const QString& caption);
    // The access key's letter, upper-cased; a null character when the caption has none.
    QChar AccessKey() const;
};

// A menu bar of top-level commands. Keeps its own font whatever the window's.
//
// The keyboard reaches it as on the desktop its layouts come from, on every keyboard
// layout: F10, or Alt pressed and released alone, selects the first command (arrows move,
// Enter runs, Escape leaves); Alt with an access key runs that command. An access key
// also answers to the key at its place on the standard Russian layout, so Alt+J runs
// "&О..." and Alt+D runs "&В..." while a Latin layout is active.
class TMainMenu : public QMenuBar {
    Q_OBJECT
public:
    explicit TMainMenu(QWidget* parent);
    ~TMainMenu() override;
    void Add(TMenuItem* item) { addAction(item); }

    // The Cyrillic letter of the standard Russian layout on the key with this X keycode
    // (evdev numbering plus 8, as X11 and Wayland report it); a null character for keys
    // that carry none.
    static QChar RussianLetterAt(quint32 nativeScanCode);

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    class KeyWatcher;
    // A key pressed anywhere in the program; true when the menu bar took it.
    bool watchKey(QWidget* target, const QKeyEvent& key);
    bool inKeyboardMode() const;
    void enterKeyboardMode();
    void leaveKeyboardMode();
    TMenuItem* itemForKey(const QKeyEvent& key) const;

    KeyWatcher* watcher_;
    // F10's keyboard mode, which the menu bar keeps itself: Alt's is Qt's own.
    bool f10Mode_ = false;
    QPointer<QWidget> focusBeforeF10_;
};
