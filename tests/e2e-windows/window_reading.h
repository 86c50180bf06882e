// What a person sees of a window, read from outside its process.
#pragma once

#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

namespace e2e {

struct Box {
    long x, y, width, height;
    friend bool operator==(const Box& a, const Box& b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }
    friend std::ostream& operator<<(std::ostream& out, const Box& b) {
        return out << b.x << "," << b.y << " " << b.width << "x" << b.height;
    }
};

// A place in 96-DPI units as pixels at this DPI.
Box scaledBox(const Box& units, int dpi);

// Reads the text without waiting for the program, even while it sleeps in a draw.
std::wstring textOf(HWND hwnd);
std::wstring classOf(HWND hwnd);
LONG styleOf(HWND hwnd);
LONG exStyleOf(HWND hwnd);

// Outer frame in screen coordinates.
Box frameOf(HWND hwnd);
// Position and size relative to the parent's client area.
Box boxInParent(HWND child);

// The process's visible top-level window with exactly this title, or null.
HWND visibleTopLevel(DWORD processId, const std::wstring& title);

// Direct children in creation order.
std::vector<HWND> childrenOf(HWND parent);

// The list entries of a drop-down, asked of the program itself.
std::vector<std::wstring> entriesOf(HWND dropDown);
// The text a control shows, asked of the program itself (a list shows its selection).
std::wstring shownText(HWND control);
// Paragraphs of a rich-text area, asked of the program itself.
std::vector<std::wstring> linesOf(HWND textArea);

// What Windows sends a window dragged onto a screen of another scale: the new
// DPI and the rectangle it suggests. The rectangle is written into the
// program's own memory, since Wine hands the message's pointer over as it is.
// Answers whether the program took the message.
bool sendDpiChanged(HANDLE process, HWND window, int dpi, const Box& suggested);
// The whole of what per-monitor v2 (Windows 10 1703 and later) sends then:
// WM_DPICHANGED_BEFOREPARENT to every window of the window's child tree, from
// the bottom up; WM_DPICHANGED to the window; WM_DPICHANGED_AFTERPARENT to the
// child tree, from the top down. Answers whether the program took them all.
bool sendDpiChangeAsWindowsDoes(HANDLE process, HWND window, int dpi, const Box& suggested);

void press(HWND button);
// What a person's choice in the list does: select, then notify the parent.
void choose(HWND dropDown, int index);
void requestClose(HWND window);     // the close box, as WM_CLOSE
void chooseCloseFromSystemMenu(HWND window);

}  // namespace e2e
