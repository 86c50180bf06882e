// Alone in its file so that a build can link the core with another address.
#include "app/info/info_windows.h"

// From the build directory, written when the build is configured.
#include "estrazia_donation_url.h"

namespace app::info {

std::string_view donationAddress() { return ESTRAZIA_DONATION_URL; }

}  // namespace app::info
