/*
 * Drives labels, buttons, drop-downs and text areas through the platform functions and checks the
 * Qt widgets behind them, together with the events they queue. The fixture gives each test a
 * window and a sentinel button. Input comes from simulated clicks and keys or from direct calls on
 * the widget, and the queue is read afterwards. eventsBefore clicks the sentinel and returns what
 * was queued ahead of that click, so an empty result proves that nothing was raised.
 */
#include "qt_test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <gtest/gtest.h>

using platform::EventKind;
using platform::Gadget;
using qt_test::as;

namespace {

class Gadgets : public testing::Test {
protected:
    // Members are built in the order of their declaration, so the window has to stand before the
    // button placed in it.
    Gadget window = platform::createWindow(u"main", {10, 5, 675, 280});
    Gadget sentinel = platform::createButton(u"sentinel", {600, 240, 60, 23}, window);

    // The gadgets go with the window, so widget pointers taken in a test are valid only until this
    // runs.
    ~Gadgets() override { platform::destroyWindow(window); }
};

TEST_F(Gadgets, LabelIsCentredTopAlignedSunkenAndPlain) {
    auto* label = as<QLabel>(platform::createLabel(u"A & B", {60, 30, 540, 36}, window));
    // The cast gives null when the widget is of another class, so this stops the test before the
    // pointer is used.
    ASSERT_NE(label, nullptr);

    EXPECT_EQ(label->geometry(), QRect(60, 30, 540, 36));
    EXPECT_EQ(label->text(), QStringLiteral("A & B"));
    // With plain text Qt does not look for markup, so a label's characters are shown as they were
    // given.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->alignment(), Qt::AlignHCenter | Qt::AlignTop);
    EXPECT_EQ(label->frameShadow(), QFrame::Sunken);
    // A shadow is drawn only on a frame that has a shape, so the sunken setting alone would show
    // nothing.
    EXPECT_NE(label->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(label->parentWidget(), platform::qt::widget(window));
    EXPECT_TRUE(label->isVisible());
}

TEST_F(Gadgets, ButtonIsNeverTheDefaultAndKeepsTheApplicationFont) {
    auto* button = as<QPushButton>(platform::createButton(u"START", {210, 180, 75, 23}, window));
    ASSERT_NE(button, nullptr);

    EXPECT_EQ(button->geometry(), QRect(210, 180, 75, 23));
    EXPECT_EQ(button->text(), QStringLiteral("START"));
    EXPECT_FALSE(button->isDefault());
    // In a dialog an auto-default button becomes the default one when it takes the focus, so this
    // flag has to be off as well.
    EXPECT_FALSE(button->autoDefault());
    EXPECT_EQ(button->font(), QApplication::font());
}

TEST_F(Gadgets, ButtonPressesArriveFirstInFirstOut) {
    const Gadget start = platform::createButton(u"START", {210, 180, 75, 23}, window);
    const Gadget help = platform::createButton(u"HELP", {310, 180, 75, 23}, window);
    const Gadget end = platform::createButton(u"END", {510, 180, 75, 23}, window);

    // All four clicks come before the first wait, so the events have to be held in a queue. START
    // is clicked twice and must come out twice: equal events are not merged.
    for (Gadget pressed : {help, start, end, start})
        QTest::mouseClick(platform::qt::widget(pressed), Qt::LeftButton);

    for (Gadget expected : {help, start, end, start}) {
        const platform::Event event = platform::waitEvent();
        EXPECT_EQ(event.kind, EventKind::GadgetAction);
        EXPECT_EQ(event.source, expected);
    }
    // One click gives one event, not one for the press and another for the release.
    EXPECT_TRUE(qt_test::eventsBefore(sentinel).empty());
}

// Adds an empty drop-down to the window. box is the same gadget seen as a Qt widget; it is
// initialised from list and so has to be declared after it.
class DropDown : public Gadgets {
protected:
    Gadget list = platform::createDropDown({70, 180, 100, 23}, window);
    QComboBox* box = as<QComboBox>(list);

    // Only the first entry carries the default flag, so index 0 is the selected one once all five
    // are in.
    void addCycleEntries() {
        bool isDefault = true;
        for (const char16_t* entry : {u"5 Cicli", u"10 Cicli", u"15 Cicli", u"20 Cicli", u"25 Cicli"}) {
            platform::addListEntry(list, entry, isDefault);
            isDefault = false;
        }
    }
};

TEST_F(DropDown, IsSelectionOnlyWithTheDefaultEntrySelectedSilently) {
    addCycleEntries();

    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->geometry(), QRect(70, 180, 100, 23));
    EXPECT_FALSE(box->isEditable());
    EXPECT_EQ(box->count(), 5);
    EXPECT_EQ(box->currentIndex(), 0);
    EXPECT_EQ(box->currentText(), QStringLiteral("5 Cicli"));
    EXPECT_EQ(platform::listEntryText(list, 3), u"20 Cicli");
    // Selecting the default entry moves the current index, yet it must not reach the program as a
    // user's choice would.
    EXPECT_TRUE(qt_test::eventsBefore(sentinel).empty());
}

TEST_F(DropDown, EntriesWithoutTheDefaultFlagSelectNothing) {
    platform::addListEntry(list, u"uno", false);
    platform::addListEntry(list, u"due", false);
    // Left to itself, a QComboBox selects the first item put into an empty list, so -1 shows that
    // the platform layer does not let that stand.
    EXPECT_EQ(box->currentIndex(), -1);

    platform::addListEntry(list, u"tre", true);
    // The flag works on the entry being added, even with others already there: the third entry has
    // index 2.
    EXPECT_EQ(box->currentIndex(), 2);
    EXPECT_TRUE(qt_test::eventsBefore(sentinel).empty());
}

TEST_F(DropDown, OnlyARealChangeRaisesAnActionWithTheNewIndex) {
    addCycleEntries();

    box->setCurrentIndex(0);                 // the entry already selected
    box->setCurrentIndex(3);                 // a change: 20 Cicli
    box->setCurrentIndex(3);                 // chosen again
    QTest::keyClick(box, Qt::Key_Down);      // the keyboard moves on to 25 Cicli
    QTest::keyClick(box, Qt::Key_Down);      // already the last entry
    box->setCurrentIndex(0);                 // back to 5 Cicli

    const std::vector<platform::Event> events = qt_test::eventsBefore(sentinel);
    // Three of the six moves change the index: 0 to 3, 3 to 4 and 4 to 0. The count is asserted
    // before the loop, which uses the same index on the expected values.
    ASSERT_EQ(events.size(), 3u);
    const std::int32_t expected[] = {3, 4, 0};
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].kind, EventKind::GadgetAction);
        EXPECT_EQ(events[i].source, list);
        EXPECT_EQ(events[i].data, expected[i]);
    }
}

