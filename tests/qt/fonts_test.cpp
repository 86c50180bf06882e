/*
 * Checks how a requested font reaches a Qt widget: the character height in pixels follows the
 * screen's vertical resolution, weight and style survive the trip, and an empty font leaves the
 * widget as it was. Each test makes a window and gadgets through the platform layer, gets at the
 * Qt widgets with qt_test::as, applies a font through the gadget handle and reads the result from
 * the widget. The window is destroyed last, because the widgets go with it.
 */
#include "qt_test_support.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTextEdit>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Expected character heights for the screen resolutions the tests run at
// (96 dots per inch by default, 120 with QT_FONT_DPI=120).
struct Resolution {
    int dotsPerInch;
    int pixelsFor24Points;
    int pixelsFor12Points;
};
// Pixels are points times dots per inch over 72: 24 points give 24 * 96 / 72 = 32 at 96 dots and
// 24 * 120 / 72 = 40 at 120.
constexpr Resolution resolutions[] = {{96, 32, 16}, {120, 40, 20}};

// Gives null when the table has no row for the screen, so callers check before reading the row. Qt
// reports the resolution as a fraction, which is rounded here to allow an exact comparison.
const Resolution* currentResolution() {
    const long dpi = std::lround(QGuiApplication::primaryScreen()->logicalDotsPerInchY());
    for (const Resolution& row : resolutions)
        if (row.dotsPerInch == dpi) return &row;
    return nullptr;
}

TEST(Fonts, CharacterHeightFollowsTheScreenResolution) {
    const Resolution* row = currentResolution();
    ASSERT_NE(row, nullptr) << "no expectation for this resolution";
    const platform::Gadget window = platform::createWindow(u"main", {10, 5, 675, 280});
    auto* label = qt_test::as<QLabel>(platform::createLabel(u"0", {60, 90, 100, 50}, window));
    auto* area = qt_test::as<QTextEdit>(platform::createTextArea({22, 22, 550, 231}, window));

    platform::applyFont(platform::qt::handle(label), platform::loadFont(u"MS Sans Serif", 24, true, false, false));
    platform::applyFont(platform::qt::handle(area), platform::loadFont(u"MS Sans Serif", 12, true, false, false));

    EXPECT_EQ(label->font().pixelSize(), row->pixelsFor24Points);
    EXPECT_EQ(area->font().pixelSize(), row->pixelsFor12Points);
    // Only fonts scale: the gadgets keep their pixel sizes.
    EXPECT_EQ(label->size(), QSize(100, 50));
    platform::destroyWindow(window);
}

TEST(Fonts, DescriptionIsKeptAsRequested) {
    const platform::Gadget window = platform::createWindow(u"main", {10, 5, 675, 280});
    auto* label = qt_test::as<QLabel>(platform::createLabel(u"0", {60, 90, 100, 50}, window));

    struct Case {
        bool bold, italic, underline;
        int weight;
    };
    // The second case flips all three flags of the first on the same label, so a flag left over
    // from the earlier font would show. 700 and 400 are Qt's bold and normal weights.
    for (const Case c : {Case{true, false, false, 700}, Case{false, true, true, 400}}) {
        platform::applyFont(platform::qt::handle(label),
                            platform::loadFont(u"MS Sans Serif", 24, c.bold, c.italic, c.underline));
        const QFont font = label->font();
        EXPECT_EQ(font.family(), QStringLiteral("MS Sans Serif"));
        EXPECT_EQ(font.weight(), c.weight);
        EXPECT_EQ(font.italic(), c.italic);
        EXPECT_EQ(font.underline(), c.underline);
        EXPECT_TRUE(font.styleStrategy() & QFont::PreferAntialias);
        // The face the system substitutes keeps the weight asked for.
        EXPECT_EQ(QFontInfo(font).bold(), c.bold);
    }
    platform::destroyWindow(window);
}

TEST(Fonts, EachLoadIsAFontOfItsOwnAndAnUnknownFontChangesNothing) {
    const platform::Font first = platform::loadFont(u"MS Sans Serif", 24, true, false, false);
    const platform::Font second = platform::loadFont(u"MS Sans Serif", 24, true, false, false);
    EXPECT_NE(first.id, second.id);

    const platform::Gadget window = platform::createWindow(u"main", {10, 5, 675, 280});
    auto* label = qt_test::as<QLabel>(platform::createLabel(u"0", {60, 90, 100, 50}, window));
    // A copy is needed: font() returns a reference to the label's own font, which would compare
    // equal to itself after a change.
    const QFont before = label->font();
    platform::applyFont(platform::qt::handle(label), platform::Font{});
    EXPECT_EQ(label->font(), before);
    platform::destroyWindow(window);
}

}  // namespace
