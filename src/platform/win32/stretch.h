#pragma once
// A bitmap stretched once into a new one, for a picture drawn at 96 DPI and shown at another density.
#include "platform/win32/handles.h"

namespace qjx::win32 {

// `source` stretched to width x height in a new bitmap compatible with `reference`, in the stretch mode
// given (COLORONCOLOR, HALFTONE). Empty when any step fails: a bitmap is kept only once every pixel of it
// has been drawn, and a failed one goes with nothing still selected into it.
UniqueBitmap StretchedCopy(HDC reference, HBITMAP source, int width, int height, int mode);

}  // namespace qjx::win32
