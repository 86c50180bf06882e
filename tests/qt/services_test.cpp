/*
 * Checks the system services against the running machine: the millisecond clock, the sleep and the
 * opening of a web address. The clock is compared with the kernel's uptime; the sleep is then
 * measured with that clock, with the processor time it uses and with the paints it lets through.
 * The address is caught by a script that takes the place of the desktop's handler. The limits are
 * real times, so heavy load on the machine can exceed them.
 */
#include "platform/system.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <gtest/gtest.h>

namespace {

std::uint32_t sinceBootFromProc() {
    double seconds = 0;
    std::ifstream("/proc/uptime") >> seconds;  // counts suspended time too
    // The conversion goes through 64 bits because a double too large for the target type has no
    // defined result. The mask then wraps the value as a 32-bit counter does, after about 49.7
    // days.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(seconds * 1000.0) & 0xFFFFFFFFu);
}

TEST(Clock, CountsMillisecondsSinceTheSystemStarted) {
    // Read before our own clock, so that the difference is not negative: even -1 would wrap to
    // 4294967295 and fail the test.
    const std::uint32_t proc = sinceBootFromProc();
    const std::uint32_t ours = platform::milliseconds();
    // Unsigned difference: right across a wrap of the 32-bit counter too.
    EXPECT_LT(static_cast<std::uint32_t>(ours - proc), 1000u);
}

TEST(Sleep, LastsTheGivenTimeAsTheClockSeesIt) {
    for (std::uint32_t pause : {0u, 100u, 300u}) {
        const std::uint32_t before = platform::milliseconds();
        platform::sleepMilliseconds(pause);
        const std::uint32_t slept = platform::milliseconds() - before;
        EXPECT_GE(slept, pause);
        // Leaves 80 ms for late wake-ups: a pause of 100 may measure from 100 to 179.
        EXPECT_LT(slept, pause + 80u);
    }
}

// Counts the paint events a window gets.
class PaintCounter final : public QWidget {
public:
    int painted = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++painted; }
};

TEST(Sleep, PaintsWhatWaitsToBePaintedMeanwhile) {
    PaintCounter window;
    window.resize(50, 50);
    window.show();
    // Lets the paints caused by showing the window happen now, so that they are not taken for the
    // one asked for below.
    QCoreApplication::processEvents();
    const int before = window.painted;

    // update() only queues the paint. Between here and the check, the sleep is the only place
    // where it can be carried out.
    window.update();  // a posted paint, as a window system's exposure brings
    platform::sleepMilliseconds(50);
    EXPECT_GT(window.painted, before);
}

double processorSeconds() {
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9;
}

TEST(Sleep, WaitsWithoutUsingTheProcessor) {
    // The limit is 30 ms, a tenth of the pause, counted over all threads of the process.
    const double before = processorSeconds();
    platform::sleepMilliseconds(300);
    // A loop polling for the deadline would use nearly all of the 300 ms.
    EXPECT_LT(processorSeconds() - before, 0.03);
}

TEST(WebAddress, IsHandedToTheDesktopHandlerWithoutWaiting) {
    // A stand-in xdg-open, first on PATH, writes down its argument and takes its time.
    QTemporaryDir bin;
    const QString record = bin.filePath(QStringLiteral("address"));
    QFile handler(bin.filePath(QStringLiteral("xdg-open")));
    ASSERT_TRUE(handler.open(QIODevice::WriteOnly));
    // The address goes to a .part file that is then renamed, so the record appears only when it is
    // complete. The two seconds of sleep make a caller that waits for the handler miss the limit
    // of one second.
    handler.write(QStringLiteral("#!/bin/sh\nexec >/dev/null 2>&1\nprintf '%s' \"$1\" > '%1.part' && mv '%1.part' '%1'\nsleep 2\n")
                      .arg(record).toUtf8());
    handler.close();
    handler.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // The old path stays behind the new directory, because the script itself needs mv and sleep.
    qputenv("PATH", bin.path().toLocal8Bit() + ':' + path);

    QElapsedTimer timer;
    timer.start();
    platform::openWebAddress("https://www.example.org/dona?x=1&y=%C3%A8");
    EXPECT_LT(timer.elapsed(), 1000);
    qputenv("PATH", path);

    while (!QFile::exists(record) && timer.elapsed() < 5000) QThread::msleep(20);
    QFile written(record);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << "the handler was not started";
    EXPECT_EQ(written.readAll(), QByteArray("https://www.example.org/dona?x=1&y=%C3%A8"));
}

}  // namespace
