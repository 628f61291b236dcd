// standin.exe: shows a billiards table in a window titled like the served game, for tests and the demo.
#include <windows.h>

#include <cstdlib>

#include "standin/app/standin_window.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    std::vector<std::wstring> args;
    for (int i = 1; i < __argc; ++i) args.emplace_back(__wargv[i]);
    return qjx::standin::win32::RunStandin(instance, args);
}
