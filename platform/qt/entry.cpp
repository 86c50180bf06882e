#include "platform/program.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv) {
    // On a Wayland desktop with an X server beside it, X keeps our windows at
    // the places and sizes the program gives them; Wayland alone still serves,
    // and a platform the user names wins.
    const bool choosePlatform = qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
                                !qEnvironmentVariableIsEmpty("DISPLAY");
    if (choosePlatform) qputenv("QT_QPA_PLATFORM", "xcb;wayland");
    QApplication application(argc, argv);
    // The desktop matches the window to its menu entry and icon by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(ESTRAZIA_APP_ID));
    // Programs started from here, such as the web browser, choose for themselves.
    if (choosePlatform) qunsetenv("QT_QPA_PLATFORM");
    // Relative names such as the icon file resolve beside the program file.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    platform::programBody();
}
