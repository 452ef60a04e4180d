// The smallest comparable program: one window with a menu bar and a list.
#include <QApplication>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.menuBar()->addAction("&Menu");
    auto* list = new QListWidget;
    list->addItems({"one", "two", "three"});
    window.setCentralWidget(list);
    window.resize(476, 180);
    window.show();
    QTimer::singleShot(0, [] { QTimer::singleShot(0, [] { QApplication::quit(); }); });
    return app.exec();
}
