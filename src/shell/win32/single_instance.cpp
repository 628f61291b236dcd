#include "shell/win32/single_instance.h"

#include <algorithm>
#include <cwchar>
#include <optional>
#include <tuple>
#include <vector>

#include "shell/win32/main_window.h"

namespace qjx::win32 {
namespace {

bool SameSession(DWORD process) {
    DWORD theirs = 0, ours = 0;
    return ProcessIdToSessionId(process, &theirs) && ProcessIdToSessionId(GetCurrentProcessId(), &ours) &&
           theirs == ours;
}

// One string of a version resource's first language block, or empty.
std::wstring VersionString(const std::vector<BYTE>& info, const wchar_t* name) {
    struct Translation {
        WORD language, codePage;
    };
    Translation* translations = nullptr;
    UINT size = 0;
    if (!VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations), &size) ||
        size < sizeof(Translation))
        return {};
    wchar_t key[64] = {};
    swprintf(key, 64, L"\\StringFileInfo\\%04x%04x\\%ls", translations[0].language, translations[0].codePage, name);
    wchar_t* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(info.data(), key, reinterpret_cast<void**>(&value), &length) || !value) return {};
    return std::wstring(value, wcsnlen(value, length));
}

bool RunsThisProgram(DWORD process) {
    if (process == 0 || process == GetCurrentProcessId() || !SameSession(process)) return false;
    static const ProgramIdentity ours = ProgramIdentityOf(GetCurrentProcessId());
    return SameProgram(ProgramIdentityOf(process), ours);
}

}  // namespace

UINT InstanceMessage() {
    static const UINT message = RegisterWindowMessageW(kInstanceMessageName);
    return message;
}

HANDLE InstanceLock::MakeMutex(const wchar_t* name) { return CreateMutexW(nullptr, FALSE, name); }

InstanceLock::InstanceLock(const wchar_t* name, Maker maker) : name_(name), maker_(maker) {
    if (Create()) TryTake(0);
}

bool InstanceLock::Create() {
    mutex_.reset(maker_(name_.c_str()));
    const DWORD error = GetLastError();
    // A QJX started as administrator owns a mutex that a normal start may not open: it is running all the
    // same. Any other failure must not keep QJX from starting.
    if (!mutex_) first_ = error != ERROR_ACCESS_DENIED;
    return bool(mutex_);
}

bool InstanceLock::TryTake(DWORD waitMs) {
    const ULONGLONG start = GetTickCount64();
    auto left = [&] {
        const ULONGLONG spent = GetTickCount64() - start;
        return spent >= waitMs ? DWORD(0) : DWORD(waitMs - spent);
    };
    // The mutex of a QJX with higher rights cannot be opened, only outlived: once that QJX has ended, the
    // name is free and this start makes the mutex anew (with its own rights, never weaker ones).
    while (!mutex_) {
        if (first_) return true;  // the system has no lock to give: QJX runs without one
        if (Create()) break;
        if (first_ || left() == 0) return first_;
        Sleep(std::min<DWORD>(100, left()));
    }
    // Abandoned: the QJX that held it has ended without letting go, as every QJX ends.
    const DWORD result = WaitForSingleObject(mutex_.get(), left());
    first_ = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
    return first_;
}

std::wstring ProgramPath(DWORD processId) {
    UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process) return {};
    wchar_t path[MAX_PATH * 2] = {};
    DWORD length = MAX_PATH * 2;
    if (!QueryFullProcessImageNameW(process.get(), 0, path, &length)) return {};
    return std::wstring(path, length);
}

std::wstring ProgramFileName(DWORD processId) {
    const std::wstring path = ProgramPath(processId);
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

ProgramIdentity ProgramIdentityOf(DWORD processId) { return ProgramIdentityOfFile(ProgramPath(processId)); }

ProgramIdentity ProgramIdentityOfFile(const std::wstring& path) {
    ProgramIdentity identity;
    const std::size_t slash = path.find_last_of(L"\\/");
    identity.fileName = slash == std::wstring::npos ? path : path.substr(slash + 1);
    DWORD ignored = 0;
    const DWORD size = path.empty() ? 0 : GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0) return identity;
    std::vector<BYTE> info(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, info.data())) return identity;
    identity.productName = VersionString(info, L"ProductName");
    identity.originalName = VersionString(info, L"OriginalFilename");
    return identity;
}

