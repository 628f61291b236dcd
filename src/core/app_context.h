#pragma once
// What every handler works on: the one state record and the platform it sees the desktop through.
#include "platform/ports.h"
#include "core/aim_state.h"

namespace qjx {

struct AppContext {
    AimState& state;
    Platform& platform;
};

}  // namespace qjx
