// The top-level window: fixed outer frame, close box without minimise or
// maximise, and a close box that only asks. A window opened while another is
// open is a dialog: Escape asks it to close, as its close box does.
#pragma once

#include "platform/gui.h"

#include <QMargins>
#include <QWidget>

namespace platform::qt {

class TopWindow final : public QWidget {
public:
    TopWindow(const QString& title, Rect frame);
    ~TopWindow() override;

    // The window that became active last, counting creation as activation
    // the way a visible new window is activated on Windows; null if gone.
    static QWidget* lastActivated();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fitFrame(QMargins margins);

    Rect frame_;
    QMargins margins_;
    bool dialog_;
};

}  // namespace platform::qt
