#include "platform/win32/stretch.h"

namespace qjx::win32 {

UniqueBitmap StretchedCopy(HDC reference, HBITMAP source, int width, int height, int mode) {
    BITMAP from{};
    if (width <= 0 || height <= 0 || !source || GetObjectW(source, sizeof from, &from) != int(sizeof from) ||
        from.bmWidth <= 0 || from.bmHeight == 0)
        return {};
    UniqueBitmap copy(CreateCompatibleBitmap(reference, width, height));
    UniqueMemoryDc sourceDc(CreateCompatibleDC(reference));
    UniqueMemoryDc targetDc(CreateCompatibleDC(reference));
    if (!copy || !sourceDc || !targetDc) return {};
    bool drawn = false;
    {
        // Both selections end with this scope, before `copy` may be deleted: Windows refuses to delete a
        // bitmap that is still selected into a device context, and the handle would leak.
        Selection read(sourceDc.get(), source);
        Selection write(targetDc.get(), copy.get());
        if (read && write) {
            SetStretchBltMode(targetDc.get(), mode);
            SetBrushOrgEx(targetDc.get(), 0, 0, nullptr);  // HALFTONE needs the origin set after it
            drawn = StretchBlt(targetDc.get(), 0, 0, width, height, sourceDc.get(), 0, 0, from.bmWidth,
                               from.bmHeight < 0 ? -from.bmHeight : from.bmHeight, SRCCOPY) != FALSE;
        }
    }
    if (!drawn) return {};
    return copy;
}

}  // namespace qjx::win32
