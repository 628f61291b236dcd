#include "shell/win32/single_instance.h"

#include "shell/win32/main_window.h"

namespace qjx::win32 {
namespace {

bool SameName(const std::wstring& a, const std::wstring& b) {
    // File names on Windows do not tell case apart.
    return !a.empty() && CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

bool SameSession(DWORD process) {
    DWORD theirs = 0, ours = 0;
    return ProcessIdToSessionId(process, &theirs) && ProcessIdToSessionId(GetCurrentProcessId(), &ours) &&
           theirs == ours;
}

bool RunsThisProgram(DWORD process) {
    return process != 0 && process != GetCurrentProcessId() && SameSession(process) &&
           SameName(ProgramFileName(process), ProgramFileName(GetCurrentProcessId()));
}

}  // namespace

UINT InstanceMessage() {
    static const UINT message = RegisterWindowMessageW(kInstanceMessageName);
    return message;
}

InstanceLock::InstanceLock(const wchar_t* name) {
    mutex_.reset(CreateMutexW(nullptr, FALSE, name));
    const DWORD error = GetLastError();
    // A QJX started as administrator owns a mutex that a normal start may not open: it is running all the
    // same. Any other failure must not keep QJX from starting.
    if (!mutex_) first_ = error != ERROR_ACCESS_DENIED;
    else TryTake(0);
}

bool InstanceLock::TryTake(DWORD waitMs) {
    if (!mutex_) {
        Sleep(waitMs);
        return first_;
    }
    // Abandoned: the QJX that held it has ended without letting go, as every QJX ends.
    const DWORD result = WaitForSingleObject(mutex_.get(), waitMs);
    first_ = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
    return first_;
}

std::wstring ProgramFileName(DWORD processId) {
    UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process) return {};
    wchar_t path[MAX_PATH * 2] = {};
    DWORD length = MAX_PATH * 2;
    if (!QueryFullProcessImageNameW(process.get(), 0, path, &length)) return {};
    std::wstring name(path, length);
    const std::size_t slash = name.find_last_of(L"\\/");
    return slash == std::wstring::npos ? name : name.substr(slash + 1);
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

bool AskRunning(HWND window, InstanceRequest request, DWORD waitMs) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    AllowSetForegroundWindow(process);
    DWORD_PTR answer = 0;
    const LRESULT sent = SendMessageTimeoutW(window, InstanceMessage(), static_cast<WPARAM>(request),
                                             static_cast<LPARAM>(GetCurrentProcessId()),
                                             SMTO_ABORTIFHUNG | SMTO_BLOCK, waitMs, &answer);
    return sent != 0 && answer == 1;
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
