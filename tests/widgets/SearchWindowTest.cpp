// The course search window over the main window: opened by Ctrl+F or the menu, searched as
// one types, a result opened in the viewer at its match, and back to the same results.
#include "CourseFixture.h"
#include "TestFiles.h"
#include "ViewerSupport.h"

#include "search_window/SearchForm.h"
#include "search_window/SearchResultsModel.h"
#include "toolkit/TLabel.h"
#include "toolkit/TMainMenu.h"
#include "toolkit/TRichEdit.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QTimer>
#include <unistd.h>

namespace {

using WidgetTest::Cp1251;

TSearchForm* SearchWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TSearchForm*>(w); form && form->IsShownModally())
            return form;
    return nullptr;
}

class Search : public CourseFixture {
protected:
    void SetUp() override {
        CourseFixture::SetUp();
        Write("Descript.map", Cp1251("Первая=lab1\r\nВторая=labs\\lab2\r\n"));
        Write("lab1.thr", Cp1251("{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Arial;}}\\f0 "
                                 "Ёлка\\par\\trowd\\cellx1500\\cellx3000 ель\\cell ёлка у "
                                 "дома\\cell\\row\\pard ЕЛКА\\par}"));
        Write("lab1.tsk", Cp1251("нет того слова\r\n"));
        Write("labs/lab2.qst", Cp1251("Зелёная елка\r\n"));
        CreateWindows();
        ShowMainWindow();
    }
    // Runs body in the search window, opened as the user does, and waits until it closes.
    void InSearchWindow(const std::function<void(TSearchForm&)>& body, bool byMenu = false) {
        QTimer::singleShot(0, qApp, [&] {
            if (!QTest::qWaitFor([] {
                    return SearchWindow() && QApplication::activeWindow() == SearchWindow();
                })) {
                ADD_FAILURE() << "no search window";
                return;
            }
            TSearchForm& form = *SearchWindow();
            body(form);
            if (form.IsShownModally())
                form.SetModalResult(mrCancel);
        });
        if (byMenu)
            main->SearchItem->trigger();
        else
            QTest::keyClick(main, Qt::Key_F, Qt::ControlModifier);
    }
    // Types text as a keyboard would, letter by letter (Cyrillic included).
    static void Type(QWidget* target, const QString& text) {
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &release);
        }
    }
    static bool WaitForResults(TSearchForm& form, const QString& needle) {
        return QTest::qWaitFor([&] { return form.Results().Hits().needle == needle; }, 10000);
    }
};

TEST_F(Search, FindsAsOneTypesGroupedByLabAndDocument) {
    InSearchWindow([&](TSearchForm& form) {
        EXPECT_EQ(QApplication::focusWidget(), form.Edit1);
        Type(form.Edit1, QStringLiteral("елка"));
        ASSERT_TRUE(WaitForResults(form, QStringLiteral("елка")));
        const SearchResultsModel& results = form.Results();
        QStringList rows;
        for (int r = 0; r < results.rowCount(); ++r)
            rows << results.index(r).data().toString();
        EXPECT_EQ(rows, (QStringList{
                            QStringLiteral("Первая"),
                            QStringLiteral("Теоретические сведения: 3"),
                            QStringLiteral("Ёлка"),
                            QStringLiteral("ёлка у дома"),
                            QStringLiteral("ЕЛКА"),
                            QStringLiteral("Вторая"),
                            QStringLiteral("Контрольные вопросы: 1"),
                            QStringLiteral("Зелёная елка"),
                        }));
        EXPECT_EQ(results.index(7).data(SearchResultsModel::kMatchAtRole).toInt(), 8);
        EXPECT_EQ(form.Label2->Caption(), QStringLiteral("Совпадений: 4 в 2 документах"));
        // The first result is selected; Up and Down pass over the labs' headings.
        EXPECT_EQ(form.ListView1->currentIndex().row(), 1);
        QTest::keyClick(form.Edit1, Qt::Key_Up);
        EXPECT_EQ(form.ListView1->currentIndex().row(), 1);
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(form.Edit1, Qt::Key_Down);
        EXPECT_EQ(form.ListView1->currentIndex().row(), 6);
        // ё finds only ё.
        form.Edit1->setText(QStringLiteral("ёлк"));
        ASSERT_TRUE(WaitForResults(form, QStringLiteral("ёлк")));
        EXPECT_EQ(form.Label2->Caption(), QStringLiteral("Совпадений: 2 в 1 документе"));
        QTest::keyClick(form.Edit1, Qt::Key_Escape);
        EXPECT_EQ(form.ModalResult(), mrCancel) << "Escape closes the window";
    });
    EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
}

TEST_F(Search, OpensTheViewerAtTheMatchAndComesBackToTheSameResults) {
    InSearchWindow(
        [&](TSearchForm& form) {
            Type(form.Edit1, QStringLiteral("елка"));
            ASSERT_TRUE(WaitForResults(form, QStringLiteral("елка")));
            QTest::keyClick(form.Edit1, Qt::Key_Down);
            QTest::keyClick(form.Edit1, Qt::Key_Down);
            ASSERT_EQ(form.ListView1->currentIndex().row(), 3); // "ёлка у дома", the second
            QString status, selected, after;
            ViewerTest::WhenShown([&] {
                ASSERT_TRUE(ViewerTest::WaitForViewer());
                ASSERT_TRUE(
                    QTest::qWaitFor([] { return Form1->FindField1->Search().IsFinished(); }));
                status = Form1->FindField1->Status();
                selected = Form1->RichEdit1->textCursor().selectedText();
                // F3 goes on from there.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
                after = Form1->FindField1->Status();
                Form1->SetModalResult(mrCancel);
            });
            QTest::keyClick(form.Edit1, Qt::Key_Return);
            EXPECT_TRUE(Form1->FindField1->IsOpen() || !Form1->isVisible());
            EXPECT_EQ(status, QStringLiteral("2 из 3"));
            EXPECT_EQ(selected, QStringLiteral("ёлка"));
            EXPECT_EQ(after, QStringLiteral("3 из 3"));
            EXPECT_EQ(Form1->FindField1->Edit()->text(), QStringLiteral("елка"));
            // Back in the search window, as it was.
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &form; }));
            EXPECT_EQ(form.ListView1->currentIndex().row(), 3);
            EXPECT_EQ(form.Results().rowCount(), 8);
            EXPECT_EQ(form.Edit1->text(), QStringLiteral("елка"));
        },
        true);
    EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
}

TEST_F(Search, UnreadableDocumentsAreCountedNotReported) {
    // A document past the size bound is counted at the foot; no failure box comes up.
    Write("lab1.tsk", {});
    ASSERT_EQ(::truncate(QFile::encodeName(Path("lab1.tsk")).constData(), (64 << 20) + 1), 0);
    InSearchWindow([&](TSearchForm& form) {
        Type(form.Edit1, QStringLiteral("зел"));
        ASSERT_TRUE(WaitForResults(form, QStringLiteral("зел")));
        EXPECT_EQ(form.Label2->Caption(),
                  QStringLiteral("Совпадений: 1 в 1 документе. 1 документ не прочитан"));
    });
    EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
}

} // namespace
