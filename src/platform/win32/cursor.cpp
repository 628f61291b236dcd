#include "platform/win32/cursor.h"

#include <windows.h>
// winbase.h still defines Yield() as an empty macro from 16-bit Windows; it would erase MessagePump::Yield.
#undef Yield

namespace qjx::win32 {

Point Win32Cursor::Position() {
    POINT p{0, 0};
    if (!GetCursorPos(&p)) return {};  // fails on a secure desktop; the origin is a harmless answer
    return {p.x, p.y};
}

void Win32Cursor::MoveTo(int x, int y) { SetCursorPos(x, y); }

}  // namespace qjx::win32
