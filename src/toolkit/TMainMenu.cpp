#include "toolkit/TMainMenu.h"

#include "toolkit/Font.h"

#include <QApplication>
#include <QKeyEvent>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

TMenuItem::TMenuItem(QObject* parent, const QString& caption) : QAction(caption, parent) {}

QChar TMenuItem::AccessKey() const {
    const QString caption = text();
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&'))
            continue;
        if (caption[i + 1] != QLatin1Char('&'))
            return caption[i + 1].toUpper();
        ++i; // "&&" is a literal ampersand
    }
    return {};
}

namespace {

// The application's style, with Alt pressed alone taking the keyboard to the menu bar
// (and Enter running the selected command there) whatever the style's own habit.
class MenuBarStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_MenuBar_AltKeyNavigation)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
    // The command the keyboard is on is drawn highlighted, however the keyboard came to
    // the menu bar: F10 selects it as an opened command, Alt alone only as a selected one,
    // which some styles draw as they draw a command under the pointer (not at all).
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_MenuBarItem && widget && widget->hasFocus() &&
            (option->state & State_Selected)) {
            if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
                QStyleOptionMenuItem selected = *item;
                selected.state |= State_Sunken;
                QProxyStyle::drawControl(element, &selected, painter, widget);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

bool IsCyrillic(QChar c) {
    return c.unicode() >= 0x0400 && c.unicode() <= 0x04FF;
}

} // namespace

// Sees every key the program gets before its target does. A separate object, since the
// menu bar's own event filter is Qt's and comes and goes on the application.
class TMainMenu::KeyWatcher : public QObject {
public:
    explicit KeyWatcher(TMainMenu* menu) : QObject(menu), menu_(menu) {
        qApp->installEventFilter(this);
    }
    ~KeyWatcher() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && watched->isWidgetType())
            return menu_->WatchKey(static_cast<QWidget*>(watched), *static_cast<QKeyEvent*>(event));
        return false;
    }

private:
    TMainMenu* menu_;
};

TMainMenu::TMainMenu(QWidget* parent) : QMenuBar(parent), watcher_(new KeyWatcher(this)) {
    setNativeMenuBar(false);
    auto* style = new MenuBarStyle;
    style->setParent(this);
    setStyle(style);
    setFont(MakeFont(QString::fromUtf16(kDefaultFontFamily), 8));
    setAccessibleName(QStringLiteral("Меню"));
}

TMainMenu::~TMainMenu() = default;

QChar TMainMenu::RussianLetterAt(quint32 nativeScanCode) {
    // The three letter rows of the standard Russian layout, by X keycode: Q..] from 24,
    // A..` from 38, Z.. . from 52.
    static const char16_t top[] = u"ЙЦУКЕНГШЩЗХЪ";
    static const char16_t middle[] = u"ФЫВАПРОЛДЖЭЁ";
    static const char16_t bottom[] = u"ЯЧСМИТЬБЮ";
    const auto at = [nativeScanCode](const char16_t* row, std::size_t length,
                                     quint32 first) -> QChar {
        if (nativeScanCode >= first && nativeScanCode < first + length)
            return QChar(row[nativeScanCode - first]);
        return {};
    };
    if (QChar c = at(top, std::size(top) - 1, 24); !c.isNull())
        return c;
    if (QChar c = at(middle, std::size(middle) - 1, 38); !c.isNull())
        return c;
    return at(bottom, std::size(bottom) - 1, 52);
}

bool TMainMenu::InKeyboardMode() const {
    return hasFocus() && activeAction();
}

void TMainMenu::EnterKeyboardMode() {
    for (QAction* action : actions())
        if (action->isVisible() && action->isEnabled()) {
            f10Mode_ = true;
            focusBeforeF10_ = QApplication::focusWidget();
            setFocus(Qt::MenuBarFocusReason);
            setActiveAction(action);
            return;
        }
}

void TMainMenu::LeaveKeyboardMode() {
    if (!f10Mode_) {
        // Alt's mode: Escape ends it and gives the focus back.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(this, &escape);
        return;
    }
    f10Mode_ = false;
    setActiveAction(nullptr);
    if (focusBeforeF10_ && focusBeforeF10_->isEnabled())
        focusBeforeF10_->setFocus(Qt::MenuBarFocusReason);
    else
        window()->setFocus(Qt::MenuBarFocusReason);
    focusBeforeF10_ = nullptr;
    update();
}

void TMainMenu::focusOutEvent(QFocusEvent* event) {
    f10Mode_ = false;
    QMenuBar::focusOutEvent(event);
}

TMenuItem* TMainMenu::ItemForKey(const QKeyEvent& key) const {
    // The letter the key gives on the active layout, and the Russian letter at its place
    // when that layout is not Cyrillic.
    QChar letter = key.text().size() == 1 ? key.text()[0].toUpper() : QChar();
    if (!IsCyrillic(letter) && key.key() < 0x0400)
        letter = RussianLetterAt(key.nativeScanCode());
    if (letter.isNull())
        return nullptr;
    for (QAction* action : actions()) {
        auto* item = qobject_cast<TMenuItem*>(action);
        if (item && item->isVisible() && item->isEnabled() && item->AccessKey() == letter)
            return item;
    }
    return nullptr;
}

bool TMainMenu::WatchKey(QWidget* target, const QKeyEvent& key) {
    if (target->window() != window() || !isVisible() || !window()->isActiveWindow())
        return false;
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (key.key() == Qt::Key_F10 && modifiers == Qt::NoModifier) {
        if (InKeyboardMode())
            LeaveKeyboardMode();
        else
            EnterKeyboardMode();
        return true;
    }
    if (f10Mode_ && target == this && modifiers == Qt::NoModifier) {
        switch (key.key()) {
        case Qt::Key_Escape:
            LeaveKeyboardMode();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (QAction* action = activeAction()) {
                LeaveKeyboardMode();
                action->trigger();
            }
            return true;
        default:
            break;
        }
    }
    // Alt with an access key on a layout whose letters are not the captions', or the
    // access key alone while the menu bar has the keyboard: run the command.
    if (modifiers == Qt::AltModifier || (modifiers == Qt::NoModifier && InKeyboardMode())) {
        if (TMenuItem* item = ItemForKey(key)) {
            if (InKeyboardMode())
                LeaveKeyboardMode();
            item->trigger();
            return true;
        }
    }
    return false;
}
