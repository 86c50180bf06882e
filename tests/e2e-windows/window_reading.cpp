#include "window_reading.h"

namespace e2e {
namespace {

constexpr UINT kAnswerTimeoutMs = 5000;

LRESULT ask(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    SendMessageTimeoutW(hwnd, message, wParam, lParam, SMTO_ABORTIFHUNG, kAnswerTimeoutMs, &result);
    return static_cast<LRESULT>(result);
}

struct TopLevelSearch {
    DWORD processId;
    const std::wstring* title;
    HWND found = nullptr;
};

BOOL CALLBACK matchTopLevel(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<TopLevelSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    if (owner != search->processId || !IsWindowVisible(hwnd)) return TRUE;
    wchar_t text[256] = {};
    InternalGetWindowText(hwnd, text, 256);
    if (*search->title != text) return TRUE;
    search->found = hwnd;
    return FALSE;
}

BOOL CALLBACK collectDescendant(HWND hwnd, LPARAM param) {
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
    return TRUE;
}

BOOL CALLBACK collectChild(HWND hwnd, LPARAM param) {
    auto* children = reinterpret_cast<std::pair<HWND, std::vector<HWND>>*>(param);
    if (GetParent(hwnd) == children->first) children->second.push_back(hwnd);
    return TRUE;
}

}  // namespace

Box scaledBox(const Box& units, int dpi) {
    return {MulDiv(units.x, dpi, 96), MulDiv(units.y, dpi, 96), MulDiv(units.width, dpi, 96),
            MulDiv(units.height, dpi, 96)};
}

std::wstring textOf(HWND hwnd) {
    wchar_t text[512] = {};
    InternalGetWindowText(hwnd, text, 512);
    return text;
}

std::wstring classOf(HWND hwnd) {
    wchar_t name[128] = {};
    GetClassNameW(hwnd, name, 128);
    return name;
}

LONG styleOf(HWND hwnd) { return GetWindowLongW(hwnd, GWL_STYLE); }
LONG exStyleOf(HWND hwnd) { return GetWindowLongW(hwnd, GWL_EXSTYLE); }

Box frameOf(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

Box boxInParent(HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

HWND visibleTopLevel(DWORD processId, const std::wstring& title) {
    TopLevelSearch search{processId, &title};
    EnumWindows(matchTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<HWND> childrenOf(HWND parent) {
    std::pair<HWND, std::vector<HWND>> children{parent, {}};
    EnumChildWindows(parent, collectChild, reinterpret_cast<LPARAM>(&children));
    return children.second;
}

std::vector<std::wstring> entriesOf(HWND dropDown) {
    std::vector<std::wstring> entries;
    const LRESULT count = ask(dropDown, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        ask(dropDown, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        entries.emplace_back(text);
    }
    return entries;
}

std::wstring shownText(HWND control) {
    wchar_t text[4096] = {};
    ask(control, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(text));
    return text;
}

std::vector<std::wstring> linesOf(HWND textArea) {
    const std::wstring all = shownText(textArea);
    const wchar_t* text = all.c_str();
    std::vector<std::wstring> lines{L""};
    for (const wchar_t* c = text; *c; ++c) {
        if (*c == L'\n' && c > text && c[-1] == L'\r') continue;  // CR LF is one break
        if (*c == L'\r' || *c == L'\n')
            lines.emplace_back();
        else
            lines.back() += *c;
    }
    return lines;
}

bool sendDpiChanged(HANDLE process, HWND window, int dpi, const Box& suggested) {
    const RECT rect{suggested.x, suggested.y, suggested.x + suggested.width, suggested.y + suggested.height};
    void* remote = VirtualAllocEx(process, nullptr, sizeof rect, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (remote == nullptr) return false;
    bool sent = false;
    if (WriteProcessMemory(process, remote, &rect, sizeof rect, nullptr)) {
        DWORD_PTR result = 0;
        sent = SendMessageTimeoutW(window, 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(dpi, dpi),
                                   reinterpret_cast<LPARAM>(remote), SMTO_NORMAL, kAnswerTimeoutMs, &result) != 0;
    }
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    return sent;
}

bool sendDpiChangeAsWindowsDoes(HANDLE process, HWND window, int dpi, const Box& suggested) {
    constexpr UINT kBeforeParent = 0x02E2, kAfterParent = 0x02E3;  // WM_DPICHANGED_BEFOREPARENT, _AFTERPARENT
    // EnumChildWindows walks the tree from the top down, each parent before its children.
    std::vector<HWND> tree;
    EnumChildWindows(window, collectDescendant, reinterpret_cast<LPARAM>(&tree));
    DWORD_PTR result = 0;
    bool taken = true;
    for (auto child = tree.rbegin(); child != tree.rend(); ++child)
        taken &= SendMessageTimeoutW(*child, kBeforeParent, 0, 0, SMTO_NORMAL, kAnswerTimeoutMs, &result) != 0;
    taken &= sendDpiChanged(process, window, dpi, suggested);
    for (HWND child : tree)
        taken &= SendMessageTimeoutW(child, kAfterParent, 0, 0, SMTO_NORMAL, kAnswerTimeoutMs, &result) != 0;
    return taken;
}

void press(HWND button) { PostMessageW(button, BM_CLICK, 0, 0); }

void choose(HWND dropDown, int index) {
    ask(dropDown, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    PostMessageW(GetParent(dropDown), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(dropDown), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(dropDown));
}

void requestClose(HWND window) { PostMessageW(window, WM_CLOSE, 0, 0); }

void chooseCloseFromSystemMenu(HWND window) { PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0); }

}  // namespace e2e
