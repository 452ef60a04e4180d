#pragma once

// A case that starts the program on a small course of three labs and works through its
// main window: where its client area is on the screen, which buttons are enabled,
// selecting an entry with the mouse.

#include "ProgramCase.h"

#include <map>
#include <string>
#include <vector>

namespace e2e {

// Three labs: theory only, all three documents, none (a folder named like its theory
// file, which must not count as a document).
inline void writeLabs(const CourseFolder& c) {
    c.Write("Descript.map", "Only theory=one\r\nAll three=all\r\nNone=none\r\n");
    c.Write("one.thr", "theory\r\n");
    for (const char* ext : {".thr", ".tsk", ".qst"})
        c.Write(std::string("all") + ext,
                "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 {\\b Bold} and plain\\par}");
    RunCommand({"mkdir", c.Path() + "/none.thr"});
    c.Write("Resource.dat", SmallJpeg());
}

// The client-area bounds of the three buttons for a client of cw x ch and list font
// size s (points taken as pixels), as the size handler lays them out.
inline std::vector<QRect> buttonRects(int cw, int ch, int s) {
    const int w = (cw - 4) / 3;
    return {QRect(2, ch - 3 * s, w, 3 * s), QRect(2 + w, ch - 3 * s, w, 3 * s),
            QRect(2 + 2 * w, ch - 3 * s, w, 3 * s)};
}

class MainWindow : public ProgramCase {
protected:
    void SetUp() override {
        ProgramCase::SetUp();
        writeLabs(Course());
    }

    // Started and shown: the main window's id and its measured menu bar.
    std::string startAndWait(const std::map<std::string, std::string>& env = {}) {
        Start(env);
        const std::string id = WaitMainWindow();
        if (!id.empty())
            menuBar_ = MenuBarHeight(Shot("main-window"), X().WindowGeometry(id));
        return id;
    }

    // A client rectangle of the main window in screen coordinates.
    QRect onScreen(const std::string& id, const QRect& client) {
        const Geometry g = X().WindowGeometry(id);
        return client.translated(g.x, g.y + menuBar_);
    }

    // Which buttons show an enabled (black) caption: a disabled caption is greyed.
    std::vector<bool> enabledButtons(const std::string& id, const std::string& label) {
        const QImage s = Shot(label);
        const Geometry g = X().WindowGeometry(id);
        std::vector<bool> out;
        for (const QRect& r : buttonRects(g.width, g.height - menuBar_, 8))
            out.push_back(DarkestIn(s, onScreen(id, r.adjusted(4, 4, -4, -4))) < 90);
        return out;
    }

    void clickEntry(const std::string& id, int index) {
        // List at (2, 15) in the client, a 2-pixel border, rows of 13 pixels (8 points).
        const QRect row = onScreen(id, QRect(2 + 2, 15 + 2 + 13 * index, 100, 13));
        X().Click(row.center().x(), row.center().y());
    }

    // Clicks the document button (0, 1, 2) of the normal layout.
    void clickButton(const std::string& id, int index) {
        const Geometry g = X().WindowGeometry(id);
        const QRect r = onScreen(id, buttonRects(g.width, g.height - menuBar_, 8)[size_t(index)]);
        X().Click(r.center().x(), r.center().y());
    }

    int menuBar_ = 0;
};

} // namespace e2e
