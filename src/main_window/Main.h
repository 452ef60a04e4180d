#pragma once

#include "course/Catalogue.h"
#include "course/Lab.h"
#include "main_window/ShowRequest.h"
#include "toolkit/TForm.h"

#include <memory>
#include <optional>

class TMainMenu;
class TMenuItem;
class TBitBtn;
class TGroupBox;
class TListBox;
class TSearchForm;

// The main window: the lab list, the three document buttons and the menu bar.
// Closing it ends the program.
class TMainForm : public TForm {
    Q_OBJECT
public:
    TMainForm();
    ~TMainForm() override;

    TMainMenu* MainMenu1;
    TMenuItem* HelpItem;
    TMenuItem* ExitItem;
    TMenuItem* SearchItem;
    TBitBtn* BitBtn1;
    TBitBtn* BitBtn2;
    TBitBtn* BitBtn3;
    TGroupBox* GroupBox1;
    TListBox* ListBox1;

    void ExitItemClick();
    void FormCreate();
    void ListBox1Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void HelpItemClick();
    void SearchItemClick();
    void FormResize();

    // Shows the window as the program was asked to start: normal, maximised or minimised.
    void ShowAtStartUp(ShowRequest request);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OpenDocument(DocumentKind kind);
    TBitBtn* ButtonFor(DocumentKind kind) const;
    // The record of the lab selected in the list, or null while none is.
    const Lab* SelectedLab();

    std::unique_ptr<Catalogue> catalogue_;
    // Made at its first use; it searches on a thread of its own, stopped before the
    // catalogue it reads goes.
    std::unique_ptr<TSearchForm> searchForm_;
    // Taken at each selection; the buttons and the documents they open both read it.
    std::optional<Lab> selected_;
    QSize normalSize_;
};

extern TMainForm* MainForm;
