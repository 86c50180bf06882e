#include "platform/qt/announcer.h"
#include "platform/qt/handles.h"

#include <QComboBox>
#include <QPointer>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextEdit>
#include <vector>

namespace platform {
namespace {

QRect qtRect(Rect rect) { return QRect(rect.x, rect.y, rect.width, rect.height); }

QComboBox* dropDown(Gadget list) { return static_cast<QComboBox*>(qt::widget(list)); }

// Text areas created since the event loop last waited, not yet seen.
std::vector<QPointer<QTextEdit>> unseenAreas;

}  // namespace

Gadget createLabel(std::u16string_view text, Rect rect, Gadget parent) {
    auto* label = new QLabel(qt::widget(parent));
    label->setTextFormat(Qt::PlainText);  // no markup, no mnemonic: '&' stays literal
    label->setText(qt::qtText(text));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setIndent(0);  // a framed QLabel would push top-aligned text down by half an 'x'
    label->setGeometry(qtRect(rect));
    label->show();
    return qt::handle(label);
}

Gadget createDropDown(Rect rect, Gadget parent) {
    auto* box = new QComboBox(qt::widget(parent));
    box->setEditable(false);
    box->setGeometry(qtRect(rect));
    // Qt reports a change only when the index really changes; entries added by
    // the program are selected with the signal blocked.
    QObject::connect(box, &QComboBox::currentIndexChanged, box, [box](int index) {
        qt::post(Event{EventKind::GadgetAction, qt::handle(box), index});
        // Qt 6.4 tells screen readers only that the box's name changed, which
        // they leave unsaid: an entry chosen with the arrow keys would go unheard.
        qt::announce(box->window(), box->itemText(index));
    });
    box->show();
    return qt::handle(box);
}

void addListEntry(Gadget list, std::u16string_view text, bool isDefault) {
    QComboBox* box = dropDown(list);
    const QSignalBlocker quiet(box);
    const int previous = box->currentIndex();
    box->addItem(qt::qtText(text));
    // Qt selects the first entry by itself; only the default flag should select.
    box->setCurrentIndex(isDefault ? box->count() - 1 : previous);
}

std::u16string listEntryText(Gadget list, std::int32_t index) {
    return dropDown(list)->itemText(index).toStdU16String();
}

Gadget createButton(std::u16string_view caption, Rect rect, Gadget parent) {
    auto* button = new QPushButton(qt::qtText(caption), qt::widget(parent));
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setGeometry(qtRect(rect));
    QObject::connect(button, &QPushButton::clicked, button, [button] {
        qt::post(Event{EventKind::GadgetAction, qt::handle(button), 0});
    });
    button->show();
    return qt::handle(button);
}

Gadget createTextArea(Rect rect, Gadget parent) {
    auto* area = new QTextEdit(qt::widget(parent));
    area->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    area->setLineWrapMode(QTextEdit::NoWrap);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setGeometry(qtRect(rect));
    area->show();
    unseenAreas.emplace_back(area);
    return qt::handle(area);
}

void qt::showTextFromTheTop() {
    for (const QPointer<QTextEdit>& area : unseenAreas)
        if (area) area->moveCursor(QTextCursor::Start);
    unseenAreas.clear();
}

void appendText(Gadget area, std::u16string_view text) {
    auto* edit = static_cast<QTextEdit*>(qt::widget(area));
    // A carriage return is a line break here, as in a Windows rich-text control.
    QString lines = qt::qtText(text);
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QTextCursor cursor = edit->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(lines);
    edit->setTextCursor(cursor);
}

void setText(Gadget gadget, std::u16string_view text) {
    QWidget* target = qt::widget(gadget);
    const QString value = qt::qtText(text);
    if (auto* label = qobject_cast<QLabel*>(target)) {
        label->setText(value);
        qt::labelSet(label, text);
    }
    else if (auto* button = qobject_cast<QAbstractButton*>(target))
        button->setText(value);
    else if (target->isWindow())
        target->setWindowTitle(value);
    // Paint now: the caller may sleep before the event loop runs again.
    target->repaint();
}

}  // namespace platform
