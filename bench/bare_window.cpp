// The yardstick of the start-up benchmark: the least a Qt 6 Widgets program does to show a
// window of the main frame's title and size.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("vorKalin"));
    window.resize(372, 167);
    window.show();
    return QApplication::exec();
}
