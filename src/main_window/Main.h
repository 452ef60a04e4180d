#pragma once

#include "course/Catalogue.h"
#include "toolkit/TForm.h"

#include <memory>

class TMainMenu;
class TMenuItem;
class TBitBtn;
class TGroupBox;
class TListBox;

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
    TBitBtn* BitBtn1;
    TBitBtn* BitBtn2;
    TBitBtn* BitBtn3;
    TGroupBox* GroupBox1;
    TListBox* ListBox1;

    const Catalogue& Labs() const { return *catalogue_; }

    void ExitItemClick();
    void FormCreate();
    void ListBox1Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void HelpItemClick();
    void FormResize();

    // Shows the window as the program was asked to start: normal, maximised or minimised.
    enum class ShowRequest { Normal, Maximized, Minimized };
    void ShowAtStartUp(ShowRequest request);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void openDocument(DocumentKind kind);
    TBitBtn* buttonFor(DocumentKind kind) const;

    std::unique_ptr<Catalogue> catalogue_;
    QSize normalSize_;
};

extern TMainForm* MainForm;
