#pragma once
// The notice line: what is out of QJX's reach, told to the player under the status line. Each reason is
// set and cleared on its own by whoever finds it out; the line shows all reasons set, in the order of
// NoticeReason, as one text beginning with "提示：", and is empty (hidden) when none is set.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ports.h"

namespace qjx {

inline constexpr wchar_t kNoticePrefix[] = L"提示：";

// Shown in this order. A new reason goes before kCount.
enum class NoticeReason : int {
    HotkeysTaken,  // some of F2-F9 are held by another program
    HookMissing,   // the mouse hook could not be installed
    GameElevated,  // the game runs with higher rights than QJX
    CursorRefused, // the system refused to move the cursor
    Learning,      // the table's picture is still being learned
    NoShot,        // nothing pots for the ball of the advised aim shown (a way out may be drawn)
    kCount,
};

class Notices {
public:
    Notices() = default;
    explicit Notices(Shell& shell) : shell_(&shell) {}
    Notices(const Notices&) = delete;
    Notices& operator=(const Notices&) = delete;

    // `text` without the prefix; `advice` is the reason's line of the tooltip. An empty text clears.
    void Set(NoticeReason reason, std::wstring text, std::wstring advice);
    void Clear(NoticeReason reason) { Set(reason, {}, {}); }
    bool Has(NoticeReason reason) const { return !entries_[Index(reason)].text.empty(); }

    // "提示：" + the texts joined by "；", or empty.
    std::wstring Text() const;
    // The advice of every reason set, one a line.
    std::wstring Tooltip() const;

    // True the first time it is asked about a game process (0: none) since it was last asked about another:
    // the game's rights are looked up once per process, QJX touches the game's process as little as it can.
    bool NewGameProcess(std::uint32_t gameProcessId);

private:
    struct Entry {
        std::wstring text, advice;
    };
    static std::size_t Index(NoticeReason r) { return static_cast<std::size_t>(r); }
    void Publish();

    Shell* shell_ = nullptr;
    std::array<Entry, static_cast<std::size_t>(NoticeReason::kCount)> entries_{};
    std::wstring shownText_, shownTooltip_;
    std::optional<std::uint32_t> rightsCheckedFor_;
};

// The reasons' texts and what the player can do about each.
std::wstring HotkeysTakenText(const std::vector<int>& virtualKeys);  // "F2、F5 被其他程序占用"
extern const wchar_t kHotkeysTakenAdvice[];
extern const wchar_t kHookMissingText[];
extern const wchar_t kHookMissingAdvice[];
extern const wchar_t kGameElevatedText[];
extern const wchar_t kGameElevatedAdvice[];
extern const wchar_t kCursorRefusedText[];
extern const wchar_t kCursorRefusedAdvice[];
extern const wchar_t kNoShotText[];
extern const wchar_t kNoShotAdvice[];
extern const wchar_t kWayOutAdvice[];  // NoShot's advice while the way out is shown

// What the start-up learned: the hook's handle (0: not installed) and the hotkeys that could not be
// registered (their virtual-key codes, F2 = 0x71 ... F9 = 0x78).
void TellStartup(Notices& notices, std::uintptr_t hookHandle, const std::vector<int>& hotkeysTaken);

// What a registration of F2..F9 found, the start-up's or a later one's when the keys are taken back. Giving
// the keys back tells nothing: the line keeps what the last registration found while QJX held them.
void TellHotkeysTaken(Notices& notices, const std::vector<int>& hotkeysTaken);

// The game runs with higher rights than QJX: its process or its token cannot be opened for query, or its
// integrity level is above QJX's own. Levels the system does not tell decide nothing.
bool GameHasHigherRights(const Desktop::ProcessReach& game, std::optional<std::uint32_t> ownIntegrity);

// Called by the tracking tick with the game's process (0: none): sets or clears GameElevated, looking at
// each game process once.
void TellGameRights(Notices* notices, Desktop& desktop, std::uint32_t gameProcessId);

// A cursor move was refused: SetCursorPos failed, or the cursor is not where it was put (the wanted point
// clamped to `bounds`, right/bottom exclusive, where the system keeps the cursor).
bool CursorMoveRefused(bool setAccepted, Point wanted, Point now, const Rect& bounds);

}  // namespace qjx