TEST_F(Gadgets, TextAreaIsEditableSunkenAndDoesNotWrap) {
    auto* area = as<QTextEdit>(platform::createTextArea({22, 22, 550, 231}, window));
    ASSERT_NE(area, nullptr);

    EXPECT_EQ(area->geometry(), QRect(22, 22, 550, 231));
    EXPECT_EQ(area->lineWrapMode(), QTextEdit::NoWrap);
    EXPECT_EQ(area->frameShadow(), QFrame::Sunken);
    EXPECT_FALSE(area->isReadOnly());
    // As lines do not wrap, a line wider than the area can be reached only by scrolling sideways.
    EXPECT_EQ(area->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(area->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(area->font(), QApplication::font());
}

TEST_F(Gadgets, AppendedPiecesEndInALineBreakAtEachCarriageReturn) {
    auto* area = as<QTextEdit>(platform::createTextArea({22, 22, 550, 131}, window));
    // Turns the widget back into a gadget, as the platform functions take handles and not Qt
    // pointers.
    const Gadget handle = platform::qt::handle(area);

    platform::appendText(handle, u" Se ritieni utile questo software,\r");
    platform::appendText(handle, u" puoi fare una donazione.\r");
    platform::appendText(handle, u" Grazie.\r");

    // Each carriage return starts a new text block, and toPlainText writes the boundary between
    // two blocks as a line feed.
    EXPECT_EQ(area->toPlainText(), QStringLiteral(" Se ritieni utile questo software,\n puoi fare una donazione.\n Grazie.\n"));
    EXPECT_EQ(area->document()->blockCount(), 4);  // an empty line after the last one
    // characterCount includes the separator that closes the last block, so one less is the last
    // place a caret can stand: the caret has followed the text.
    EXPECT_EQ(area->textCursor().position(), area->document()->characterCount() - 1);
}

TEST_F(Gadgets, AppendingAfterTheUserMovedTheCaretStillAddsAtTheEnd) {
    auto* area = as<QTextEdit>(platform::createTextArea({22, 22, 550, 131}, window));
    const Gadget handle = platform::qt::handle(area);
    platform::appendText(handle, u"primo\r");

    QTextCursor caret = area->textCursor();
    // Position 2 lies inside the word. Text inserted at the caret would leave "prsecondo" on the
    // first line and "imo" on the next.
    caret.setPosition(2);
    area->setTextCursor(caret);
    platform::appendText(handle, u"secondo\r");

    EXPECT_EQ(area->toPlainText(), QStringLiteral("primo\nsecondo\n"));
}

TEST_F(Gadgets, SetTextReplacesTheTextOfLabelsButtonsAndWindows) {
    const Gadget label = platform::createLabel(u"0", {60, 90, 100, 50}, window);
    const Gadget button = platform::createButton(u"Dona", {250, 200, 100, 46}, window);

    // The same call has to find the right property for each kind of widget: the text of a label or
    // a button, but the title of a window.
    platform::setText(label, u"-2147483648");
    platform::setText(button, u"&Dona");
    platform::setText(window, u" Titolo");

    EXPECT_EQ(as<QLabel>(label)->text(), QStringLiteral("-2147483648"));
    // text() gives the ampersand back, although Qt draws a button's ampersand as a shortcut mark.
    EXPECT_EQ(as<QPushButton>(button)->text(), QStringLiteral("&Dona"));
    EXPECT_EQ(platform::qt::widget(window)->windowTitle(), QStringLiteral(" Titolo"));
}

}  // namespace
