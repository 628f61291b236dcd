#include "shell/win32/settings_store.h"

#include <windows.h>

#include "platform/win32/handles.h"

namespace qjx::win32 {
namespace {

// One REG_SZ value of at most kMaxStoredLength characters, or nothing. The read goes into a fixed
// buffer in one call, so a value that grows between a size query and the read cannot overrun it.
std::optional<std::wstring> ReadString(HKEY key, const wchar_t* name) {
    wchar_t buffer[kMaxStoredLength + 2] = {};
    DWORD type = 0;
    DWORD bytes = sizeof(buffer) - sizeof(wchar_t);  // keep room for a terminator the store may omit
    const LONG rc = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes);
    if (rc != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
    std::size_t length = bytes / sizeof(wchar_t);
    // A stored string may or may not carry its terminating zero; either way stop at the first one.
    std::size_t end = 0;
    while (end < length && buffer[end] != L'\0') ++end;
    if (end > kMaxStoredLength) return std::nullopt;
    return std::wstring(buffer, end);
}

bool WriteString(HKEY key, const wchar_t* name, const std::wstring& value) {
    const DWORD bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), bytes) ==
           ERROR_SUCCESS;
}

}  // namespace

StoredOptions SettingsStore::Read() const {
    StoredOptions out;
    HKEY raw = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath_.c_str(), 0, KEY_QUERY_VALUE, &raw) != ERROR_SUCCESS)
        return out;
    UniqueRegKey key(raw);
    out.mzfs = ReadString(key.get(), kTriggerModeValue);
    out.wtfs = ReadString(key.get(), kFineTuneValue);
    out.check = ReadString(key.get(), kCheckValue);
    out.xdfs = ReadString(key.get(), kWholeTableValue);
    out.ycfs = ReadString(key.get(), kShotPreviewValue);
    out.rjfs = ReadString(key.get(), kKeysInGameValue);
    out.gzfs = ReadString(key.get(), kBallOnRulesValue);
    return out;
}

bool SettingsStore::Write(const SavedOptions& values) const {
    HKEY raw = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, keyPath_.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, &raw, nullptr) != ERROR_SUCCESS)
        return false;
    UniqueRegKey key(raw);
    // Each write is attempted even if the one before failed.
    bool ok = WriteString(key.get(), kTriggerModeValue, values.mzfs);
    ok = WriteString(key.get(), kFineTuneValue, values.wtfs) && ok;
    ok = WriteString(key.get(), kCheckValue, values.check) && ok;
    ok = WriteString(key.get(), kWholeTableValue, values.xdfs) && ok;
    ok = WriteString(key.get(), kShotPreviewValue, values.ycfs) && ok;
    ok = WriteString(key.get(), kKeysInGameValue, values.rjfs) && ok;
    ok = WriteString(key.get(), kBallOnRulesValue, values.gzfs) && ok;
    return ok;
}

}  // namespace qjx::win32
