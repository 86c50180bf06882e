#include "platform/announcement.h"

#include <utility>
#include <vector>

namespace platform::announcement {
namespace {

struct SetLabel {
    Gadget label;
    std::u16string text;
};

std::vector<SetLabel> pending;  // in the order first set since the last wait

}  // namespace

void labelSet(Gadget label, std::u16string_view text) {
    for (SetLabel& set : pending) {
        if (set.label == label) {
            set.text = std::u16string(text);
            return;
        }
    }
    pending.push_back({label, std::u16string(text)});
}

std::optional<std::u16string> takeSentence() {
    if (pending.empty()) return std::nullopt;
    std::u16string sentence = u"Numeri estratti: ";
    for (std::size_t i = 0; i < pending.size(); ++i) {
        if (i > 0) sentence += u", ";
        sentence += pending[i].text;
    }
    pending.clear();
    return sentence;
}

}  // namespace platform::announcement
