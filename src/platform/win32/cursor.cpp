#include "platform/win32/cursor.h"

#include <windows.h>
// winbase.h still defines Yield() as an empty macro from 16-bit Windows; it would erase MessagePump::Yield.
#undef Yield

#include "core/notices.h"

namespace qjx::win32 {

Point Win32Cursor::Position() {
    POINT p{0, 0};
    if (!GetCursorPos(&p)) return {};  // fails on a secure desktop; the origin is a harmless answer
    return {p.x, p.y};
}

void Win32Cursor::MoveTo(int x, int y) {
    const bool accepted = SetCursorPos(x, y) != FALSE;
    if (!notices_) return;
    POINT now{0, 0};
    const bool read = GetCursorPos(&now) != FALSE;
    // The system keeps the cursor inside the clip rectangle (the whole desktop unless a program clipped it):
    // a point beyond it lands on its edge, which is no refusal.
    RECT clip{};
    Rect bounds;
    if (GetClipCursor(&clip)) bounds = {clip.left, clip.top, clip.right, clip.bottom};
    if (CursorMoveRefused(accepted && read, Point{x, y}, Point{now.x, now.y}, bounds))
        notices_->Set(NoticeReason::CursorRefused, kCursorRefusedText, kCursorRefusedAdvice);
    else
        notices_->Clear(NoticeReason::CursorRefused);
}

}  // namespace qjx::win32
