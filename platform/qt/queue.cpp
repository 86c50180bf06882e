#include "platform/qt/announcer.h"
#include "platform/qt/handles.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <deque>

namespace platform {
namespace {
std::deque<Event> pending;
}

void qt::post(Event event) { pending.push_back(event); }

Event waitEvent() {
    // Work that set labels has ended: screen readers hear their texts once.
    qt::announcePending();
    qt::showTextFromTheTop();
    // Qt's own wait sleeps until the window system or a timer has something;
    // the widgets' signals fill the queue while it runs.
    while (pending.empty())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    const Event next = pending.front();
    pending.pop_front();
    return next;
}

}  // namespace platform
