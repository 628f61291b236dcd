#pragma once
// The mouse cursor through GetCursorPos/SetCursorPos.
#include "platform/ports.h"

namespace qjx::win32 {

class Win32Cursor : public qjx::Cursor {
public:
    Point Position() override;
    void MoveTo(int x, int y) override;
};

}  // namespace qjx::win32
