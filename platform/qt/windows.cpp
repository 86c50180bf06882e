#include "platform/qt/handles.h"
#include "platform/qt/top_window.h"

namespace platform {

Gadget createWindow(std::u16string_view title, Rect frame) {
    auto* window = new qt::TopWindow(qt::qtText(title), frame);
    window->show();
    // A new window takes the keyboard, as on Windows; without a window
    // manager nobody else would give it.
    window->activateWindow();
    return qt::handle(window);
}

void destroyWindow(Gadget window) {
    // Children go with their parent.
    delete qt::widget(window);
}

}  // namespace platform
