#pragma once
// QJX.exe --capture-template: waits for the tracking to recognise a table, saves the top of the game
// window as that kind's template beside the program, tells the player in a message box and ends.
#include <windows.h>
// winbase.h still defines Yield() as an empty macro from 16-bit Windows; it would erase MessagePump::Yield.
#undef Yield

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "table/template_capture.h"
#include "table/win32/template_source.h"

namespace qjx::win32 {

struct CaptureOutcome {
    CaptureFailure failure = CaptureFailure::None;
    int kind = 0;
    std::wstring path;  // the template file, when a table was recognised
    int scalePercent = 100;  // the game window's display scale
};

// The whole capture without the message box: `folder` (ending in a backslash) receives
// templates\table<k>.bmp, or templates\table<k>_<W>x<H>.bmp for a window stretched to W x H physical
// pixels by display scaling. `sleep` waits between tracking ticks.
CaptureOutcome CaptureTemplate(const std::wstring& folder, int waitSeconds,
                               const std::function<void(int milliseconds)>& sleep);

// The mode as the program runs it: the folder of `module`, the wait from QJX_CAPTURE_WAIT_SECONDS, the
// box titled "QJX". Returns the exit code: 0 when the file was written, 1 otherwise.
int RunTemplateCapture(HMODULE module);

}  // namespace qjx::win32
