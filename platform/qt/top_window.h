// The top-level window: fixed outer frame, close box without minimise or
// maximise, and a close box that only asks.
#pragma once

#include "platform/gui.h"

#include <QMargins>
#include <QWidget>

namespace platform::qt {

class TopWindow final : public QWidget {
public:
    TopWindow(const QString& title, Rect frame);

    // The window that became active last, counting creation as activation
    // the way a visible new window is activated on Windows; null if gone.
    static QWidget* lastActivated();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void fitFrame(QMargins margins);

    Rect frame_;
    QMargins margins_;
};

}  // namespace platform::qt
