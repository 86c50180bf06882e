// What the Qt realisation tells screen readers, read as Qt hands it to the
// accessibility bridge: the objects' roles and names, and when they appear.
// The real bridge and a real screen reader are tried in tests/screen-reader.
#include "qt_test_support.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QTextEdit>
#include <gtest/gtest.h>
#include <map>
#include <vector>

using platform::EventKind;
using platform::Gadget;
using qt_test::as;

namespace {

// Qt raises the accessibility event "shown" (state "showing" over AT-SPI),
// which screen readers speak for a notification, as a widget gets a Show
// event. Without a screen reader Qt raises no accessibility events at all, so
// the Show events are counted here instead.
class ShowCounter : public QObject {
public:
    std::map<QObject*, int> shows;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Show) ++shows[object];
        return false;
    }
};

class Accessibility : public testing::Test {
protected:
    Accessibility() { qApp->installEventFilter(&counter); }
    ~Accessibility() override {
        qApp->removeEventFilter(&counter);
        platform::destroyWindow(window);
    }

    // The objects a screen reader finds under an interface, depth first.
    static std::vector<QAccessibleInterface*> below(QAccessibleInterface* node) {
        std::vector<QAccessibleInterface*> found;
        for (int i = 0; i < node->childCount(); ++i) {
            QAccessibleInterface* child = node->child(i);
            found.push_back(child);
            for (QAccessibleInterface* deeper : below(child)) found.push_back(deeper);
        }
        return found;
    }

    // The window's notifications, each with the role of its container.
    struct Said {
        QString text;
        QAccessible::Role container;
        QObject* object;
    };
    std::vector<Said> notifications() const {
        std::vector<Said> found;
        for (QAccessibleInterface* node : below(QAccessible::queryAccessibleInterface(platform::qt::widget(window))))
            if (node->role() == QAccessible::Notification)
                found.push_back({node->text(QAccessible::Name), node->parent()->role(), node->object()});
        return found;
    }

    // How many times an object appeared to screen readers since the count was last cleared.
    int shown(QObject* object) { return counter.shows[object]; }

    ShowCounter counter;
    Gadget window = platform::createWindow(u"main", {10, 5, 675, 280});
    Gadget sentinel = platform::createButton(u"sentinel", {600, 240, 60, 23}, window);
};

TEST_F(Accessibility, LabelsSetBeforeAWaitAreSaidOnceWhenItBegins) {
    Gadget labels[3];
    for (int i = 0; i < 3; ++i) labels[i] = platform::createLabel(u"0", {60 + 110 * i, 90, 100, 50}, window);
    for (const char16_t* text : {u"12", u"7"}) platform::setText(labels[0], text);  // a column still turning
    platform::setText(labels[1], u"90");
    platform::setText(labels[2], u"3");
    EXPECT_TRUE(notifications().empty()) << "said before the wait";

    EXPECT_TRUE(qt_test::eventsBefore(sentinel).empty());

    const std::vector<Said> said = notifications();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].text, QStringLiteral("Numeri estratti: 7, 90, 3"));
    // In a status line a screen reader says the text alone, not "notification".
    EXPECT_EQ(said[0].container, QAccessible::StatusBar);
    EXPECT_EQ(shown(said[0].object), 1);

    // A wait with no label set since says nothing more.
    counter.shows.clear();
    EXPECT_TRUE(qt_test::eventsBefore(sentinel).empty());
    EXPECT_EQ(shown(said[0].object), 0);

    // The next labels set are said again, by the same object.
    counter.shows.clear();
    platform::setText(labels[2], u"45");
    EXPECT_TRUE(qt_test::eventsBefore(sentinel).empty());
    ASSERT_EQ(notifications().size(), 1u);
    EXPECT_EQ(notifications()[0].text, QStringLiteral("Numeri estratti: 45"));
    EXPECT_EQ(shown(said[0].object), 1);
}

TEST_F(Accessibility, WhatSpeaksChangesNothingOnScreenAndTakesNoFocus) {
    QWidget* main = platform::qt::widget(window);
    const QList<QWidget*> before = main->findChildren<QWidget*>();
    platform::setText(platform::createLabel(u"0", {60, 90, 100, 50}, window), u"5");
    EXPECT_TRUE(qt_test::eventsBefore(sentinel).empty());

    int added = 0;
    for (QWidget* child : main->findChildren<QWidget*>()) {
        if (before.contains(child) || qobject_cast<QLabel*>(child)) continue;
        ++added;
        EXPECT_TRUE(child->geometry().isEmpty()) << "takes room on screen";
        EXPECT_EQ(child->focusPolicy(), Qt::NoFocus);
        EXPECT_TRUE(child->testAttribute(Qt::WA_TransparentForMouseEvents));
    }
    EXPECT_GT(added, 0);
}

