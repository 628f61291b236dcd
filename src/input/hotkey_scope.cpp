#include "input/hotkey_scope.h"

namespace qjx {

FrontOwner OwnerOfFront(std::uint32_t front, std::uint32_t game, std::uint32_t own) {
    if (front == 0) return FrontOwner::Nobody;
    // QJX's own process first: a game id that somehow named QJX must not make it "the game".
    if (front == own) return FrontOwner::ThisProgram;
    if (front == game) return FrontOwner::Game;
    return FrontOwner::Other;
}

bool ShouldHoldHotkeys(bool onlyInGame, FrontOwner front) {
    if (!onlyInGame) return true;
    // With nothing in front no program would get the keys; they are taken again with the next window.
    return front == FrontOwner::Game || front == FrontOwner::ThisProgram;
}

HotkeyStep NextHotkeyStep(bool held, bool hold) {
    if (held == hold) return HotkeyStep::Keep;
    return hold ? HotkeyStep::Take : HotkeyStep::GiveBack;
}

}  // namespace qjx
