// What a screen reader hears without the focus moving. Qt 6.4 has no
// announcement event, so each window that speaks carries an invisible status
// line (no size, no focus, nothing painted) holding a notification; showing
// the notification again with a new name is what AT-SPI screen readers speak,
// and inside a status line Orca says the text alone, without a role name.
#pragma once

#include <QString>
#include <string_view>

class QLabel;
class QWidget;

namespace platform::qt {

// Reports a label's new text to the shared sentence rule; the label's window
// speaks the sentence when the event loop next waits.
void labelSet(QLabel* label, std::u16string_view text);

// Speaks the sentence of the labels set since the last wait, if any; the
// wait calls this as it begins.
void announcePending();

// Says `text` once, from `window`.
void announce(QWidget* window, const QString& text);

}  // namespace platform::qt
