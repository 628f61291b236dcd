#pragma once
// One QJX at a time. The first start holds a named mutex for its whole run; a later start of the aim
// assistant from the same program file finds the running one's main window, asks it to come to the front
// and ends; one from another program file (a newer download) asks it to end and takes its place. A later
// `--forget-tables` asks it to drop what it learned before the files go.
#include <windows.h>
// winbase.h still defines Yield() as an empty macro from 16-bit Windows; it would erase MessagePump::Yield.
#undef Yield

#include <string>

#include "platform/win32/handles.h"
#include "shell/program_identity.h"

namespace qjx::win32 {

// In the session's namespace: another user's session runs its own QJX.
inline constexpr wchar_t kInstanceMutexName[] = L"Local\\QJX.Running";
inline constexpr wchar_t kInstanceMessageName[] = L"QJX.AnotherStart";
// How long a later start waits for the first one's window: a double click too many starts both at once.
inline constexpr DWORD kRunningWindowWaitMs = 5000;
inline constexpr DWORD kRunningAnswerWaitMs = 5000;
// How long a later start waits for the running one to let go of the lock once it has asked it to end, or
// once it found it not answering (ending, perhaps).
inline constexpr DWORD kTakeOverWaitMs = 5000;

// What a later start asks of the running QJX: the message's wParam. Its lParam is the asking process's id.
enum class InstanceRequest : WPARAM {
    ComeToFront = 1,
    ForgetLearned = 2,
    EndForAnotherFile = 3,  // a QJX from another program file takes over
};

// The message a later start sends, registered by name: the same number in every process of the session.
UINT InstanceMessage();

// Owned for the whole run by the start that came first; the system lets it go when that process ends.
class InstanceLock {
public:
    // Makes the named mutex, or opens the one that exists: CreateMutexW, or a stand-in in the tests.
    using Maker = HANDLE (*)(const wchar_t* name);
    static HANDLE MakeMutex(const wchar_t* name);

    explicit InstanceLock(const wchar_t* name = kInstanceMutexName, Maker maker = &MakeMutex);
    bool First() const { return first_; }
    // Waits up to `waitMs` for the QJX holding the lock to end (its window may be gone before its process);
    // true when this start now holds it.
    bool TryTake(DWORD waitMs);

private:
    bool Create();

    std::wstring name_;
    Maker maker_;
    UniqueHandle mutex_;
    bool first_ = false;
};

// The full path of the program file a process runs, or empty when the system does not tell.
std::wstring ProgramPath(DWORD processId);
// What tells the program a process runs: its file name and its version resource's names.
ProgramIdentity ProgramIdentityOf(DWORD processId);
ProgramIdentity ProgramIdentityOfFile(const std::wstring& path);
// The file name of the program a process runs ("QJX.exe"), or empty when the system does not tell.
std::wstring ProgramFileName(DWORD processId);
// True when the process of `window` runs the very program file this process runs (the same file on the
// same volume, however its path is written).
bool SameProgramFile(HWND window);

// The main window (class "QJX.Main", titled "QJX") of another process running QJX (known by its version
// resource, whatever its file is called), waiting up to `waitMs` for it to appear; null when there is none.
HWND FindRunningMain(DWORD waitMs);

// Asks the QJX of `window` to do `request` and waits until it has (at most `waitMs`). True when it answered
// that it did. Gives that process the right to take the foreground first: this start has it, as the
// program the player just started, and the running one needs it to come to the front.
bool AskRunning(HWND window, InstanceRequest request, DWORD waitMs = kRunningAnswerWaitMs);

// What the QJX asked said: it did it, it answered that it did not (a QJX that does not know the request),
// or nothing came within the wait (it is ending, or stuck).
enum class InstanceAnswer { Done, Refused, None };
InstanceAnswer Ask(HWND window, InstanceRequest request, DWORD waitMs = kRunningAnswerWaitMs);

// What a later start waits for; the tests shorten them.
struct StartWaits {
    DWORD window = kRunningWindowWaitMs;  // for the running one's main window while the lock is held
    DWORD answer = kRunningAnswerWaitMs;  // for its answer
    DWORD takeOver = kTakeOverWaitMs;     // for the lock once it was asked to end or did not answer
};

// How a start of the aim assistant goes on: it runs as the only QJX, it ends (the running one has its
// turn), or it ends and tells the player that the running QJX cannot be taken over.
enum class Turn { Run, End, CannotTakeOver };

// A start of the aim assistant, holding `lock` or not yet:
// - No QJX runs: Run.
// - One runs from this same program file: it comes to the front and this start ends (End).
// - One runs from another program file (a newer download): it is asked to end, and this start runs once
//   the lock is let go (End if it is not within waits.takeOver).
// - That one answers that it will not end (a QJX from before the request was known): CannotTakeOver.
// - The running one does not answer (it may be ending): as if asked to end.
// - While the lock's holder shows no window (just starting, or ending), this start waits up to waits.window
//   for its window or the lock; neither comes: End.
Turn TakeTurn(InstanceLock& lock, const StartWaits& waits = {});

// What the box titled "QJX" says to a start that cannot take over the running QJX.
inline constexpr wchar_t kCannotTakeOverText[] =
    L"另一个瞄准器正在运行，它的版本较旧，不能自动退出。\n请先关闭正在运行的瞄准器，再运行一次。";

// In the running QJX, handling InstanceMessage(): true when the message was sent (not posted) from another
// thread and names, as its sender, another process of this session running the same program. Win32 tells
// a window nothing more of who sent it a message; whatever passes this can only show or hide QJX's window
// and make it learn the table again.
bool FromAnotherStart(LPARAM senderProcess);

// Lets a later start with lower rights (QJX running as administrator, started again normally) reach
// `window` with InstanceMessage(): the system drops such messages otherwise.
void AcceptInstanceMessage(HWND window);

}  // namespace qjx::win32
