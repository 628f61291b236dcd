// One QJX at a time, as a later start meets the running one: the mutex that tells who came first, finding
// the running main window, the message that asks it to come to the front or to forget, and who may send it.
#include <windows.h>
#undef Yield
#include <commctrl.h>
#include <gtest/gtest.h>

#include "win32_pump.h"

#include <atomic>
#include <functional>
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
// A later start that takes its turn: "<lock name>|<answer wait ms>|<take-over wait ms>".
constexpr wchar_t kTakeTurnVariable[] = L"QJX_TEST_TAKE_TURN";
// How a later start that takes its turn ends: it runs as the only QJX, or it ends.
constexpr DWORD kRan = 7, kEnded = 8, kCannotTakeOver = 9;

std::wstring ThisProgram() {
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    return exe;
}

std::wstring TurnSetting(const std::wstring& lockName, DWORD answerMs, DWORD takeOverMs) {
    return lockName + L"|" + std::to_wstring(answerMs) + L"|" + std::to_wstring(takeOverMs);
}

// Starts `exe` running only the test `test`, with `variable` set to `value` for it.
// Why the last StartLater made no process, for a failure's message.
DWORD g_startError = 0;

UniqueHandle StartLater(const std::wstring& exe, const wchar_t* test, const wchar_t* variable, const std::wstring& value) {
    std::wstring command = L"\"" + exe + L"\" --gtest_filter=" + test;
    SetEnvironmentVariableW(variable, value.c_str());
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    const BOOL started =
        CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
    g_startError = started ? 0 : GetLastError();
    SetEnvironmentVariableW(variable, nullptr);
    if (!started) return {};
    CloseHandle(pi.hThread);
    return UniqueHandle(pi.hProcess);
}

DWORD ExitCode(const UniqueHandle& process) {
    DWORD code = DWORD(-1);
    GetExitCodeProcess(process.get(), &code);
    return code;
}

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

TEST(InstanceLock, ALockThatCannotBeOpenedIsMadeAnewOnceItsHolderHasEnded) {
    // As a QJX started as administrator holds it for a normal start: a mutex whose rights grant nobody
    // anything, held by a thread that lets go of it when told.
    const std::wstring name = L"Local\\QJX.test.denied." + std::to_wstring(GetCurrentProcessId());
    UniqueHandle made(CreateEventW(nullptr, TRUE, FALSE, nullptr)), go(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::atomic<bool> held{false};
    std::thread holder([&] {
        // Everyone is denied everything, which an empty list of rights would say as well; some systems take
        // only the spelled-out denial at its word.
        alignas(DWORD) BYTE list[256] = {};
        auto* acl = reinterpret_cast<ACL*>(list);
        SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
        PSID everyone = nullptr;
        AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone);
        InitializeAcl(acl, sizeof list, ACL_REVISION);
        if (everyone) AddAccessDeniedAce(acl, ACL_REVISION, GENERIC_ALL, everyone);
        SECURITY_DESCRIPTOR sd{};
        InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
        SetSecurityDescriptorDacl(&sd, TRUE, acl, FALSE);
        SECURITY_ATTRIBUTES sa{sizeof sa, &sd, FALSE};
        UniqueHandle mutex(CreateMutexW(&sa, TRUE, name.c_str()));
        held = bool(mutex);
        if (everyone) FreeSid(everyone);
        SetEvent(made.get());
        WaitForSingleObject(go.get(), 30000);
        Sleep(200);
        if (mutex) ReleaseMutex(mutex.get());
        // The last handle goes: the name is free again.
    });
    WaitForSingleObject(made.get(), 10000);
    auto letGo = [&] {
        SetEvent(go.get());
        holder.join();
    };
    ASSERT_TRUE(held) << (letGo(), "no mutex");
    SetLastError(0);
    UniqueHandle opened(OpenMutexW(SYNCHRONIZE, FALSE, name.c_str()));
    if (opened || GetLastError() != ERROR_ACCESS_DENIED) {
        opened.reset();
        letGo();
        GTEST_SKIP() << "this system lets anyone open a mutex whose rights grant nothing (Wine): "
                        "InstanceLock.WhileTheLockCannotBeOpenedALaterStartTriesToMakeItUntilTheHolderHasEnded plays it";
    }

    InstanceLock later(name.c_str());
    EXPECT_FALSE(later.First()) << "a lock that cannot be opened is held by a QJX all the same";
    EXPECT_FALSE(later.TryTake(300)) << "its holder still runs";
    SetEvent(go.get());
    const ULONGLONG start = GetTickCount64();
    EXPECT_TRUE(later.TryTake(5000)) << "made anew once the holder has ended";
    EXPECT_LT(GetTickCount64() - start, 4000u);
    holder.join();
    EXPECT_TRUE(later.First());
    // It is an ordinary lock now: another start cannot take it.
    std::thread([&] { EXPECT_FALSE(InstanceLock(name.c_str()).First()); }).join();
}

