// The viewer's document menu, and printing a document from it to a PDF file, read back by
// poppler's pdftotext and pdftoppm: the text in order, the title on every page and "n / m"
// at its foot, tables split by rows, a picture wider than the page drawn within it, the
// zoom not printed, the selection alone.

#include "TestFiles.h"
#include "ViewerSupport.h"

#include "reading/PrintDocument.h"
#include "toolkit/TRichEdit.h"
#include "viewer/DocumentMenu.h"
#include "viewer/Unit1.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using namespace WidgetTest;

namespace {

// A red picture of 1500 x 100 pixels, shown at 25 x 1.67 cm: wider than any page.
QByteArray RedPicture() {
    QImage image(1500, 100, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return "{\\pict\\pngblip\\picw1500\\pich100\\picwgoal14173\\pichgoal945 " + png.toHex() + "}";
}

// Cyrillic text (Windows-1251), a table of 80 rows and the picture.
QByteArray Fixture() {
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 "
                     "\xcd\xe0\xf7\xe0\xeb\xee \xf2\xe5\xea\xf1\xf2\xe0\\par "; // Начало текста
    for (int row = 1; row <= 80; ++row)
        rtf += "\\trowd\\cellx3000\\cellx6000\\pard\\intbl Row " + QByteArray::number(row) +
               "\\cell value " + QByteArray::number(row * 7) + "\\cell\\row ";
    rtf += "\\pard " + RedPicture() + "\\par \xca\xee\xed\xe5\xf6\\par}"; // Конец
    return rtf;
}

QString RunTool(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class Printing : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty() ||
            QStandardPaths::findExecutable("pdftoppm").isEmpty())
            GTEST_SKIP() << "poppler-utils (pdftotext, pdftoppm) is not installed";
        form_ = std::make_unique<TForm1>();
        Form1 = form_.get();
        Form1->setWindowTitle(QStringLiteral("Лабораторная работа №3"));
        Form1->RichEdit1->LoadFromFile(WriteFile(dir_, QStringLiteral("lab.thr"), Fixture()));
    }
    void TearDown() override {
        Form1 = nullptr;
        form_.reset();
    }
    // Prints through the viewer's menu as its dialog would; the PDF's path.
    QString Print(QPrinter::PrintRange range) {
        const QString pdf = dir_.filePath(QStringLiteral("out%1.pdf").arg(++prints_));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPrintRange(range);
        Form1->RichEdit1->findChild<DocumentMenu*>()->PrintTo(printer);
        return pdf;
    }
    static QStringList Pages(const QString& pdf) {
        QStringList pages = RunTool("pdftotext", {"-layout", pdf, "-"}).split(QChar('\f'));
        if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
            pages.removeLast();
        return pages;
    }

    QTemporaryDir dir_;
    int prints_ = 0;
    std::unique_ptr<TForm1> form_;
};

} // namespace

