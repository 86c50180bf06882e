#include "platform/qt/handles.h"

#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>
#include <deque>

namespace platform {
namespace {

// Loaded fonts live as long as the process; a Font is its place here plus one.
std::deque<QFont> loaded;

int verticalDotsPerInch() {
    return static_cast<int>(std::lround(QGuiApplication::primaryScreen()->logicalDotsPerInchY()));
}

}  // namespace

Font loadFont(std::u16string_view face, int points, bool bold, bool italic, bool underline) {
    QFont font(qt::qtText(face));
    // Character height in pixels, the division cut toward zero.
    const int pixels = points * verticalDotsPerInch() / 72;
    if (pixels > 0) font.setPixelSize(pixels);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStyleStrategy(QFont::PreferAntialias);
    loaded.push_back(font);
    return Font{loaded.size()};
}

void applyFont(Gadget gadget, Font font) {
    if (font.id == 0 || font.id > loaded.size()) return;
    qt::widget(gadget)->setFont(loaded[font.id - 1]);
}

}  // namespace platform
