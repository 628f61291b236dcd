#pragma once
// The options in the current user's registry. Reading never trusts what it finds there: a value
// of another type or of an absurd length counts as absent. Nothing is written until the player saves.
#include <string>

#include "shell/settings.h"

namespace qjx::win32 {

class SettingsStore {
public:
    // `keyPath` under HKEY_CURRENT_USER; the program uses kSettingsKey, tests a scratch key.
    explicit SettingsStore(std::wstring keyPath = kSettingsKey) : keyPath_(std::move(keyPath)) {}

    StoredOptions Read() const;
    // Writes "mzfs", "wtfs" and "Check" in this order, creating the key; false if any write failed.
    bool Write(const SavedOptions& values) const;

    const std::wstring& KeyPath() const { return keyPath_; }

private:
    std::wstring keyPath_;
};

}  // namespace qjx::win32
