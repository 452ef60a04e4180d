// Takes the README's pictures from the sample course with the end-to-end harness:
// the main window with a lab selected, the viewer with that lab's theory, and the About
// box, each cut out of the screen with the window manager's frame.
//
//   labdesk_screenshots OUTPUT_FOLDER
//
// Exits with 1 when a picture could not be taken (the others are still written).

#include "Harness.h"

#include <QDir>
#include <cstdio>
#include <functional>
#include <stdexcept>

using namespace e2e;

namespace {

const std::string kMainTitle = "Тарвенол";

std::string waitWindow(const XSession& x, const std::string& title) {
    std::string found;
    WaitFor([&] {
        for (const std::string& id : x.FindWindows("^" + title + "$"))
            if (x.WindowName(id) == title)
                found = id;
        return !found.empty();
    });
    if (found.empty())
        throw std::runtime_error("no window \"" + title + "\" within the bound");
    // Framed (where the window has a frame) and painted, the same picture twice in a row.
    WaitFor([&] { return x.WindowFrameExtents(found).has_value(); }, 2s);
    QImage shot;
    if (!x.WaitPainted(found, "/tmp/.labdesk-screenshots-probe.png", &shot))
        throw std::runtime_error("window \"" + title + "\" was not painted within the bound");
    return found;
}

// Keys for a window, once it holds the input focus.
void keyTo(const XSession& x, const std::string& id, const std::string& keys) {
    if (!x.HasInputFocus(id))
        x.Activate(id);
    if (!x.WaitForInputFocus(id))
        throw std::runtime_error("the input focus did not reach window " + id);
    x.Key(keys);
}

// The window with its frame, as the student sees it.
QRect outerRect(const XSession& x, const std::string& id) {
    const Geometry g = x.WindowGeometry(id);
    const FrameExtents f = x.WindowFrameExtents(id).value_or(FrameExtents{});
    return QRect(g.x - f.left, g.y - f.top, g.width + f.left + f.right,
                 g.height + f.top + f.bottom);
}

void save(const XSession& x, const std::string& id, const std::string& folder,
          const std::string& name) {
    const QImage screen = x.Screenshot(folder + "/.screen.png");
    std::remove((folder + "/.screen.png").c_str());
    const QString path = QString::fromStdString(folder + "/" + name);
    if (!screen.copy(outerRect(x, id)).save(path, "PNG"))
        throw std::runtime_error("cannot write " + path.toStdString());
    std::printf("wrote %s\n", qPrintable(path));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const std::string out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath().toStdString();
    QDir().mkpath(QString::fromStdString(out));
    int failures = 0;
    try {
        XSession x;
        CourseFolder course;
        course.CopyFrom(LABDESK_COURSE_DIR);
        Process::Options o;
        o.argv = {course.Executable()};
        o.env = {{"DISPLAY", x.Display()}};
        o.unsetEnv = {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "LABDESK_SHOW"};
        Process program(o);

        const std::string main = waitWindow(x, kMainTitle);
        const Geometry g = x.WindowGeometry(main);
        const int bar = MenuBarHeight(x.Screenshot(out + "/.screen.png"), g);
        std::remove((out + "/.screen.png").c_str());
        // The first lab (list at (2, 15) in the client, rows of 13 pixels), then its
        // theory button.
        x.Click(g.x + 60, g.y + bar + 15 + 2 + 6);
        // Selected: the theory button's caption turns black.
        WaitFor([&] {
            const QImage s = x.Screenshot(out + "/.screen.png");
            return DarkestIn(s, QRect(g.x + 20, g.y + bar + 143, 100, 12)) < 90;
        });
        std::remove((out + "/.screen.png").c_str());

        const auto step = [&](const char* what, const std::function<void()>& f) {
            try {
                f();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s: %s\n", what, e.what());
                ++failures;
            }
        };
        step("main window", [&] { save(x, main, out, "main-window.png"); });
        step("viewer", [&] {
            x.Click(g.x + 2 + 78, g.y + bar + 139 + 12);
            // The viewer is named by the lab it shows.
            const std::string viewer = waitWindow(x, "Лабораторная работа №1. Линейные программы");
            save(x, viewer, out, "viewer.png");
            keyTo(x, viewer, "alt+F4");
            WaitFor([&] { return !x.IsViewable(viewer); });
        });
        step("About box", [&] {
            keyTo(x, main, "alt+Cyrillic_o");
            const std::string about = waitWindow(x, "About");
            save(x, about, out, "about.png");
            keyTo(x, about, "alt+F4");
            WaitFor([&] { return !x.IsViewable(about); });
        });
        keyTo(x, main, "alt+F4");
        const auto code = program.Wait(kWait);
        if (!code || *code != 0) {
            std::fprintf(stderr, "the program did not end with code 0\n");
            ++failures;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return failures ? 1 : 0;
}
