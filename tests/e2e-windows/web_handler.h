// A stand-in for the system's web browser: while it exists, the handler for
// http and https addresses writes the address it is given to a file.
#pragma once

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

class StandInWebHandler {
public:
    StandInWebHandler();
    ~StandInWebHandler();  // puts the real handler back
    StandInWebHandler(const StandInWebHandler&) = delete;
    StandInWebHandler& operator=(const StandInWebHandler&) = delete;

    // The address handed over, once the handler has written it.
    std::optional<std::string> recordedAddress(std::chrono::milliseconds timeout) const;

private:
    struct Saved {
        std::wstring key;
        std::optional<std::wstring> command;
    };
    std::wstring recordFile_;
    std::vector<Saved> saved_;
};

}  // namespace e2e
