#include "app/info/info_windows.h"

#include <initializer_list>
#include <string>

#include "platform/gui.h"
#include "platform/system.h"
#include "platform/trace.h"

namespace app::info {
namespace {

using Lines = std::initializer_list<std::u16string_view>;

constexpr Lines kHelpLines = {
    u" Estrazione di numeri effettuata con algoritmo propietario",
    u" che genera numeri casuali, basandosi sul Teorema di Cochran.",
    u" Le tabelle statistiche sono elaborate sulle estrazioni avvenute",
    u" sulla sola ruota di Roma del Lotto Italiano",
    u" Buona Fortuna.",
};

constexpr Lines kDonationLines = {
    u" Se ritieni utile questo software o fai una vincita grazie ad esso,",
    u" puoi fare una donazione cliccando sul pulsante sottostante.",
    u" Grazie.",
};

// Both windows share title, frame and font; only the text area's height and
// the lines differ.
platform::Gadget openInfoWindow(int textAreaHeight, Lines lines) {
    platform::trace(u"Button Button3 was pressed");
    const platform::Gadget window = platform::createWindow(u"Help", {100, 100, 600, 310});
    const platform::Gadget area = platform::createTextArea({22, 22, 550, textAreaHeight}, window);
    platform::applyFont(area, platform::loadFont(u"MS Sans Serif", 12, true, false, false));
    for (std::u16string_view line : lines) platform::appendText(area, std::u16string(line) + u'\r');
    return window;
}

}  // namespace

void helpWindowCommand() {
    const platform::Gadget window = openInfoWindow(231, kHelpLines);
    // Any close request ends it, even the main window's; actions are ignored.
    while (platform::waitEvent().kind != platform::EventKind::CloseRequest) {
    }
    platform::destroyWindow(window);
}

void donationWindowCommand() {
    const platform::Gadget window = openInfoWindow(131, kDonationLines);
    const platform::Gadget dona = platform::createButton(u"Dona", {250, 200, 100, 46}, window);
    for (;;) {
        const platform::Event event = platform::waitEvent();
        if (event.kind == platform::EventKind::CloseRequest) break;
        if (event.kind == platform::EventKind::GadgetAction && event.source == dona) {
            donateCommand();
            break;
        }
    }
    platform::destroyWindow(window);
}

void donateCommand() {
    platform::trace(u"Button Button1 was pressed");
    platform::openWebAddress(donationAddress());
}

}  // namespace app::info
