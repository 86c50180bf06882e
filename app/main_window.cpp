#include "app/main_window.h"

#include <string_view>

#include "platform/system.h"

namespace app {
namespace {

constexpr std::u16string_view kTitle = u" Vendral - Estrazia V1.0 - Aggiornamento Novembre 2008";
constexpr std::u16string_view kCycleEntries[] = {u"5 Cicli", u"10 Cicli", u"15 Cicli", u"20 Cicli",
                                                 u"25 Cicli"};

// Each label loads its font, all from the same description.
platform::Gadget createBigLabel(std::u16string_view text, platform::Rect rect, platform::Gadget parent) {
    const platform::Gadget label = platform::createLabel(text, rect, parent);
    platform::applyFont(label, platform::loadFont(u"MS Sans Serif", 24, true, false, false));
    return label;
}

platform::Gadget createCycleSelector(platform::Gadget parent) {
    const platform::Gadget selector = platform::createDropDown({70, 180, 100, 23}, parent);
    bool isDefault = true;  // the first entry, 5 cycles, starts selected
    for (std::u16string_view entry : kCycleEntries) {
        platform::addListEntry(selector, entry, isDefault);
        isDefault = false;
    }
    return selector;
}

}  // namespace

MainWindow buildMainWindow() {
    MainWindow main;
    main.window = platform::createWindow(kTitle, {10, 5, 675, 280});
    platform::setActiveWindowIcon("xico.ico");
    main.banner = createBigLabel(u"E S T R A Z I A", {60, 30, 540, 36}, main.window);
    for (int column = 0; column < draw::kColumns; ++column)
        main.numbers.labels[column] = createBigLabel(u"0", {60 + 110 * column, 90, 100, 50}, main.window);
    main.cycleSelector = createCycleSelector(main.window);
    main.startButton = platform::createButton(u"START", {210, 180, 75, 23}, main.window);
    main.helpButton = platform::createButton(u"HELP", {310, 180, 75, 23}, main.window);
    main.donationButton = platform::createButton(u"DONAZIONI", {410, 180, 75, 23}, main.window);
    main.endButton = platform::createButton(u"END", {510, 180, 75, 23}, main.window);
    return main;
}

}  // namespace app
