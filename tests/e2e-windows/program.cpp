#include "program.h"

#include <psapi.h>
#include <winternl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

#include "window_reading.h"

namespace e2e {

// Whole seconds and the rest apart: no product outgrows 64 bits below a 9 GHz counter.
Clock::time_point Clock::now() {
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    const std::int64_t seconds = counter.QuadPart / frequency.QuadPart;
    const std::int64_t rest = counter.QuadPart % frequency.QuadPart;
    return time_point(duration(seconds * 1000000000 + rest * 1000000000 / frequency.QuadPart));
}

Program::Program(const std::wstring& workDir) : Program(ESTRAZIA_EXE, workDir) {}

Program::Program(const std::wstring& exe, const std::wstring& workDir) {
    std::wstring commandLine = L"\"" + exe + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, workDir.c_str(),
                        &startup, &info_))
        std::fprintf(stderr, "could not start the program: error %lu\n", GetLastError());
}

Program::~Program() {
    if (info_.hProcess == nullptr) return;
    if (running()) {
        TerminateProcess(info_.hProcess, 1);
        WaitForSingleObject(info_.hProcess, 5000);
    }
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
}

bool Program::running() const {
    return info_.hProcess != nullptr && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT;
}

HWND Program::waitForWindow(const std::wstring& title, std::chrono::milliseconds timeout) const {
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline && running()) {
        if (const HWND found = visibleTopLevel(info_.dwProcessId, title)) {
            // Answered only once the program waits for input again: its gadgets are built.
            DWORD_PTR ignored = 0;
            SendMessageTimeoutW(found, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored);
            return found;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    DWORD status = STILL_ACTIVE;
    if (info_.hProcess != nullptr) GetExitCodeProcess(info_.hProcess, &status);
    std::fprintf(stderr, "no window \"%ls\": the program %s (status 0x%lx)\n", title.c_str(),
                 status == STILL_ACTIVE ? "still runs" : "has ended", status);
    return nullptr;
}

HWND Program::mainWindow() const { return waitForWindow(kMainTitle); }

// 64-bit layout: PEB.ProcessParameters, then its CurrentDirectory.DosPath.
std::wstring Program::currentDirectory() const {
    constexpr std::size_t kProcessParametersInPeb = 0x20;
    constexpr std::size_t kCurrentDirectoryInParameters = 0x38;
    PROCESS_BASIC_INFORMATION basic{};
    if (NtQueryInformationProcess(info_.hProcess, ProcessBasicInformation, &basic, sizeof basic, nullptr) != 0)
        return {};
    auto readRemote = [&](const void* address, void* into, std::size_t size) {
        return ReadProcessMemory(info_.hProcess, address, into, size, nullptr) != 0;
    };
    char* parameters = nullptr;
    UNICODE_STRING path{};
    if (!readRemote(reinterpret_cast<char*>(basic.PebBaseAddress) + kProcessParametersInPeb, &parameters,
                    sizeof parameters) ||
        !readRemote(parameters + kCurrentDirectoryInParameters, &path, sizeof path))
        return {};
    std::wstring text(path.Length / sizeof(wchar_t), L'\0');
    if (!readRemote(path.Buffer, text.data(), path.Length)) return {};
    return text;
}

std::vector<std::wstring> Program::loadedModules() const {
    std::vector<HMODULE> modules(256);
    DWORD needed = 0;
    if (!EnumProcessModules(info_.hProcess, modules.data(), static_cast<DWORD>(modules.size() * sizeof(HMODULE)),
                            &needed))
        return {};
    modules.resize(std::min<std::size_t>(modules.size(), needed / sizeof(HMODULE)));
    std::vector<std::wstring> paths;
    for (HMODULE module : modules) {
        wchar_t path[MAX_PATH] = {};
        if (GetModuleFileNameExW(info_.hProcess, module, path, MAX_PATH)) paths.emplace_back(path);
    }
    return paths;
}

std::optional<DWORD> Program::waitForExit(std::chrono::milliseconds timeout) const {
    if (WaitForSingleObject(info_.hProcess, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) return std::nullopt;
    DWORD status = 0;
    GetExitCodeProcess(info_.hProcess, &status);
    return status;
}

std::wstring programDirectory() {
    wchar_t full[MAX_PATH] = {};
    wchar_t* name = nullptr;
    GetFullPathNameW(ESTRAZIA_EXE, MAX_PATH, full, &name);
    if (name != nullptr) *name = L'\0';
    return full;
}

std::wstring scratchDirectory() {
    wchar_t base[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, base);
    for (unsigned n = GetTickCount();; ++n) {
        std::wstring path = std::wstring(base) + L"estrazia-e2e-" + std::to_wstring(n);
        if (CreateDirectoryW(path.c_str(), nullptr)) return path;
    }
}

}  // namespace e2e
