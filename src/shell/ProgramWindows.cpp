#include "shell/ProgramWindows.h"

#include "about/Unit2.h"
#include "main_window/Main.h"
#include "viewer/Unit1.h"

ProgramWindows::ProgramWindows() {
    main_ = std::make_unique<TMainForm>();
    MainForm = main_.get();
    viewer_ = std::make_unique<TForm1>();
    Form1 = viewer_.get();
    about_ = std::make_unique<TAboutBox>();
    AboutBox = about_.get();
}

ProgramWindows::~ProgramWindows() {
    AboutBox = nullptr;
    about_.reset();
    Form1 = nullptr;
    viewer_.reset();
    MainForm = nullptr;
    main_.reset();
}
