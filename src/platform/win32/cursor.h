#pragma once
// The mouse cursor through GetCursorPos/SetCursorPos.
#include "platform/ports.h"

namespace qjx {
class Notices;
}

namespace qjx::win32 {

class Win32Cursor : public qjx::Cursor {
public:
    Point Position() override;
    // Moves the cursor and, with notices attached, tells when the system refused: SetCursorPos failed, or
    // the cursor is not where it was put (as when a program with higher rights has the foreground).
    void MoveTo(int x, int y) override;
    void AttachNotices(Notices* notices) { notices_ = notices; }

private:
    Notices* notices_ = nullptr;
};

}  // namespace qjx::win32
