#include "platform/system.h"

#include "platform/qt/top_window.h"

#include <QDesktopServices>
#include <QIcon>
#include <QUrl>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace platform {

std::uint32_t milliseconds() {
    // CLOCK_BOOTTIME keeps counting while the machine is suspended, like
    // Windows' tick count.
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const std::uint64_t ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                             static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms & 0xFFFFFFFFu);
}

void sleepMilliseconds(std::uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void openWebAddress(std::string_view address) {
    // Starts the desktop's handler (xdg-open) and does not wait for it.
    QDesktopServices::openUrl(QUrl(QString::fromUtf8(address.data(), static_cast<qsizetype>(address.size()))));
}

void setActiveWindowIcon(const char* iconFile) {
    QWidget* window = qt::TopWindow::lastActivated();
    const QIcon icon(QString::fromLocal8Bit(iconFile));
    if (window == nullptr || icon.availableSizes().isEmpty()) return;
    window->setWindowIcon(icon);
}

void exitProcess() { std::exit(0); }

}  // namespace platform
