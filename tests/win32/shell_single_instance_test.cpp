// One QJX at a time, as a later start meets the running one: the mutex that tells who came first, finding
// the running main window, the message that asks it to come to the front or to forget, and who may send it.
#include <windows.h>
#undef Yield
#include <commctrl.h>
#include <gtest/gtest.h>

#include "win32_pump.h"

#include <string>
#include <thread>
#include <vector>

#include "shell/win32/main_window.h"
#include "shell/win32/settings_store.h"
#include "shell/win32/single_instance.h"

namespace qjx::win32 {
namespace {

using qjx::test::WaitFor;

constexpr wchar_t kLaterStartVariable[] = L"QJX_TEST_LATER_START";

TEST(InstanceLock, OnlyTheFirstHolderOfTheNameRunsUntilItEnds) {
    const std::wstring name = L"Local\\QJX.test." + std::to_wstring(GetCurrentProcessId()) + L"." +
                              std::to_wstring(GetTickCount64());
    // Each start is another process: here, another thread (a thread that owns the lock may take it again).
    auto elsewhere = [&](auto&& what) { std::thread([&] { what(); }).join(); };
    {
        const InstanceLock first(name.c_str());
        EXPECT_TRUE(first.First());
        elsewhere([&] {
            InstanceLock second(name.c_str());
            EXPECT_FALSE(second.First());
            EXPECT_FALSE(second.TryTake(50)) << "the first still runs";
        });
    }
    elsewhere([&] {
        const InstanceLock afterTheFirstEnded(name.c_str());
        EXPECT_TRUE(afterTheFirstEnded.First());
    });
}

TEST(InstanceLock, ALaterStartTakesOverOnceTheFirstHasEnded) {
    const std::wstring name = L"Local\\QJX.test.takeover." + std::to_wstring(GetCurrentProcessId());
    HANDLE ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    UniqueHandle endedOwner(ended);
    HANDLE taken = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    UniqueHandle takenOwner(taken);
    std::thread first([&] {
        const InstanceLock lock(name.c_str());
        EXPECT_TRUE(lock.First());
        SetEvent(taken);
        WaitForSingleObject(ended, 60000);
    });  // the thread ends holding the lock, as a QJX process ends: the lock is abandoned
    EXPECT_EQ(WaitForSingleObject(taken, 60000), WAIT_OBJECT_0) << "the first start took the lock";
    InstanceLock later(name.c_str());
    EXPECT_FALSE(later.First());
    SetEvent(ended);
    first.join();
    EXPECT_TRUE(later.TryTake(2000));
    EXPECT_TRUE(later.First());
}

struct Request {
    WPARAM what;
    bool fromAnotherStart;
};

class RunningQjx : public ::testing::Test {
protected:
    void SetUp() override {
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
        InitCommonControlsEx(&icc);
        MainWindow::Events events;
        events.anotherStart = [this](WPARAM what, LPARAM sender) {
            const bool accepted = FromAnotherStart(sender);
            requests_.push_back({what, accepted});
            if (accepted && what == WPARAM(InstanceRequest::ComeToFront)) window_.BringToFront();
            return accepted;
        };
        ASSERT_TRUE(window_.Create(GetModuleHandleW(nullptr), MainWindowArt{}, std::move(events)));
    }

