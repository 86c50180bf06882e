#include "platform/qt/announcer.h"

#include "platform/announcement.h"
#include "platform/qt/handles.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <string>

namespace platform::qt {
namespace {

// Neither takes room, the focus or the mouse; only screen readers find them.
void makeUnseen(QWidget* widget) {
    widget->setGeometry(0, 0, 0, 0);
    widget->setFocusPolicy(Qt::NoFocus);
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
}

class Notification final : public QWidget {
public:
    using QWidget::QWidget;
};

class StatusLine final : public QWidget {
public:
    explicit StatusLine(QWidget* window) : QWidget(window), notification(new Notification(this)) {
        makeUnseen(this);
        makeUnseen(notification);
        notification->hide();
    }

    Notification* const notification;
};

QAccessibleInterface* accessibleFor(const QString&, QObject* object) {
    if (auto* line = dynamic_cast<StatusLine*>(object)) return new QAccessibleWidget(line, QAccessible::StatusBar);
    if (auto* said = dynamic_cast<Notification*>(object)) return new QAccessibleWidget(said, QAccessible::Notification);
    return nullptr;
}

// Qt may have described a widget while it was still being built, before it
// was more than a QWidget; that description would stay.
void describeAnew(QWidget* widget, QAccessible::Role role) {
    if (!QAccessible::isActive()) return;
    QAccessibleInterface* described = QAccessible::queryAccessibleInterface(widget);
    if (described == nullptr || described->role() == role) return;
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(described));
}

Notification* notificationOf(QWidget* window) {
    for (QObject* child : window->children())
        if (auto* line = dynamic_cast<StatusLine*>(child)) return line->notification;
    static const bool installed = (QAccessible::installFactory(accessibleFor), true);
    (void)installed;
    auto* line = new StatusLine(window);
    describeAnew(line, QAccessible::StatusBar);
    describeAnew(line->notification, QAccessible::Notification);
    line->show();
    return line->notification;
}

// The window of the label set last, which speaks the next sentence.
QPointer<QWidget> speaker;

}  // namespace

void labelSet(QLabel* label, std::u16string_view text) {
    announcement::labelSet(handle(label), text);
    speaker = label->window();
}

void announcePending() {
    const std::optional<std::u16string> sentence = announcement::takeSentence();
    if (sentence && speaker) announce(speaker, qtText(*sentence));
}

void announce(QWidget* window, const QString& text) {
    Notification* notification = notificationOf(window);
    notification->setAccessibleName(text);
    // A notification is spoken as it appears: it appears anew for each text.
    notification->hide();
    notification->show();
}

}  // namespace platform::qt
