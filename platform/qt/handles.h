// How the Qt realisation's pieces find each other: gadget handles are widget
// addresses, and every event the program sees goes through one queue.
#pragma once

#include "platform/gui.h"

#include <QString>
#include <string_view>

class QWidget;

namespace platform::qt {

inline QWidget* widget(Gadget gadget) { return reinterpret_cast<QWidget*>(gadget.id); }
inline Gadget handle(QWidget* widget) { return Gadget{reinterpret_cast<std::uintptr_t>(widget)}; }

inline QString qtText(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Appends to the queue that waitEvent() hands out, first in, first out.
void post(Event event);

// A window's text is read from the top: the caret that appending left at the
// end of a new text area goes to the beginning before anyone sees the area.
// The wait calls this as it begins, before the new window can take the
// keyboard, so a screen reader hears the first line when the focus arrives.
void showTextFromTheTop();

}  // namespace platform::qt
