#pragma once
// A cursor that tells where QJX itself has put it. On Windows SetCursorPos moves the cursor without an
// input event, so the low-level mouse hook never sees QJX's own moves (an aim, a snap to another contact
// point, F5 to F8): whatever follows the cursor, the shot preview, is told here instead.
#include <functional>
#include <utility>

#include "platform/ports.h"

namespace qjx {

class ToldCursor : public Cursor {
public:
    ToldCursor(Cursor& inner, std::function<void(Point)> moved) : inner_(inner), moved_(std::move(moved)) {}
    Point Position() override { return inner_.Position(); }
    // Tells where the cursor is after the move: the system may have kept it at the screen's edge, or refused.
    void MoveTo(int x, int y) override {
        inner_.MoveTo(x, y);
        if (moved_) moved_(inner_.Position());
    }

private:
    Cursor& inner_;
    std::function<void(Point)> moved_;
};

}  // namespace qjx
