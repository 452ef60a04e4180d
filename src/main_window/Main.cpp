#include "main_window/Main.h"

#include "about/Unit2.h"
#include "base/FileIO.h"
#include "course/ProgramFolder.h"
#include "forms/MainFormLayout.h"
#include "main_window/MainLayout.h"
#include "search_window/SearchForm.h"
#include "toolkit/Application.h"
#include "toolkit/ConnectHandler.h"
#include "toolkit/Design.h"
#include "toolkit/TBitBtn.h"
#include "toolkit/TGroupBox.h"
#include "toolkit/TListBox.h"
#include "toolkit/TMainMenu.h"
#include "viewer/Unit1.h"

#include <QCloseEvent>
#include <QShortcut>
#include <QTimer>

TMainForm* MainForm = nullptr;

namespace L = MainFormLayout;

TMainForm::TMainForm() : TForm(L::MainForm) {
    MainMenu1 = new TMainMenu(this);
    HelpItem = Create(MainMenu1, L::HelpItem);
    ExitItem = Create(MainMenu1, L::ExitItem);
    SearchItem = Create(MainMenu1, L::SearchItem);
    SetMenuBar(MainMenu1);

    BitBtn1 = Create(Client(), L::BitBtn1);
    BitBtn2 = Create(Client(), L::BitBtn2);
    BitBtn3 = Create(Client(), L::BitBtn3);
    GroupBox1 = Create(Client(), L::GroupBox1);
    ListBox1 = Create(GroupBox1, L::ListBox1);
    GroupBox1->SetFillControl(ListBox1);

    // Tab order: the three buttons, then the group box's list.
    setTabOrder(BitBtn1, BitBtn2);
    setTabOrder(BitBtn2, BitBtn3);
    setTabOrder(BitBtn3, ListBox1);

    ConnectHandler(ExitItem, &QAction::triggered, this, &TMainForm::ExitItemClick);
    ConnectHandler(HelpItem, &QAction::triggered, this, &TMainForm::HelpItemClick);
    ConnectHandler(SearchItem, &QAction::triggered, this, &TMainForm::SearchItemClick);
    auto* find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    find->setContext(Qt::WindowShortcut);
    ConnectHandler(find, &QShortcut::activated, this, &TMainForm::SearchItemClick);
    ConnectHandler(ListBox1, &TListBox::Click, this, &TMainForm::ListBox1Click);
    ConnectHandler(BitBtn1, &QPushButton::clicked, this, &TMainForm::BitBtn1Click);
    ConnectHandler(BitBtn2, &QPushButton::clicked, this, &TMainForm::BitBtn2Click);
    ConnectHandler(BitBtn3, &QPushButton::clicked, this, &TMainForm::BitBtn3Click);

    normalSize_ = size();
    Dispatch([this] { FormCreate(); });
    // The size handler runs before the window is first drawn.
    Dispatch([this] { FormResize(); });
}

TMainForm::~TMainForm() = default;

void TMainForm::FormCreate() {
    // The program folder was set when the program started.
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

TBitBtn* TMainForm::ButtonFor(DocumentKind kind) const {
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
    // A fresh record: the files are tested as they are now.
    selected_ = Lab::Find(*catalogue_, i);
    for (DocumentKind kind : {DocumentKind::Theory, DocumentKind::Tasks, DocumentKind::Questions})
        ButtonFor(kind)->setEnabled(FileExists(selected_->Path(kind)));
}

const Lab* TMainForm::SelectedLab() {
    const int i = ListBox1->ItemIndex();
    // The list never loses its selection once it has one; the guard stays all the same.
    if (i < 0 || i >= ListBox1->Items().Count() || !catalogue_ || i >= catalogue_->LineCount())
        return nullptr;
    if (!selected_ || selected_->Index() != i)
        selected_ = Lab::Find(*catalogue_, i);
    return &*selected_;
}

void TMainForm::BitBtn1Click() {
    OpenDocument(DocumentKind::Theory);
}
void TMainForm::BitBtn2Click() {
    OpenDocument(DocumentKind::Tasks);
}
void TMainForm::BitBtn3Click() {
    OpenDocument(DocumentKind::Questions);
}

void TMainForm::OpenDocument(DocumentKind kind) {
    // A copy: the viewer's modal loop runs on while it shows the document.
    if (const Lab* selected = SelectedLab()) {
        const Lab lab = *selected;
        Form1->ShowDocument(lab.Title(), lab.Path(kind));
    }
}

void TMainForm::HelpItemClick() {
    AboutBox->ShowModal();
}

void TMainForm::SearchItemClick() {
    if (!catalogue_)
        return;
    if (!searchForm_)
        searchForm_ = std::make_unique<TSearchForm>(
            *catalogue_, [this](int line, DocumentKind kind, const QString& needle, int match) {
                const Lab lab = Lab::Find(*catalogue_, line);
                Form1->ShowDocumentAtMatch(lab.Title(), lab.Path(kind), needle, match);
            });
    searchForm_->Execute();
}

void TMainForm::ExitItemClick() {
    close();
}

void TMainForm::FormResize() {
    const Qt::WindowStates state = windowState();
    if (state & Qt::WindowMinimized) {
        // fonts stay as they are
    } else if (state & Qt::WindowMaximized) {
        ListBox1->setFont(MakeDesignFont(L::MaximisedFont));
        setFont(MakeDesignFont(L::MaximisedFont));
    } else {
        ListBox1->setFont(MakeDesignFont(L::ListBox1.font));
        setFont(MakeDesignFont(L::MainForm.font));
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
