// The smallest Qt Widgets program with one window of the main window's frame:
// the start-up and memory yardstick for the Linux program.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("minimal"));
    window.setGeometry(10, 5, 675, 280);
    window.show();
    return application.exec();
}