// The system's answers to a start that makes the lock, played: a QJX with higher rights holds it until
// gAdminRuns is cleared, and the system refuses the name with gRefusal meanwhile.
std::atomic<int> gMakes{0};
std::atomic<bool> gAdminRuns{false};
std::atomic<DWORD> gRefusal{ERROR_ACCESS_DENIED};
HANDLE MakeBesideAnAdmin(const wchar_t* name) {
    ++gMakes;
    if (gAdminRuns) {
        SetLastError(gRefusal);
        return nullptr;
    }
    return CreateMutexW(nullptr, FALSE, name);
}

TEST(InstanceLock, WhileTheLockCannotBeOpenedALaterStartTriesToMakeItUntilTheHolderHasEnded) {
    const std::wstring name = L"Local\\QJX.test.admin." + std::to_wstring(GetCurrentProcessId());
    gMakes = 0;
    gAdminRuns = true;
    gRefusal = ERROR_ACCESS_DENIED;
    InstanceLock later(name.c_str(), &MakeBesideAnAdmin);
    EXPECT_FALSE(later.First()) << "refused: a QJX with higher rights runs";
    EXPECT_FALSE(later.TryTake(350));
    EXPECT_GE(gMakes.load(), 3) << "it keeps trying while it waits";
    std::thread ends([] {
        Sleep(200);
        gAdminRuns = false;
    });
    const ULONGLONG start = GetTickCount64();
    EXPECT_TRUE(later.TryTake(5000)) << "the lock is made once the name is free";
    EXPECT_LT(GetTickCount64() - start, 4000u);
    ends.join();
    EXPECT_TRUE(later.First());
    std::thread([&] { EXPECT_FALSE(InstanceLock(name.c_str()).First()) << "and held as any other"; }).join();
}

TEST(InstanceLock, AnyOtherRefusalLetsQjxRunWithoutALock) {
    gAdminRuns = true;
    gRefusal = ERROR_NOT_ENOUGH_MEMORY;
    const InstanceLock lock(L"Local\\QJX.test.refused", &MakeBesideAnAdmin);
    gAdminRuns = false;
    EXPECT_TRUE(lock.First());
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
            if (what == WPARAM(InstanceRequest::EndForAnotherFile) && knowsNoEnd_) return false;
            if (accepted && what == WPARAM(InstanceRequest::EndForAnotherFile) && onEnd_) {
                // Ending, as QJX does: the answer first, then the lock goes with the process.
                ReplyMessage(TRUE);
                onEnd_();
            }
            return accepted;
        };
        ASSERT_TRUE(window_.Create(GetModuleHandleW(nullptr), MainWindowArt{}, std::move(events)));
    }

    // Runs this test program again as a later start that asks the running one for `request`; pumps this
    // one's messages meanwhile. Returns the later start's exit code.
    DWORD LaterStart(InstanceRequest request) {
        return Run(ThisProgram(), L"LaterStart.AsksTheRunningOne", kLaterStartVariable, std::to_wstring(int(request)));
    }

    // Runs `exe` (this test program, or a copy of it) as a later start of QJX that takes its turn against
    // this one, whose lock `lockName` is held elsewhere. Returns kRan or kEnded.
    DWORD TakingItsTurn(const std::wstring& exe, const std::wstring& lockName, DWORD answerMs, DWORD takeOverMs) {
        return Run(exe, L"LaterStart.TakesItsTurn", kTakeTurnVariable, TurnSetting(lockName, answerMs, takeOverMs));
    }

    DWORD Run(const std::wstring& exe, const wchar_t* test, const wchar_t* variable, const std::wstring& value) {
        UniqueHandle process = StartLater(exe, test, variable, value);
        if (!process) return DWORD(-1);
        WaitFor([&] { return WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0; }, 60000);
        return ExitCode(process);
    }

    SettingsStore store_{L"Software\\QJX-tests\\single-instance-unused"};
    MainWindow window_{store_};
    std::vector<Request> requests_;
    std::function<void()> onEnd_;  // what "this QJX ends" does in a test
    bool knowsNoEnd_ = false;      // answers the request to end as a QJX before it did: with a no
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