TEST_F(Accessibility, AnEntryChosenFromTheKeyboardIsSaid) {
    const Gadget list = platform::createDropDown({70, 180, 100, 23}, window);
    auto* box = as<QComboBox>(list);
    for (const char16_t* entry : {u"5 Cicli", u"10 Cicli", u"15 Cicli"}) platform::addListEntry(list, entry, entry[0] == u'5');
    EXPECT_TRUE(notifications().empty()) << "filling the list said something";

    QTest::keyClick(box, Qt::Key_Down);

    const std::vector<Said> said = notifications();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].text, QStringLiteral("10 Cicli"));
    EXPECT_EQ(shown(said[0].object), 1);
    const std::vector<platform::Event> events = qt_test::eventsBefore(sentinel);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].data, 1);
}

TEST(InformationWindow, EscapeAsksAWindowOpenedOverAnotherToCloseAndNeverTheFirst) {
    const Gadget main = platform::createWindow(u"main", {10, 5, 675, 280});
    const Gadget sentinel = platform::createButton(u"sentinel", {600, 240, 60, 23}, main);
    const Gadget help = platform::createWindow(u"Help", {100, 100, 600, 310});
    auto* area = as<QTextEdit>(platform::createTextArea({22, 22, 550, 231}, help));

    QTest::keyClick(platform::qt::widget(main), Qt::Key_Escape);   // the main window: nothing
    QTest::keyClick(area, Qt::Key_Escape);                         // from inside the text area
    QTest::keyClick(platform::qt::widget(help), Qt::Key_Escape, Qt::ShiftModifier);  // not Escape alone
    QTest::keyClick(area, Qt::Key_A);                              // typing stays typing

    const std::vector<platform::Event> events = qt_test::eventsBefore(sentinel);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, EventKind::CloseRequest);
    EXPECT_EQ(events[0].source, help);
    EXPECT_TRUE(platform::qt::widget(help)->isVisible());
    EXPECT_EQ(area->toPlainText(), QStringLiteral("a"));
    platform::destroyWindow(help);

    // Once it is gone, a window opened again over the main one is again a dialog.
    const Gadget again = platform::createWindow(u"Help", {100, 100, 600, 310});
    QTest::keyClick(platform::qt::widget(again), Qt::Key_Escape);
    const std::vector<platform::Event> later = qt_test::eventsBefore(sentinel);
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0].source, again);
    platform::destroyWindow(again);
    platform::destroyWindow(main);
}

TEST(InformationWindow, TakesTheKeyboardWithTheCaretAtTheTopOfItsText) {
    const Gadget main = platform::createWindow(u"main", {10, 5, 675, 280});
    const Gadget sentinel = platform::createButton(u"sentinel", {600, 240, 60, 23}, main);
    EXPECT_TRUE(qt_test::eventsBefore(sentinel).empty());
    const Gadget help = platform::createWindow(u"Help", {100, 100, 600, 310});
    const Gadget handle = platform::createTextArea({22, 22, 550, 231}, help);
    auto* area = as<QTextEdit>(handle);
    platform::appendText(handle, u" prima riga\r");
    platform::appendText(handle, u" seconda riga\r");
    EXPECT_EQ(area->textCursor().position(), area->document()->characterCount() - 1);

    EXPECT_TRUE(qt_test::eventsBefore(sentinel).empty());  // the program waits

    EXPECT_EQ(area->textCursor().position(), 0);
    EXPECT_TRUE(QTest::qWaitForWindowActive(platform::qt::widget(help)));
    EXPECT_EQ(QApplication::focusWidget(), area);

    // Later waits leave the caret where the user put it.
    area->moveCursor(QTextCursor::End);
    EXPECT_TRUE(qt_test::eventsBefore(sentinel).empty());
    EXPECT_NE(area->textCursor().position(), 0);
    platform::destroyWindow(help);
    platform::destroyWindow(main);
}

}  // namespace
