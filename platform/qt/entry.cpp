#include "platform/program.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Relative names such as the icon file resolve beside the program file.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    platform::programBody();
}
