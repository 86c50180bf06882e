#include "web_handler.h"

#include <fstream>
#include <iterator>
#include <thread>

#include "program.h"

namespace e2e {
namespace {

// Wine's shell follows HKCR\<scheme>\shell\open\command for web addresses;
// values under HKCU\Software\Classes are not consulted there.
constexpr const wchar_t* kCommandKeys[] = {L"https\\shell\\open\\command", L"http\\shell\\open\\command"};

std::optional<std::wstring> readDefault(const std::wstring& key) {
    wchar_t value[1024] = {};
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(value);
}

void writeDefault(const std::wstring& key, const std::wstring& command) {
    HKEY handle = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle, nullptr) !=
        ERROR_SUCCESS)
        return;
    RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                   static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
}

std::wstring thisProgram() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

}  // namespace

StandInWebHandler::StandInWebHandler() : recordFile_(scratchDirectory() + L"\\address.txt") {
    const std::wstring command =
        L"\"" + thisProgram() + L"\" --record-address \"" + recordFile_ + L"\" \"%1\"";
    for (const wchar_t* key : kCommandKeys) {
        saved_.push_back({key, readDefault(key)});
        writeDefault(key, command);
    }
}

StandInWebHandler::~StandInWebHandler() {
    for (const Saved& entry : saved_) {
        if (entry.command)
            writeDefault(entry.key, *entry.command);
        else
            RegDeleteKeyW(HKEY_CLASSES_ROOT, entry.key.c_str());
    }
}

std::optional<std::string> StandInWebHandler::recordedAddress(std::chrono::milliseconds timeout) const {
    const auto deadline = Clock::now() + timeout;
    do {
        std::ifstream in(recordFile_.c_str(), std::ios::binary);
        if (in) return std::string(std::istreambuf_iterator<char>(in), {});
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (Clock::now() < deadline);
    return std::nullopt;
}

}  // namespace e2e
