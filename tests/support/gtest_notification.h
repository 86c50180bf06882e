// GoogleTest's Notification, which it builds on std::mutex and
// std::condition_variable: the Win32 threads flavour of MinGW-w64's libstdc++
// has neither, so a Win32 event stands in. Only GoogleTest's own thread helpers
// use it. Included ahead of every source that sees GoogleTest's headers.
#pragma once

namespace testing {
namespace internal {

class Notification {
public:
    Notification();
    ~Notification();
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    // Lets every thread waiting on it go on, now and later.
    void Notify();
    void WaitForNotification();

private:
    void* event_;  // a manual-reset event: once set, it stays set
};

}  // namespace internal
}  // namespace testing
