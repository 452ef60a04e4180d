#include "viewer/DocumentMenu.h"

#include "reading/PrintDocument.h"
#include "toolkit/TRichEdit.h"
#include "viewer/FindField.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QShortcut>
#include <QTranslator>

namespace {

// Qt's own dialogs (the print dialog) in Russian, as the program's own texts are; loaded
// once, at the first print.
void LoadQtTranslations() {
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    auto* translator = new QTranslator(qApp);
    if (translator->load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}

QString WindowTitleOf(const TRichEdit* text) {
    return text->window()->windowTitle();
}

} // namespace

DocumentMenu::DocumentMenu(TRichEdit* text, FindField* find)
    : QObject(text), text_(text), find_(find) {
    text_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(text_, &QWidget::customContextMenuRequested, this, &DocumentMenu::ShowAt);
    QWidget* window = text_->window();
    auto* print = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), window);
    print->setContext(Qt::WindowShortcut);
    connect(print, &QShortcut::activated, this, &DocumentMenu::Print);
    // The context-menu key reaches the text area as a context-menu request; Shift+F10 is
    // the other key for it on this desktop.
    auto* menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), text_);
    menuKey->setContext(Qt::WidgetShortcut);
    connect(menuKey, &QShortcut::activated, this,
            [this] { ShowAt(text_->cursorRect().bottomLeft()); });
}

QMenu* DocumentMenu::Make() {
    auto* menu = new QMenu(text_);
    QAction* copy = menu->addAction(QStringLiteral("Копировать"), text_, &QTextEdit::copy);
    copy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    copy->setEnabled(text_->textCursor().hasSelection());
    menu->addAction(QStringLiteral("Выделить всё"), QKeySequence(Qt::CTRL | Qt::Key_A), text_,
                    &QTextEdit::selectAll);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Найти…"), QKeySequence(Qt::CTRL | Qt::Key_F), find_,
                    &FindField::Open);
    QMenu* zoom = menu->addMenu(QStringLiteral("Масштаб"));
    zoom->addAction(QStringLiteral("Увеличить"), QKeySequence(Qt::CTRL | Qt::Key_Plus), text_,
                    &TRichEdit::ZoomIn);
    zoom->addAction(QStringLiteral("Уменьшить"), QKeySequence(Qt::CTRL | Qt::Key_Minus), text_,
                    &TRichEdit::ZoomOut);
    zoom->addAction(QStringLiteral("100 %"), QKeySequence(Qt::CTRL | Qt::Key_0), text_,
                    [this] { text_->SetZoomPercent(100); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Печать…"), QKeySequence(Qt::CTRL | Qt::Key_P), this,
                    &DocumentMenu::Print);
    // The keys are the window's own; in the menu they are shown, not bound twice.
    for (QAction* a : menu->findChildren<QAction*>())
        a->setShortcutContext(Qt::WidgetShortcut);
    return menu;
}

void DocumentMenu::ShowAt(const QPoint& local) {
    QMenu* menu = Make();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(text_->viewport()->mapToGlobal(local));
}

void DocumentMenu::Print() {
    LoadQtTranslations();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(WindowTitleOf(text_));
    QPrintDialog dialog(&printer, text_->window());
    const bool selected = text_->textCursor().hasSelection();
    dialog.setOption(QAbstractPrintDialog::PrintSelection, selected);
    if (selected)
        printer.setPrintRange(QPrinter::Selection);
    if (dialog.exec() != QDialog::Accepted)
        return;
    PrintTo(printer);
}

void DocumentMenu::PrintTo(QPrinter& printer) {
    PrintRange range;
    const QTextCursor cursor = text_->textCursor();
    if (printer.printRange() == QPrinter::Selection && cursor.hasSelection()) {
        range.selectionOnly = true;
        range.start = cursor.selectionStart();
        range.end = cursor.selectionEnd();
    }
    if (printer.printRange() == QPrinter::PageRange) {
        range.firstPage = printer.fromPage();
        range.lastPage = printer.toPage();
    }
    PrintDocument(*text_->document(), WindowTitleOf(text_), range, printer);
}
