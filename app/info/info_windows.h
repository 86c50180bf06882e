// The two small information windows opened by HELP and DONAZIONI. Each runs
// its own loop on the shared queue until it is dismissed, then is destroyed.
#pragma once

#include <string_view>

namespace app::info {

// The maker's donation page, fixed when the build is configured
// (ESTRAZIA_DONATION_URL, checked by cmake/donation_url.cmake).
std::string_view donationAddress();

void helpWindowCommand();
void donationWindowCommand();
void donateCommand();

}  // namespace app::info