// The lock of the running QJX, held by a thread of its own until End(): then abandoned, as when a QJX ends.
class HeldLock {
public:
    explicit HeldLock(std::wstring name) : name_(std::move(name)), ended_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        HANDLE taken = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        UniqueHandle takenOwner(taken);
        holder_ = std::thread([this, taken] {
            const InstanceLock lock(name_.c_str());
            first_ = lock.First();
            SetEvent(taken);
            WaitForSingleObject(ended_.get(), 60000);
        });
        WaitForSingleObject(taken, 10000);
    }
    ~HeldLock() { End(); }
    bool First() const { return first_; }
    const std::wstring& Name() const { return name_; }
    void End() {
        SetEvent(ended_.get());
        if (holder_.joinable()) holder_.join();
    }

private:
    std::wstring name_;
    UniqueHandle ended_;
    std::atomic<bool> first_{false};
    std::thread holder_;
};

std::wstring TestLockName(const wchar_t* what) {
    return L"Local\\QJX.test." + std::wstring(what) + L"." + std::to_wstring(GetCurrentProcessId()) + L"." +
           std::to_wstring(GetTickCount64());
}

TEST_F(RunningQjx, ALaterStartFromTheSameFileBringsItToTheFrontAndEnds) {
    HeldLock lock(TestLockName(L"same"));
    ASSERT_TRUE(lock.First());
    ShowWindow(window_.Handle(), SW_HIDE);

    EXPECT_EQ(TakingItsTurn(ThisProgram(), lock.Name(), 5000, 5000), kEnded);

    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_EQ(requests_[0].what, WPARAM(InstanceRequest::ComeToFront));
    EXPECT_TRUE(IsWindowVisible(window_.Handle()));
}

// A newer download: the same program in another folder, removed at the end of the test.
class NewerDownload {
public:
    NewerDownload() {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        folder_ = std::wstring(temp) + L"qjx-newer-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(folder_.c_str(), nullptr);
        const std::wstring self = ThisProgram();
        path_ = folder_ + L"\\" + self.substr(self.find_last_of(L"\\/") + 1);
        copied_ = CopyFileW(self.c_str(), path_.c_str(), FALSE) != FALSE;
    }
    ~NewerDownload() {
        DeleteFileW(path_.c_str());
        RemoveDirectoryW(folder_.c_str());
    }
    bool Copied() const { return copied_; }
    const std::wstring& Path() const { return path_; }

private:
    std::wstring folder_, path_;
    bool copied_ = false;
};

TEST_F(RunningQjx, ALaterStartFromAnotherFileEndsTheRunningOneAndTakesOver) {
    NewerDownload newer;
    ASSERT_TRUE(newer.Copied());
    HeldLock lock(TestLockName(L"newer"));
    ASSERT_TRUE(lock.First());
    onEnd_ = [&] { lock.End(); };

    EXPECT_EQ(TakingItsTurn(newer.Path(), lock.Name(), 5000, 5000), kRan) << "the newer one runs in the older one's place";
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_EQ(requests_[0].what, WPARAM(InstanceRequest::EndForAnotherFile));
    EXPECT_TRUE(requests_[0].fromAnotherStart);
}

TEST_F(RunningQjx, ALaterStartThatARunningQjxWillNotMakeEndSaysSo) {
    // A QJX from before the request to end answers it, as every request it does not know, with a no.
    NewerDownload newer;
    ASSERT_TRUE(newer.Copied());
    HeldLock lock(TestLockName(L"older"));
    ASSERT_TRUE(lock.First());
    knowsNoEnd_ = true;

    EXPECT_EQ(TakingItsTurn(newer.Path(), lock.Name(), 5000, 60000), kCannotTakeOver)
        << "it ends at the answer, not after the wait for the lock, and tells the player";
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_EQ(requests_[0].what, WPARAM(InstanceRequest::EndForAnotherFile));
    EXPECT_TRUE(IsWindow(window_.Handle())) << "the running one runs on";
}

