#include "platform/system.h"

#include "platform/icon_bytes.h"
#include "platform/qt/top_window.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFile>
#include <QIcon>
#include <QTimer>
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
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
    if (QCoreApplication::instance() == nullptr) {
        std::this_thread::sleep_until(deadline);
        return;
    }
    // The pause keeps answering the window manager and repainting what gets
    // uncovered; clicks, keys and close requests stay queued, in their order,
    // for the event loop after the draw. A timer at the deadline ends the wait.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    for (Clock::time_point now = Clock::now(); now < deadline; now = Clock::now()) {
        wake.start(std::chrono::ceil<std::chrono::milliseconds>(deadline - now));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    }
    // The window system's queue still holds the input kept back meanwhile, and
    // Qt looks there again only once woken: the next wait must not sleep on it.
    QCoreApplication::eventDispatcher()->wakeUp();
}

void openWebAddress(std::string_view address) {
    // Starts the desktop's handler (xdg-open) and does not wait for it.
    QDesktopServices::openUrl(QUrl(QString::fromUtf8(address.data(), static_cast<qsizetype>(address.size()))));
}

void setActiveWindowIcon(const char* iconFile) {
    QWidget* window = qt::TopWindow::lastActivated();
    QFile file(QString::fromLocal8Bit(iconFile));
    // Qt shows whichever images of a broken file it can read: a broken file shows none.
    if (window == nullptr || !file.open(QIODevice::ReadOnly) || file.size() > static_cast<qint64>(kLargestIconFile))
        return;
    const QByteArray bytes = file.readAll();
    if (!iconBytesAreSound(reinterpret_cast<const unsigned char*>(bytes.constData()),
                           static_cast<std::size_t>(bytes.size())))
        return;
    const QIcon icon(file.fileName());
    if (icon.availableSizes().isEmpty()) return;
    window->setWindowIcon(icon);
}

void exitProcess() { std::exit(0); }

}  // namespace platform
