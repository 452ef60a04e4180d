// labdesk's own start-up, ended as soon as the shown main window leaves the loop idle.
#include "shell/Startup.h"
#include "toolkit/Application.h"

#include <QTimer>

int main(int argc, char** argv) {
    // Post the end before the program starts: it fires once the start-up's events are done.
    QTimer::singleShot(0, [] { QTimer::singleShot(0, [] { Application::Terminate(); }); });
    return ProgramMain(argc, argv);
}
