#pragma once
// The options kept in the current user's registry, and the rules for restoring them.
#include <optional>
#include <string>
#include <string_view>

#include "platform/ports.h"

namespace qjx {

inline constexpr wchar_t kSettingsKey[] = L"Software\\沃岚软件\\沃岚台球助手";
inline constexpr wchar_t kTriggerModeValue[] = L"mzfs";   // "0" automatic, "1" right button, "2" F2
inline constexpr wchar_t kFineTuneValue[] = L"wtfs";      // "0" or "1"
inline constexpr wchar_t kCheckValue[] = L"Check";        // "1" + draw guides + place cursor + "10"
inline constexpr wchar_t kWholeTableValue[] = L"xdfs";    // "1" choose the pocket from the whole table
inline constexpr wchar_t kShotPreviewValue[] = L"ycfs";   // "1" show the shot the cue ball would make
inline constexpr wchar_t kKeysInGameValue[] = L"rjfs";    // "1" hold F2..F9 only while the game is in front
inline constexpr wchar_t kBallOnRulesValue[] = L"gzfs";   // "1" show the ball on by the game's rules

// A stored string longer than this is not one we wrote: it is ignored without being read whole.
inline constexpr std::size_t kMaxStoredLength = 16;

struct OptionValues {
    TriggerMode trigger = TriggerMode::Automatic;
    FineTuneMode fineTune = FineTuneMode::Pockets;
    bool drawGuides = true;
    bool placeCursor = true;
    bool wholeTable = false;
    bool shotPreview = false;
    bool keysOnlyInGame = false;
    bool ballOnRules = false;
    friend bool operator==(const OptionValues&, const OptionValues&) = default;
};

// What the store holds; nullopt for a value that is absent or not a string.
struct StoredOptions {
    std::optional<std::wstring> mzfs;
    std::optional<std::wstring> wtfs;
    std::optional<std::wstring> check;
    std::optional<std::wstring> xdfs = std::nullopt;
    std::optional<std::wstring> ycfs = std::nullopt;
    std::optional<std::wstring> rjfs = std::nullopt;
    std::optional<std::wstring> gzfs = std::nullopt;
};

// Applies stored values over `current`. Nothing is restored when "mzfs" is absent or empty; an
// absent or empty "wtfs" counts as 0; a value that cannot be used keeps the control's current value.
// The whole-table choice is ticked by "xdfs" = "1" only, the shot preview by "ycfs" = "1" only, the keys
// only in the game by "rjfs" = "1" only, the ball on by the rules by "gzfs" = "1" only: any other value,
// or none, leaves it off.
OptionValues RestoreOptions(const StoredOptions& stored, OptionValues current);

// The strings a save writes, in the order they are written.
struct SavedOptions {
    std::wstring mzfs;
    std::wstring wtfs;
    std::wstring check;
    std::wstring xdfs;
    std::wstring ycfs;
    std::wstring rjfs;
    std::wstring gzfs;
};
SavedOptions SaveOptions(const OptionValues& values);

}  // namespace qjx