// QJX.exe is known by its version resource: a second download of it, "QJX (1).exe", is QJX too.
TEST(ProgramIdentity, QjxIsNamedByItsVersionResource) {
    const std::wstring self = ThisProgram();
    const std::wstring qjx = self.substr(0, self.find_last_of(L"\\/") + 1) + L"QJX.exe";
    if (GetFileAttributesW(qjx.c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "QJX.exe is not built beside the tests";
    const ProgramIdentity identity = ProgramIdentityOfFile(qjx);
    EXPECT_EQ(identity.fileName, L"QJX.exe");
    EXPECT_EQ(identity.productName, L"QJX");
    EXPECT_EQ(identity.originalName, L"QJX.exe");
    EXPECT_TRUE(SameProgram(ProgramIdentity{L"QJX (1).exe", identity.productName, identity.originalName}, identity));
    const ProgramIdentity tests = ProgramIdentityOfFile(self);
    EXPECT_TRUE(tests.productName.empty()) << "the test program carries no version resource";
    EXPECT_FALSE(SameProgram(tests, identity));
}

// The main window of a QJX that reads no messages any more (it is ending, or stuck), on a thread of its own
// that only notes when a request has come and leaves it unanswered.
class SilentQjx {
public:
    SilentQjx() {
        HANDLE made = made_.get();
        thread_ = std::thread([this, made] {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = DefWindowProcW;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = kMainWindowClass;
            RegisterClassExW(&wc);  // or already registered by a main window of another test
            UniqueWindow window(CreateWindowExW(0, kMainWindowClass, L"QJX", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                                GetModuleHandleW(nullptr), nullptr));
            SetEvent(made);
            HANDLE ended = ended_.get();
            // Wakes when a message is sent to the window, without taking it.
            if (MsgWaitForMultipleObjects(1, &ended, FALSE, 60000, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1)
                SetEvent(asked_.get());
            WaitForSingleObject(ended, 60000);
        });
        WaitForSingleObject(made, 10000);
    }
    ~SilentQjx() {
        SetEvent(ended_.get());
        thread_.join();
    }
    bool WaitAsked(DWORD ms) const { return WaitForSingleObject(asked_.get(), ms) == WAIT_OBJECT_0; }

private:
    UniqueHandle made_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    UniqueHandle asked_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    UniqueHandle ended_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::thread thread_;
};

TEST(ALaterStartThatGetsNoAnswer, EndsWhileTheRunningOneHoldsTheLock) {
    HeldLock lock(TestLockName(L"stuck"));
    ASSERT_TRUE(lock.First());
    SilentQjx running;
    UniqueHandle later = StartLater(ThisProgram(), L"LaterStart.TakesItsTurn", kTakeTurnVariable,
                                    TurnSetting(lock.Name(), 300, 600));
    ASSERT_TRUE(later) << "CreateProcess failed with error " << g_startError;
    EXPECT_TRUE(running.WaitAsked(30000)) << "the later start asked the running one";
    ASSERT_EQ(WaitForSingleObject(later.get(), 30000), WAIT_OBJECT_0) << "the later start ended by itself";
    EXPECT_EQ(ExitCode(later), kEnded);
}

TEST(ALaterStartThatGetsNoAnswer, TakesOverWhenTheRunningOneEndsMeanwhile) {
    // A start made while the first is ending: its window is still there but answers nothing, and its lock
    // goes a moment later. One QJX must be left: the later start.
    HeldLock lock(TestLockName(L"ending"));
    ASSERT_TRUE(lock.First());
    SilentQjx running;
    UniqueHandle later = StartLater(ThisProgram(), L"LaterStart.TakesItsTurn", kTakeTurnVariable,
                                    TurnSetting(lock.Name(), 2000, 5000));
    ASSERT_TRUE(later) << "CreateProcess failed with error " << g_startError;
    ASSERT_TRUE(running.WaitAsked(30000)) << "the later start asked the running one";
    lock.End();
    ASSERT_EQ(WaitForSingleObject(later.get(), 30000), WAIT_OBJECT_0) << "the later start ended by itself";
    EXPECT_EQ(ExitCode(later), kRan) << "it runs in the place of the one that ended";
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

TEST(LaterStart, TakesItsTurn) {
    wchar_t setting[512] = {};
    if (!GetEnvironmentVariableW(kTakeTurnVariable, setting, 512))
        GTEST_SKIP() << "the later start of the RunningQjx tests";
    const std::wstring text = setting;
    const std::size_t a = text.find(L'|'), b = text.find(L'|', a + 1);
    const std::wstring name = text.substr(0, a);
    StartWaits waits;
    waits.answer = DWORD(_wtoi(text.substr(a + 1, b - a - 1).c_str()));
    waits.takeOver = DWORD(_wtoi(text.substr(b + 1).c_str()));
    InstanceLock lock(name.c_str());
    const Turn turn = TakeTurn(lock, waits);
    // The exit code is the answer: the running test waits for this process, not for its report.
    if (turn == Turn::CannotTakeOver) ExitProcess(kCannotTakeOver);
    ExitProcess(turn == Turn::Run && lock.First() ? kRan : kEnded);
}

}  // namespace
}  // namespace qjx::win32
