// Helpers shared by the Qt realisation's tests.
#pragma once

#include "platform/gui.h"
#include "platform/qt/handles.h"

#include <QTest>
#include <QWidget>
#include <vector>

namespace qt_test {

template <typename T>
T* as(platform::Gadget gadget) {
    return qobject_cast<T*>(platform::qt::widget(gadget));
}

// Takes events until a click on a sentinel button comes out; everything the
// realisation queued before the click is returned, in order. No event lost or
// added can hide behind a wait that never ends.
inline std::vector<platform::Event> eventsBefore(platform::Gadget sentinel) {
    QTest::mouseClick(platform::qt::widget(sentinel), Qt::LeftButton);
    std::vector<platform::Event> taken;
    for (;;) {
        const platform::Event event = platform::waitEvent();
        if (event.source == sentinel) return taken;
        taken.push_back(event);
    }
}

}  // namespace qt_test
