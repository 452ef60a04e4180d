// The viewer's text area and find field as the benchmarks that find in or print a shown
// document set them up (header only: each benchmark links the layers it uses itself).
#pragma once

#include "BenchSetup.h"
#include "base/Exception.h"
#include "toolkit/TRichEdit.h"
#include "viewer/FindField.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace Bench {

// The viewer's text area and find field at their places in a window of the viewer's size.
struct ViewerWindow {
    ViewerWindow() {
        window.resize(643, 365);
        edit = new TRichEdit(&window);
        edit->setFont(ViewerFont());
        edit->setGeometry(1, 23, 641, 341);
        field = new FindField(&window, edit);
        field->setGeometry(337, 2, 240, 18);
    }
    // Loads the document and shows the window once the event loop has run; false (the
    // failure printed) when the document is refused.
    bool Show(const char* path) {
        try {
            edit->LoadFromFile(QString::fromLocal8Bit(path));
        } catch (const Exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return false;
        }
        window.show();
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        qApp->exec();
        return true;
    }
    QWidget window;
    TRichEdit* edit = nullptr;
    FindField* field = nullptr;
};

} // namespace Bench