    // Runs this test program again as a later start that asks the running one for `request`; pumps this
    // one's messages meanwhile. Returns the later start's exit code.
    DWORD LaterStart(InstanceRequest request) {
        wchar_t exe[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, exe, MAX_PATH);
        std::wstring command = L"\"" + std::wstring(exe) + L"\" --gtest_filter=LaterStart.AsksTheRunningOne";
        SetEnvironmentVariableW(kLaterStartVariable, std::to_wstring(int(request)).c_str());
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        const BOOL started = CreateProcessW(exe, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
        SetEnvironmentVariableW(kLaterStartVariable, nullptr);
        if (!started) return DWORD(-1);
        UniqueHandle process(pi.hProcess), thread(pi.hThread);
        WaitFor([&] { return WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0; }, 60000);
        DWORD code = DWORD(-1);
        GetExitCodeProcess(process.get(), &code);
        return code;
    }

    SettingsStore store_{L"Software\\QJX-tests\\single-instance-unused"};
    MainWindow window_{store_};
    std::vector<Request> requests_;
};

TEST_F(RunningQjx, ALaterStartBringsTheHiddenWindowBackToTheFront) {
    ShowWindow(window_.Handle(), SW_HIDE);
    ASSERT_FALSE(IsWindowVisible(window_.Handle()));

    EXPECT_EQ(LaterStart(InstanceRequest::ComeToFront), 0u);

    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_EQ(requests_[0].what, WPARAM(InstanceRequest::ComeToFront));
    EXPECT_TRUE(requests_[0].fromAnotherStart);
    EXPECT_TRUE(IsWindowVisible(window_.Handle()));
}

TEST_F(RunningQjx, ALaterStartAsksItToForgetAndHearsItDid) {
    EXPECT_EQ(LaterStart(InstanceRequest::ForgetLearned), 0u);
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_EQ(requests_[0].what, WPARAM(InstanceRequest::ForgetLearned));
    EXPECT_TRUE(requests_[0].fromAnotherStart);
}

TEST_F(RunningQjx, TheRequestIsRefusedUnlessAnotherProcessSentIt) {
    const HWND w = window_.Handle();
    const UINT message = InstanceMessage();
    ASSERT_NE(message, 0u);
    ShowWindow(w, SW_HIDE);
    const LPARAM self = LPARAM(GetCurrentProcessId());

    // Sent on the window's own thread: not from another start.
    EXPECT_EQ(SendMessageW(w, message, WPARAM(InstanceRequest::ComeToFront), self), 0);
    // Posted: the sender is not waiting, nothing of it can be checked.
    PostMessageW(w, message, WPARAM(InstanceRequest::ComeToFront), LPARAM(1));
    ASSERT_TRUE(WaitFor([&] { return requests_.size() == 2; }));
    // Sent from another thread, naming this process or a process that does not exist.
    for (const LPARAM sender : {self, LPARAM(0), LPARAM(0x7FFFFFF0)}) {
        LRESULT answer = -1;
        std::thread other([&] {
            answer = SendMessageW(w, message, WPARAM(InstanceRequest::ComeToFront), sender);
        });
        WaitFor([&] { return answer != -1; });
        other.join();
        EXPECT_EQ(answer, 0) << "sender " << sender;
    }
    ASSERT_EQ(requests_.size(), 5u);
    for (const Request& r : requests_) EXPECT_FALSE(r.fromAnotherStart);
    EXPECT_FALSE(IsWindowVisible(w)) << "a refused request left the window alone";
}

TEST_F(RunningQjx, AStartFindsNoRunningQjxInItsOwnProcess) {
    EXPECT_EQ(FindRunningMain(0), nullptr);
}

TEST_F(RunningQjx, BringingToTheFrontRestoresAMinimisedWindow) {
    ShowWindow(window_.Handle(), SW_SHOWMINNOACTIVE);
    ASSERT_TRUE(IsIconic(window_.Handle()));
    window_.BringToFront();
    EXPECT_FALSE(IsIconic(window_.Handle()));
    EXPECT_TRUE(IsWindowVisible(window_.Handle()));
}

// The later start itself: run by the tests above as a second process, skipped when run on its own.
TEST(LaterStart, AsksTheRunningOne) {
    wchar_t request[8] = {};
    if (!GetEnvironmentVariableW(kLaterStartVariable, request, 8))
        GTEST_SKIP() << "the later start of the RunningQjx tests";
    const HWND running = FindRunningMain(10000);
    ASSERT_NE(running, nullptr);
    EXPECT_TRUE(AskRunning(running, static_cast<InstanceRequest>(_wtoi(request))));
}

}  // namespace
}  // namespace qjx::win32
