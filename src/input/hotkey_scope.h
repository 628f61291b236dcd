#pragma once
// Where F2..F9 belong. Held all the time by default; with "只在游戏中用热键" ticked QJX holds them only
// while the window in front is the game's or its own, so F5 reloads a browser page again elsewhere.
#include <cstdint>

namespace qjx {

// Whose window is in front.
enum class FrontOwner { Nobody, Game, ThisProgram, Other };

// `front`, `game` and `own` are process ids; 0 is no process (no window in front, no game found).
FrontOwner OwnerOfFront(std::uint32_t front, std::uint32_t game, std::uint32_t own);

// Whether F2..F9 should be held now.
bool ShouldHoldHotkeys(bool onlyInGame, FrontOwner front);

enum class HotkeyStep { Keep, Take, GiveBack };

// What to do from `held` to reach `hold`: registering keys already held would fail as taken by another.
HotkeyStep NextHotkeyStep(bool held, bool hold);

}  // namespace qjx
