#include "platform/qt/handles.h"
#include "platform/qt/top_window.h"

#include <QApplication>
#include <QPointer>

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
    QWidget* closing = qt::widget(window);
    const bool hadKeyboard = closing->isActiveWindow();
    // Children go with their parent.
    delete closing;
    // The keyboard goes back to a window still open, as on Windows, rather
    // than to nowhere when no window manager hands it on.
    if (!hadKeyboard) return;
    QWidget* next = nullptr;
    for (QWidget* candidate : QApplication::topLevelWidgets())
        if (candidate->isVisible() && dynamic_cast<qt::TopWindow*>(candidate) != nullptr) next = candidate;
    if (next != nullptr) next->activateWindow();
}

}  // namespace platform
