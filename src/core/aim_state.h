#pragma once
// The one record through which every part of the assistant talks: where the game window is, what the
// table is, what the last aim found. Owned by the application and passed by reference; a fresh record
// is the state at process start.
#include <cstdint>
#include <string>

#include "platform/types.h"
#include "core/display_scale.h"
#include "core/numeric.h"

namespace qjx {

enum TableKindValue : std::uint8_t {
    NoTable = 0,
    SnookerNormal = 1,
    SnookerEnlarged = 2,
    PoolNormal = 3,
    PoolEnlarged = 4,
    UnknownTable = 5,
};

inline constexpr bool AimableKind(std::uint8_t kind) { return kind >= SnookerNormal && kind <= PoolEnlarged; }

// Index 0 of the pocket and contact-point arrays is the chained target; 1..6 are the pockets
// top-left, top-middle, top-right, bottom-left, bottom-middle, bottom-right.
inline constexpr int kTargets = 7;

struct AimState {
    // Game window, outer rectangle in screen pixels.
    std::int16_t GameLeft = 0;
    std::int16_t GameTop = 0;
    std::int16_t GameWidth = 0;
    std::int16_t GameHeight = 0;
    std::uint32_t GameProcessId = 0;
    std::int32_t EnumProcessId = 0;
    std::wstring WindowFoundMark;
    // The display scale the system stretches the game window by, in percent (100 = not stretched); found
    // from GameWidth and GameHeight by every tracking tick. Window positions and sizes are always the
    // physical pixels the screen shows: above 100 the pocket table, BallRadius, the balls and the contact
    // points are stretched with the window, while the pocket calibration offsets TableLeft and TableTop
    // stay in the game's own (logical) pixels.
    std::int16_t GameScalePercent = 100;

    // Table geometry, window-relative pixels.
    std::uint8_t TableKind = NoTable;
    std::int16_t PocketX[kTargets] = {};
    std::int16_t PocketY[kTargets] = {};
    std::int16_t TableLeft = 0;  // pocket calibration offsets (fine tuning), the game's own pixels
    std::int16_t TableTop = 0;
    float BallRadiusTable[5] = {};
    float BallRadius = 0.0f;

    // Cursor and ball.
    Point CursorPos;  // screen pixels
    Flag BallFound = kFalse;
    std::int32_t BallX = 0;
    std::int32_t BallY = 0;
    std::int32_t PrevBallX = 0;
    std::int32_t PrevBallY = 0;

    // Aim result.
    std::int16_t GhostX[kTargets] = {};
    std::int16_t GhostY[kTargets] = {};
    std::int16_t BestPocket = 0;
    std::int16_t Pocket0X = 0;
    std::int16_t Pocket0Y = 0;
    Flag AimShown = kFalse;
    std::int16_t AimPointX = 0;  // cursor offset (fine tuning)
    std::int16_t AimPointY = 0;
    Flag GuideActive = kFalse;
    std::int16_t PocketIndex = 0;

    // Input. Handles are pointer-sized: a 64-bit handle cut to 32 bits would be a different handle.
    std::uintptr_t MouseHookHandle = 0;
    std::uintptr_t OldWndProc = 0;
    Flag Subclassed = kFalse;
    std::int32_t HotkeyId = 0;
    std::int32_t HotkeyVk = 0;
    // F2..F9 given back to other programs (the keys only in the game, another program in front).
    Flag HotkeysGivenBack = kFalse;
    Flag NextMainVisible = kFalse;

    // Main window: the non-green cloth warning is shown at most once per run.
    Flag GreenWarningShown = kFalse;

    // True while an aim is running: a trigger that arrives in one of the locate's yields is ignored,
    // since a nested locate would overwrite the capture, BallFound and BallRadius under the running one.
    bool AimRunning = false;
};

// The nominal ball radius of each table kind, filled when the main window loads.
inline void FillBallRadiusTable(AimState& s) {
    s.BallRadiusTable[0] = 0.0f;
    s.BallRadiusTable[1] = 10.2f;
    s.BallRadiusTable[2] = 13.2f;
    s.BallRadiusTable[3] = 12.6f;
    s.BallRadiusTable[4] = 16.0f;
}

}  // namespace qjx