namespace {

// The volume and index that name a file whatever path leads to it (a short name, another drive letter).
std::optional<std::tuple<DWORD, DWORD, DWORD>> FileIdentity(const std::wstring& path) {
    constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    UniqueHandle file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
    // CreateFileW fails with INVALID_HANDLE_VALUE, not null: nothing to close then.
    if (file.get() == INVALID_HANDLE_VALUE) {
        file.release();
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.get(), &info)) return std::nullopt;
    return std::tuple{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

}  // namespace

bool SameProgramFile(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    const std::wstring theirs = ProgramPath(process), ours = ProgramPath(GetCurrentProcessId());
    if (theirs.empty() || ours.empty()) return false;
    const auto a = FileIdentity(theirs), b = FileIdentity(ours);
    if (a && b) return *a == *b;
    return CompareStringOrdinal(theirs.c_str(), -1, ours.c_str(), -1, TRUE) == CSTR_EQUAL;
}

HWND FindRunningMain(DWORD waitMs) {
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        for (HWND w = nullptr; (w = FindWindowExW(nullptr, w, kMainWindowClass, L"QJX")) != nullptr;) {
            DWORD process = 0;
            GetWindowThreadProcessId(w, &process);
            if (RunsThisProgram(process)) return w;
        }
        if (GetTickCount64() - start >= waitMs) return nullptr;
        Sleep(100);
    }
}

InstanceAnswer Ask(HWND window, InstanceRequest request, DWORD waitMs) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    AllowSetForegroundWindow(process);
    DWORD_PTR answer = 0;
    const LRESULT sent = SendMessageTimeoutW(window, InstanceMessage(), static_cast<WPARAM>(request),
                                             static_cast<LPARAM>(GetCurrentProcessId()),
                                             SMTO_ABORTIFHUNG | SMTO_BLOCK, waitMs, &answer);
    if (sent == 0) return InstanceAnswer::None;
    return answer == 1 ? InstanceAnswer::Done : InstanceAnswer::Refused;
}

bool AskRunning(HWND window, InstanceRequest request, DWORD waitMs) {
    return Ask(window, request, waitMs) == InstanceAnswer::Done;
}

Turn TakeTurn(InstanceLock& lock, const StartWaits& waits) {
    for (const ULONGLONG start = GetTickCount64(); !lock.First(); lock.TryTake(100)) {
        if (const HWND running = FindRunningMain(0)) {
            if (SameProgramFile(running)) {
                if (AskRunning(running, InstanceRequest::ComeToFront, waits.answer)) return Turn::End;
                // No answer: it may be ending, as it does not read its messages any more. It is not asked
                // to end: a QJX busy for a moment runs on, and this start ends once the wait is over.
            } else if (Ask(running, InstanceRequest::EndForAnotherFile, waits.answer) == InstanceAnswer::Refused) {
                // It reads its messages but will not end: a QJX from before the request (before 1.1.0), or one
                // that does not take this program for QJX. Waiting for its lock would only end in silence.
                return Turn::CannotTakeOver;
            }
            return lock.TryTake(waits.takeOver) ? Turn::Run : Turn::End;
        }
        if (GetTickCount64() - start >= waits.window) return Turn::End;
    }
    return Turn::Run;
}

bool FromAnotherStart(LPARAM senderProcess) {
    // ISMEX_SEND alone: sent by SendMessage from another thread, not posted, not a notification.
    const DWORD how = InSendMessageEx(nullptr) & (ISMEX_SEND | ISMEX_NOTIFY | ISMEX_CALLBACK);
    if (how != ISMEX_SEND) return false;
    return senderProcess > 0 && senderProcess <= LPARAM(MAXDWORD) && RunsThisProgram(DWORD(senderProcess));
}

void AcceptInstanceMessage(HWND window) {
    using Filter = BOOL(WINAPI*)(HWND, UINT, DWORD, void*);
    // Looked up instead of linked: Windows 7 is the first to filter per window.
    static const Filter filter = [] {
        const FARPROC proc = GetProcAddress(GetModuleHandleW(L"user32.dll"), "ChangeWindowMessageFilterEx");
        return reinterpret_cast<Filter>(reinterpret_cast<void (*)()>(proc));
    }();
    constexpr DWORD kAllow = 1;  // MSGFLT_ALLOW
    if (filter && window) filter(window, InstanceMessage(), kAllow, nullptr);
}

}  // namespace qjx::win32
