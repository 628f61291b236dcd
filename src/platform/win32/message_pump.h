#pragma once
// Lets the thread's message queue run in the middle of a handler.
#include <windows.h>
// winbase.h still defines Yield() as an empty macro from 16-bit Windows; it would erase MessagePump::Yield.
#undef Yield

#include "platform/ports.h"

namespace qjx::win32 {

class Win32MessagePump : public qjx::MessagePump {
public:
    // Dispatches every waiting message. A WM_QUIT met here is posted again so the main loop still ends.
    void Yield() override;
};

}  // namespace qjx::win32
