/*
 * Checks top-level windows as Qt and the window system see them: outer geometry, fixed size, close
 * requests, destruction and icons. A request to close does not close the window; it becomes an
 * event in the queue, and the window stays until destroyWindow is called. The icon tests depend on
 * the order in which windows are made and destroyed, since setActiveWindowIcon is given a file but
 * no window.
 */
#include "qt_test_support.h"

#include "platform/system.h"

#include <QCloseEvent>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QWindow>
#include <gtest/gtest.h>

using platform::EventKind;
using platform::Gadget;

namespace {

TEST(TopWindow, OuterFrameSitsAtTheGivenPlaceAndSize) {
    const Gadget handle = platform::createWindow(u" Vendral - Estrazia", {10, 5, 675, 280});
    QWidget* window = platform::qt::widget(handle);
    // The frame margins come from the window system, so pending events are handled before any
    // geometry is read.
    QCoreApplication::processEvents();

    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral(" Vendral - Estrazia"));
    EXPECT_EQ(window->frameGeometry(), QRect(10, 5, 675, 280));
    // Whatever frame the platform draws comes out of the client area.
    const QMargins frame = window->windowHandle()->frameMargins();
    // With borders of 1 pixel at the sides and the bottom and a title bar of 20, the client area
    // would be 673 by 259.
    EXPECT_EQ(window->size(), QSize(675 - frame.left() - frame.right(), 280 - frame.top() - frame.bottom()));
    platform::destroyWindow(handle);
}

TEST(TopWindow, HasACloseBoxButCannotBeResizedMinimisedOrMaximised) {
    const Gadget handle = platform::createWindow(u"Help", {100, 100, 600, 310});
    QWidget* window = platform::qt::widget(handle);
    const Qt::WindowFlags flags = window->windowFlags();

    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    // Equal limits leave the window a single possible size, which is what rules out resizing.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_EQ(window->parentWidget(), nullptr);
    platform::destroyWindow(handle);
}

TEST(TopWindow, CloseRequestIsQueuedAndTheWindowStays) {
    const Gadget handle = platform::createWindow(u"Help", {100, 100, 600, 310});
    QWidget* window = platform::qt::widget(handle);
    // The sentinel sits in the window being closed, so clicking it later also needs that window to
    // be still alive.
    const Gadget sentinel = platform::createButton(u"sentinel", {0, 0, 75, 23}, handle);

    // The path a window manager's close request takes, then a plain close().
    window->windowHandle()->close();
    // close() returns false when the widget has ignored the close event, that is, when it refused
    // to close.
    EXPECT_FALSE(window->close());

    const std::vector<platform::Event> events = qt_test::eventsBefore(sentinel);
    // Each of the two routes gives one event; they are neither merged nor doubled.
    ASSERT_EQ(events.size(), 2u);
    for (const platform::Event& event : events) {
        EXPECT_EQ(event.kind, EventKind::CloseRequest);
        EXPECT_EQ(event.source, handle);
    }
    EXPECT_TRUE(window->isVisible());
    platform::destroyWindow(handle);
}

TEST(TopWindow, DestroyTakesTheGadgetsAlong) {
    const Gadget handle = platform::createWindow(u"Help", {100, 100, 600, 310});
    // A QPointer turns null when its object is deleted, whereas a plain pointer would dangle and
    // show nothing. No events are handled between the destruction and the checks, so a deletion
    // put off to the event loop would fail.
    QPointer<QWidget> window = platform::qt::widget(handle);
    QPointer<QWidget> label = platform::qt::widget(platform::createLabel(u"0", {1, 1, 10, 10}, handle));

    platform::destroyWindow(handle);

    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(label.isNull());
}

class WindowIcon : public testing::Test {
protected:
    // Each test has a directory of its own, which is removed with its files when the fixture goes.
    QTemporaryDir dir;

    QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    void write(const char* name, const QByteArray& bytes) const {
        QFile out(file(name));
        // A failed ASSERT returns from this function only, which is why it returns void; the
        // calling test goes on.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
};

TEST_F(WindowIcon, TheNewestWindowGetsTheIconsOfTheFile) {
    ASSERT_TRUE(QFile::copy(QStringLiteral(ESTRAZIA_TEST_ICON), file("xico.ico")));
    const Gadget older = platform::createWindow(u"older", {10, 5, 200, 100});
    const Gadget newest = platform::createWindow(u"newest", {10, 5, 200, 100});

    // The byte array is a temporary that lives to the end of the whole statement, so the pointer
    // stays valid during the call.
    platform::setActiveWindowIcon(file("xico.ico").toLocal8Bit().constData());

    const QIcon icon = platform::qt::widget(newest)->windowIcon();
    EXPECT_FALSE(icon.availableSizes().isEmpty());
    EXPECT_TRUE(icon.availableSizes().contains(QSize(32, 32)));
    // A window without an icon of its own reports the application's icon, so this also shows that
    // the icon was not set for the whole application.
    EXPECT_TRUE(platform::qt::widget(older)->windowIcon().availableSizes().isEmpty());
    platform::destroyWindow(older);
    platform::destroyWindow(newest);
}

TEST_F(WindowIcon, MissingOrBrokenFilesChangeNothing) {
    static const char header[] = "\0\0\1\0\1\0 not an icon";  // an icon header, then no image
    // The length is given because the header has zeros inside: counted as a C string it would be
    // empty. The 1 taken off is the closing zero.
    write("broken.ico", QByteArray(header, sizeof header - 1));
    write("empty.ico", QByteArray());
    const Gadget window = platform::createWindow(u"main", {10, 5, 200, 100});

    // One window goes through all three names, so none of the attempts may leave an icon behind
    // for the next.
    for (const char* name : {"missing.ico", "broken.ico", "empty.ico"}) {
        platform::setActiveWindowIcon(file(name).toLocal8Bit().constData());
        EXPECT_TRUE(platform::qt::widget(window)->windowIcon().availableSizes().isEmpty()) << name;
    }
    platform::destroyWindow(window);
}

TEST_F(WindowIcon, NothingHappensWhenNoWindowIsLeft) {
    ASSERT_TRUE(QFile::copy(QStringLiteral(ESTRAZIA_TEST_ICON), file("xico.ico")));
    // The only window is made and destroyed at once, so the platform layer must no longer refer to
    // it as the newest.
    platform::destroyWindow(platform::createWindow(u"gone", {10, 5, 200, 100}));

    platform::setActiveWindowIcon(file("xico.ico").toLocal8Bit().constData());  // must not crash

    const Gadget fresh = platform::createWindow(u"fresh", {10, 5, 200, 100});
    // The icon is not kept back for the next window to be made.
    EXPECT_TRUE(platform::qt::widget(fresh)->windowIcon().availableSizes().isEmpty());
    platform::destroyWindow(fresh);
}

}  // namespace