TEST_F(Printing, TheWholeDocumentInOrderWithTitleAndPageNumbersOnEveryPage) {
    Form1->RichEdit1->SetZoomPercent(200); // the zoom is the screen's, not the paper's
    const QString pdf = Print(QPrinter::AllPages);
    const QStringList pages = Pages(pdf);
    ASSERT_GE(pages.size(), 2) << "80 table rows fit on one page";
    const int m = int(pages.size());
    for (int n = 0; n < m; ++n) {
        SCOPED_TRACE(n + 1);
        EXPECT_TRUE(pages[n].trimmed().startsWith(QString::fromUtf8("Лабораторная работа №3")))
            << pages[n].left(80).toStdString();
        // pdftotext reads the footer's thin spaces as none.
        EXPECT_TRUE(pages[n].contains(
            QRegularExpression(QStringLiteral("\\b%1 ?/ ?%2\\b").arg(n + 1).arg(m))));
    }
    const QString all = pages.join(QString());
    int at = 0;
    for (const QString& piece :
         {QStringLiteral("Начало текста"), QStringLiteral("Row 1 "), QStringLiteral("Row 40 "),
          QStringLiteral("Row 80 "), QStringLiteral("Конец")}) {
        const int found = int(all.indexOf(piece, at));
        EXPECT_GE(found, 0) << piece.toStdString() << " missing or out of order";
        if (found >= 0)
            at = found;
    }
    // Each row whole on one page: a row's two cells on one line.
    for (int row = 1; row <= 80; ++row)
        EXPECT_TRUE(all.contains(
            QRegularExpression(QStringLiteral("Row %1 +value %2\\b").arg(row).arg(row * 7))))
            << "row " << row;
    Form1->RichEdit1->SetZoomPercent(100);
    EXPECT_EQ(Pages(Print(QPrinter::AllPages)).size(), m) << "the zoom changed the pages";

    // The picture: red on the last page, within the page's text width, not cut.
    const QString prefix = dir_.filePath(QStringLiteral("page"));
    RunTool("pdftoppm",
            {"-r", "30", "-f", QString::number(m), "-l", QString::number(m), "-png", pdf, prefix});
    QImage page;
    for (const QString& name : QDir(dir_.path()).entryList({"page*.png"}))
        page.load(dir_.filePath(name));
    ASSERT_FALSE(page.isNull());
    int left = page.width(), right = -1, reds = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QRgb c = page.pixel(x, y);
            if (qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80) {
                ++reds;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    ASSERT_GT(reds, 0) << "the picture is not printed";
    const double mm = page.width() / 210.0;
    EXPECT_GE(left, int(18 * mm)) << "the picture runs into the left margin";
    EXPECT_LE(right, int(page.width() - 18 * mm)) << "the picture runs past the page";
    EXPECT_GT(right - left, int(150 * mm)) << "the picture is not drawn at the page's width";
}

TEST_F(Printing, TheSelectionAlone) {
    QTextDocument* document = Form1->RichEdit1->document();
    QTextCursor c = Form1->RichEdit1->textCursor();
    c.setPosition(document->find("Row 10").selectionStart());
    c.setPosition(document->find("value 77").selectionEnd(), QTextCursor::KeepAnchor);
    Form1->RichEdit1->setTextCursor(c);
    const QStringList pages = Pages(Print(QPrinter::Selection));
    ASSERT_EQ(pages.size(), 1);
    // Rows 10 and 11 with both their cells, as Qt selects a table's cells.
    EXPECT_TRUE(pages[0].contains(QRegularExpression("Row 10 *value 70")) &&
                pages[0].contains(QRegularExpression("Row 11 *value 77")))
        << pages[0].toStdString();
    EXPECT_FALSE(pages[0].contains("Row 12 ") || pages[0].contains(QStringLiteral("Начало")));
    EXPECT_TRUE(pages[0].contains(QRegularExpression("\\b1 ?/ ?1\\b")));
}

// The preview shows the pages the printer would get (the whole document, or the selection
// alone), its print button offers the selection where there is one, it is closed by
// Escape, and it writes nothing anywhere.
TEST_F(Printing, ThePreviewShowsThePagesToPrintAndClosesByEscapeWritingNothing) {
    struct Case {
        const char* name;
        bool selection;
    };
    // The test's working folder is the build's, where other tests write while they run: the
    // preview is watched from an empty folder of its own.
    struct WorkingFolder {
        WorkingFolder() : previous(QDir::currentPath()) { QDir::setCurrent(own.path()); }
        ~WorkingFolder() { QDir::setCurrent(previous); }
        QTemporaryDir own;
        QString previous;
    } workingFolder;
    ASSERT_EQ(QDir::currentPath(), QDir(workingFolder.own.path()).canonicalPath());
    for (const Case& c : {Case{"whole", false}, Case{"selection", true}}) {
        SCOPED_TRACE(c.name);
        QTextCursor cursor = Form1->RichEdit1->textCursor();
        cursor.clearSelection();
        if (c.selection) {
            QTextDocument* document = Form1->RichEdit1->document();
            cursor.setPosition(document->find("Row 10").selectionStart());
            cursor.setPosition(document->find("value 77").selectionEnd(), QTextCursor::KeepAnchor);
        }
        Form1->RichEdit1->setTextCursor(cursor);
        const QStringList filesBefore =
            QDir(dir_.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
        const QStringList cwdBefore =
            QDir::current().entryList(QDir::NoDotAndDotDot | QDir::AllEntries);

        int shown = -1, expected = -2, ticks = 0, step = 0;
        bool offered = false, stayed = false;
        const auto escape = [](QWidget* dialog) {
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus && dialog->isAncestorOf(focus) ? focus : dialog, Qt::Key_Escape);
        };
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (++ticks > 400) { // never hang the suite on a dialog that did not come
                if (QWidget* modal = QApplication::activeModalWidget())
                    modal->close();
                return;
            }
            auto* preview = Form1->findChild<QPrintPreviewDialog*>();
            if (!preview || !preview->isVisible())
                return;
            auto* dialog = preview->findChild<QPrintDialog*>();
            const bool dialogShown = dialog && dialog->isVisible();
            if (step == 0) {
                shown = preview->findChild<QPrintPreviewWidget*>()->pageCount();
                // The same pages on a PDF in memory, laid out as the preview's printer is.
                QBuffer pdf;
                pdf.open(QIODevice::WriteOnly);
                QPdfWriter writer(&pdf);
                writer.setResolution(preview->printer()->resolution());
                writer.setPageLayout(preview->printer()->pageLayout());
                PrintRange range;
                if (c.selection) {
                    range.selectionOnly = true;
                    range.start = Form1->RichEdit1->textCursor().selectionStart();
                    range.end = Form1->RichEdit1->textCursor().selectionEnd();
                }
                expected = PrintDocument(*Form1->RichEdit1->document(), Form1->windowTitle(), range,
                                         writer);
                // The preview's print button, which runs a dialog of its own.
                const QString caption = QCoreApplication::translate("QPrintPreviewDialog", "Print");
                for (QAction* action : preview->findChildren<QAction*>())
                    if (action->text() == caption)
                        QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
                step = 1;
            } else if (step == 1 && dialogShown) {
                offered = dialog->testOption(QAbstractPrintDialog::PrintSelection) &&
                          preview->printer()->printRange() == QPrinter::Selection;
                escape(dialog);
                step = 2;
            } else if (step == 2 && !dialogShown) {
                stayed = true; // the print dialog cancelled, the preview still open
                escape(preview);
                step = 3;
            }
        });
        poll.start(25);
        Form1->RichEdit1->findChild<DocumentMenu*>()->Preview();
        poll.stop();
        EXPECT_LT(ticks, 400) << "Escape did not close the preview";
        EXPECT_EQ(shown, expected);
        EXPECT_TRUE(stayed) << "the print button opened no dialog, or closed the preview";
        EXPECT_EQ(offered, c.selection) << "the print button's dialog and the selection";
        if (c.selection)
            EXPECT_EQ(shown, 1);
        else
            EXPECT_GE(shown, 2) << "80 table rows fit on one page";
        EXPECT_EQ(QDir(dir_.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                  filesBefore);
        EXPECT_EQ(QDir::current().entryList(QDir::NoDotAndDotDot | QDir::AllEntries), cwdBefore);
    }
}

