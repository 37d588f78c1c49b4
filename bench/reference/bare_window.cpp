// The floor of the start-up figure: a Qt program that shows a 950 x 650 window
// holding a four-tab QTabWidget, and nothing else.
#include <QApplication>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget root;
    root.setWindowTitle("Bare Qt window");
    auto* layout = new QVBoxLayout(&root);
    auto* tabs = new QTabWidget;
    layout->addWidget(tabs);
    for (const char* name : {"Patient", "Items", "Results", "Open"})
        tabs->addTab(new QWidget, name);
    root.resize(950, 650);
    root.show();
    return QApplication::exec();
}
