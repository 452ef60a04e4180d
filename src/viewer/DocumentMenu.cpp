#include "viewer/DocumentMenu.h"

#include "reading/PrintDocument.h"
#include "toolkit/TRichEdit.h"
#include "viewer/FindField.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QMenu>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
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
    menu->addAction(QStringLiteral("Предварительный просмотр…"), this, &DocumentMenu::Preview);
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

bool DocumentMenu::ChoosePrinter(QPrinter& printer, QWidget* parent) {
    QPrintDialog dialog(&printer, parent);
    const bool selected = text_->textCursor().hasSelection();
    dialog.setOption(QAbstractPrintDialog::PrintSelection, selected);
    if (selected && printer.printRange() == QPrinter::AllPages)
        printer.setPrintRange(QPrinter::Selection);
    return dialog.exec() == QDialog::Accepted;
}

void DocumentMenu::Print() {
    LoadQtTranslations();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(WindowTitleOf(text_));
    if (ChoosePrinter(printer, text_->window()))
        PrintTo(printer);
}

void DocumentMenu::Preview() {
    LoadQtTranslations();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(WindowTitleOf(text_));
    if (text_->textCursor().hasSelection())
        printer.setPrintRange(QPrinter::Selection);
    QPrintPreviewDialog preview(&printer, text_->window());
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* p) { PrintTo(*p); });
    // The preview's own print button opens a print dialog that knows nothing of a
    // selection; it opens ours instead.
    const QString printCaption = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    for (QAction* action : preview.findChildren<QAction*>()) {
        if (action->text() != printCaption)
            continue;
        disconnect(action, &QAction::triggered, &preview, nullptr);
        connect(action, &QAction::triggered, &preview, [this, &printer, &preview] {
            if (!ChoosePrinter(printer, &preview))
                return;
            PrintTo(printer);
            preview.accept();
        });
    }
    preview.exec();
}

int DocumentMenu::PrintTo(QPrinter& printer) {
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
    return PrintDocument(*text_->document(), WindowTitleOf(text_), range, printer);
}