// The menu over the text: its commands in Russian with their keys, opened by Shift+F10 as
// by a right click or the context-menu key.
TEST_F(Printing, TheMenuOffersTheCommandsWithTheirKeys) {
    Form1->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    Form1->RichEdit1->setFocus();
    QTest::keyClick(Form1->RichEdit1, Qt::Key_F10, Qt::ShiftModifier);
    QMenu* menu = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QMenu* m : Form1->RichEdit1->findChildren<QMenu*>())
            if (m->isVisible())
                menu = m;
        return menu != nullptr;
    })) << "Shift+F10 opens no menu";
    QStringList shown;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            shown << a->text() + QLatin1Char('|') + a->shortcut().toString();
    EXPECT_EQ(shown,
              (QStringList{QStringLiteral("Копировать|Ctrl+C"),
                           QStringLiteral("Выделить всё|Ctrl+A"), QStringLiteral("Найти…|Ctrl+F"),
                           QStringLiteral("Масштаб|"), QStringLiteral("Печать…|Ctrl+P"),
                           QStringLiteral("Предварительный просмотр…|")}));
    EXPECT_FALSE(menu->actions().front()->isEnabled()) << "Копировать with nothing selected";
    QMenu* zoom = nullptr;
    for (QAction* a : menu->actions())
        if (a->menu())
            zoom = a->menu();
    ASSERT_TRUE(zoom);
    QStringList steps;
    for (QAction* a : zoom->actions())
        steps << a->text();
    EXPECT_EQ(steps, (QStringList{QStringLiteral("Увеличить"), QStringLiteral("Уменьшить"),
                                  QStringLiteral("100 %")}));
    zoom->actions()[0]->trigger();
    EXPECT_GT(Form1->RichEdit1->ZoomPercent(), 100);
    menu->close();
    Form1->RichEdit1->SetZoomPercent(100);
}
