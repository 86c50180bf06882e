// The two small information windows opened by HELP and DONAZIONI. Each runs
// its own loop on the shared queue until it is dismissed, then is destroyed.
#pragma once

#include <string_view>

namespace app::info {

// Placeholder until the maker's page is known: a reserved example domain, so
// that no stranger's site is ever opened.
constexpr std::string_view kDonationAddress = "https://www.example.org/estrazia/dona";

void helpWindowCommand();
void donationWindowCommand();
void donateCommand();

}  // namespace app::info
