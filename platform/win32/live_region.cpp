#include "platform/win32/live_region.h"

#include <windows.h>
#include <oleacc.h>

#include "platform/win32/handles.h"
#include "platform/win32/top_level.h"

namespace platform::win32 {
namespace {

// Windows 8 and later; the toolchain's headers name it only for those targets.
#ifndef EVENT_OBJECT_LIVEREGIONCHANGED
constexpr DWORD EVENT_OBJECT_LIVEREGIONCHANGED = 0x8019;
#endif

// UI Automation's LiveSetting property, which the toolchain's headers lack.
constexpr GUID LiveSetting_Property_GUID = {0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};
constexpr LONG kPolite = 1;  // LiveSetting's Polite: spoken after what is being said

// CLSID_AccPropServices and IID_IAccPropServices, written out so that the
// program links no GUID library.
constexpr GUID kAccPropServicesClass = {0xb5f8350b, 0x0548, 0x48b1, {0xa6, 0xee, 0x88, 0xbd, 0x00, 0xb4, 0xa5, 0xe7}};
constexpr GUID kAccPropServicesInterface = {0x6e26e776, 0x04f0, 0x495d, {0x80, 0xe4, 0x33, 0x30, 0x35, 0x2e, 0x31, 0x69}};

HWND region = nullptr;

// Screen readers that read live regions (Windows 8 and later) learn from this
// mark that the region's changes are to be spoken. Where it cannot be set
// (Windows 7, Wine), the region still holds the sentence for anyone who looks.
void markPolite(HWND control) {
    IAccPropServices* services = nullptr;
    if (FAILED(CoCreateInstance(kAccPropServicesClass, nullptr, CLSCTX_INPROC_SERVER, kAccPropServicesInterface,
                                reinterpret_cast<void**>(&services))))
        return;
    VARIANT polite{};
    polite.vt = VT_I4;
    polite.lVal = kPolite;
    services->SetHwndProp(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, LiveSetting_Property_GUID, polite);
    services->Release();
}

// Visible and one pixel in size, since a hidden control leaves the
// accessibility tree; it sits in the main window's empty top-left corner and
// the window procedure paints it, text and all, in the background's colour.
HWND createRegion(HWND host) {
    HWND control = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 0, 1, 1, host,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(kLiveRegionControl)),
                                   GetModuleHandleW(nullptr), nullptr);
    if (control != nullptr) markPolite(control);
    return control;
}

}  // namespace

void speak(std::u16string_view sentence) {
    const HWND host = mainWindow();
    if (host == nullptr) return;
    if (region == nullptr || !IsWindow(region)) region = createRegion(host);
    if (region == nullptr) return;
    SetWindowTextW(region, wide(sentence).c_str());
    NotifyWinEvent(EVENT_OBJECT_LIVEREGIONCHANGED, region, OBJID_CLIENT, CHILDID_SELF);
}

}  // namespace platform::win32
