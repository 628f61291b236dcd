#pragma once
// The stand-in game the timing programs measure against, started on a scene and painted before the screen
// is read.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>

#include "standin/app/standin_window.h"
#include "standin/render/scene_args.h"
#include "timing_stats.h"

namespace qjx::timing {

// The stand-in showing `scene` over `launch` (its other options, such as the stretch); null, with the reason
// printed, when the scene is not one or the window cannot be made.
inline std::unique_ptr<standin::win32::StandinGame> StartStandin(const std::string& scene,
                                                                 standin::LaunchOptions launch = {}) {
    if (auto error = standin::ApplyTokens(standin::SplitTokens(scene), launch)) {
        std::printf("bad scene %s: %s\n", scene.c_str(), error->c_str());
        return nullptr;
    }
    auto game = standin::win32::StandinGame::Create(GetModuleHandleW(nullptr), launch, false);
    if (!game) {
        std::printf("the stand-in window could not be made\n");
        return nullptr;
    }
    Pump(500);  // let it paint before the screen is read
    return game;
}

}  // namespace qjx::timing
