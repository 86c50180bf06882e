#include "platform/qt/top_window.h"

#include "platform/qt/handles.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWindow>

namespace platform::qt {
namespace {

QPointer<QWidget> activated;
int openWindows = 0;

constexpr Qt::WindowFlags titleBarStyle = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

}  // namespace

TopWindow::TopWindow(const QString& title, Rect frame)
    : QWidget(nullptr, titleBarStyle), frame_(frame), dialog_(openWindows > 0) {
    ++openWindows;
    setWindowTitle(title);
    // Until a window manager says how wide its frame is, the client is the frame.
    fitFrame(QMargins());
}

TopWindow::~TopWindow() { --openWindows; }

QWidget* TopWindow::lastActivated() { return activated; }

void TopWindow::fitFrame(QMargins margins) {
    margins_ = margins;
    setFixedSize(frame_.width - margins.left() - margins.right(),
                 frame_.height - margins.top() - margins.bottom());
    // For a top-level window, move() places the outer frame.
    move(frame_.x, frame_.y);
}

bool TopWindow::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
        activated = this;
        [[fallthrough]];
    case QEvent::Move:
    case QEvent::Resize:
        // The frame margins are known only once the window manager has framed us.
        if (windowHandle() && windowHandle()->frameMargins() != margins_)
            fitFrame(windowHandle()->frameMargins());
        break;
    case QEvent::WindowActivate:
        activated = this;
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void TopWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    post(Event{EventKind::CloseRequest, handle(this), 0});
}

// Keys no gadget took arrive here; in the main window Escape does nothing, so
// a stray one never ends the program.
void TopWindow::keyPressEvent(QKeyEvent* event) {
    if (dialog_ && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        post(Event{EventKind::CloseRequest, handle(this), 0});
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace platform::qt
