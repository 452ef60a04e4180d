#include "main_window/Main.h"

#include "about/PicturePrefetch.h"
#include "about/Unit2.h"
#include "base/FileIO.h"
#include "course/ProgramFolder.h"
#include "forms/LayoutText.h"
#include "forms/MainFormLayout.h"
#include "main_window/MainLayout.h"
#include "toolkit/Application.h"
#include "toolkit/Font.h"
#include "toolkit/TBitBtn.h"
#include "toolkit/TGroupBox.h"
#include "toolkit/TListBox.h"
#include "toolkit/TMainMenu.h"
#include "viewer/Unit1.h"

#include <QCloseEvent>
#include <QTimer>

TMainForm* MainForm = nullptr;

namespace L = MainFormLayout;

TMainForm::TMainForm() : TForm(TBorderStyle::Single, L::ClientSize) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(LayoutText(L::Caption));
    setFont(MakeFont(LayoutText(L::FontFamily), L::FontPoints));

    MainMenu1 = new TMainMenu(this);
    HelpItem = new TMenuItem(MainMenu1, LayoutText(L::HelpItemCaption));
    ExitItem = new TMenuItem(MainMenu1, LayoutText(L::ExitItemCaption));
    MainMenu1->Add(HelpItem);
    MainMenu1->Add(ExitItem);
    SetMenuBar(MainMenu1);

    QWidget* client = Client();
    BitBtn1 = new TBitBtn(client, LayoutText(L::BitBtn1Caption));
    BitBtn2 = new TBitBtn(client, LayoutText(L::BitBtn2Caption));
    BitBtn3 = new TBitBtn(client, LayoutText(L::BitBtn3Caption));
    BitBtn1->setGeometry(L::BitBtn1);
    BitBtn2->setGeometry(L::BitBtn2);
    BitBtn3->setGeometry(L::BitBtn3);
    for (TBitBtn* b : {BitBtn1, BitBtn2, BitBtn3})
        b->setEnabled(false);

    GroupBox1 = new TGroupBox(client, LayoutText(L::GroupBox1Caption));
    GroupBox1->setFont(MakeFont(LayoutText(L::FontFamily), L::FontPoints));
    QPalette navy = GroupBox1->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    GroupBox1->setPalette(navy);
    GroupBox1->SetTextHeight(L::GroupBox1TextHeight);
    GroupBox1->setGeometry(L::GroupBox1);

    ListBox1 = new TListBox(GroupBox1);
    ListBox1->setFont(MakeFont(LayoutText(L::FontFamily), L::FontPoints));
    GroupBox1->SetFillControl(ListBox1);

    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));

    // Tab order: the three buttons, then the group box's list.
    setTabOrder(BitBtn1, BitBtn2);
    setTabOrder(BitBtn2, BitBtn3);
    setTabOrder(BitBtn3, ListBox1);

    connect(ExitItem, &QAction::triggered, this, [this] { Dispatch([this] { ExitItemClick(); }); });
    connect(HelpItem, &QAction::triggered, this, [this] { Dispatch([this] { HelpItemClick(); }); });
    connect(ListBox1, &TListBox::Click, this, [this] { Dispatch([this] { ListBox1Click(); }); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { Dispatch([this] { BitBtn1Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { Dispatch([this] { BitBtn2Click(); }); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { Dispatch([this] { BitBtn3Click(); }); });

    normalSize_ = size();
    Dispatch([this] { FormCreate(); });
    // The size handler runs before the window is first drawn.
    Dispatch([this] { FormResize(); });
}

TMainForm::~TMainForm() = default;

void TMainForm::FormCreate() {
    InitProgramFolder();
    // The About box's picture decodes on a worker thread while the windows are built.
    PicturePrefetch::StartForAboutBox();
    catalogue_ = std::make_unique<Catalogue>();
    catalogue_->Load(FindContentPath(QStringLiteral("Descript.map")));
    const int n = catalogue_->LineCount();
    TListBoxItems& items = ListBox1->Items();
    items.BeginUpdate();
    struct EndUpdate {
        TListBoxItems& items;
        ~EndUpdate() { items.EndUpdate(); }
    } endUpdate{items};
    for (int i = 0; i < n; ++i)
        items.Add(catalogue_->TitleAt(i));
}

TBitBtn* TMainForm::buttonFor(DocumentKind kind) const {
    switch (kind) {
    case DocumentKind::Theory:
        return BitBtn1;
    case DocumentKind::Tasks:
        return BitBtn2;
    case DocumentKind::Questions:
        return BitBtn3;
    }
    return nullptr;
}

void TMainForm::ListBox1Click() {
    const int i = ListBox1->ItemIndex();
    if (i < 0 || i >= ListBox1->Items().Count() || !catalogue_)
        return;
    for (DocumentKind kind : {DocumentKind::Theory, DocumentKind::Tasks, DocumentKind::Questions})
        buttonFor(kind)->setEnabled(FileExists(DocumentPath(*catalogue_, i, kind)));
}

void TMainForm::BitBtn1Click() {
    openDocument(DocumentKind::Theory);
}
void TMainForm::BitBtn2Click() {
    openDocument(DocumentKind::Tasks);
}
void TMainForm::BitBtn3Click() {
    openDocument(DocumentKind::Questions);
}

void TMainForm::openDocument(DocumentKind kind) {
    const int i = ListBox1->ItemIndex();
    // The list never loses its selection once it has one; the guard stays all the same.
    if (i < 0 || i >= ListBox1->Items().Count() || !catalogue_ || i >= catalogue_->LineCount())
        return;
    Form1->Label1->SetCaption(QLatin1Char(' ') + ListBox1->Items().Text(i));
    // A screen reader names the document by its lab.
    Form1->RichEdit1->setAccessibleName(ListBox1->Items().Text(i));
    Form1->RichEdit1->LoadFromFile(DocumentPath(*catalogue_, ListBox1->ItemIndex(), kind));
    Form1->ShowModal();
}

void TMainForm::HelpItemClick() {
    AboutBox->ShowModal();
}

void TMainForm::ExitItemClick() {
    close();
}

void TMainForm::FormResize() {
    const Qt::WindowStates state = windowState();
    const QString family = LayoutText(L::FontFamily);
    if (state & Qt::WindowMinimized) {
        // fonts stay as they are
    } else if (state & Qt::WindowMaximized) {
        ListBox1->setFont(MakeFont(family, L::MaximisedFontPoints, FontStyle::Bold));
        setFont(MakeFont(family, L::MaximisedFontPoints, FontStyle::Bold));
    } else {
        ListBox1->setFont(MakeFont(family, L::FontPoints));
        setFont(MakeFont(family, L::FontPoints));
    }
    // The menu bar keeps its own font; re-applying the window font must not reach it.
    const QSize client = ClientSize();
    const MainLayout m = ComputeMainLayout(client.width(), client.height(),
                                           FontPoints(ListBox1->font()), BitBtn1->x());
    const int w = qMax(0, m.buttonWidth);
    const int h = qMax(0, m.buttonHeight);
    BitBtn1->setGeometry(m.left1, m.buttonTop, w, h);
    BitBtn2->setGeometry(m.left2, m.buttonTop, w, h);
    BitBtn3->setGeometry(m.left3, m.buttonTop, w, h);
    GroupBox1->setGeometry(0, 0, client.width(), qMax(0, m.groupBoxHeight));
}

void TMainForm::resizeEvent(QResizeEvent* event) {
    TForm::resizeEvent(event);
    // A fixed single border: the window manager may let the user drag the frame, but the
    // normal state keeps the designed size.
    if (windowState() == Qt::WindowNoState && isVisible() && size() != normalSize_)
        QTimer::singleShot(0, this, [this] {
            if (windowState() == Qt::WindowNoState && size() != normalSize_)
                resize(normalSize_);
        });
    Dispatch([this] { FormResize(); });
}

void TMainForm::changeEvent(QEvent* event) {
    TForm::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        Dispatch([this] { FormResize(); });
}

void TMainForm::closeEvent(QCloseEvent* event) {
    event->accept();
    Application::Terminate();
}

void TMainForm::ShowAtStartUp(ShowRequest request) {
    switch (request) {
    case ShowRequest::Maximized:
        showMaximized();
        break;
    case ShowRequest::Minimized:
        showMinimized();
        break;
    case ShowRequest::Normal:
        show();
        break;
    }
}
