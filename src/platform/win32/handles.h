/*
 * Ties each Win32 handle to a C++ scope, so that leaving the scope by return or exception gives it
 * back. One template does this for handles that need only themselves to be freed, with a small
 * traits struct naming the empty value and the freeing call. Device contexts from GetDC,
 * selections, timers and hotkeys have their own classes, because undoing them takes a second value
 * or a record of success. Failure to acquire doesn't throw: the object is then empty and its
 * destructor does nothing, so callers test it first.
 */
#pragma once
// One owner per handle: each wrapper frees what it holds exactly once and cannot be copied.
#include <windows.h>
// winbase.h defines Yield() as an empty macro, which would erase MessagePump::Yield wherever it is seen.
#ifdef Yield
#undef Yield
#endif

#include <utility>

namespace qjx::win32 {

template <typename Handle, typename Traits>
class Unique {
public:
    Unique() noexcept = default;
    // Takes over `h`, so nothing else may free it. The null of a failed create call can be passed
    // straight in and gives an empty owner.
    explicit Unique(Handle h) noexcept : handle_(h) {}
    ~Unique() { reset(); }
    Unique(const Unique&) = delete;
    Unique& operator=(const Unique&) = delete;
    Unique(Unique&& other) noexcept : handle_(std::exchange(other.handle_, Traits::Null())) {}
    // What this owner held is freed before the new handle is stored, and `other` is left empty, so
    // its destructor frees nothing.
    Unique& operator=(Unique&& other) noexcept {
        if (this != &other) reset(std::exchange(other.handle_, Traits::Null()));
        return *this;
    }
    Handle get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != Traits::Null(); }
    // Hands the handle out without freeing it; from here the caller must.
    Handle release() noexcept { return std::exchange(handle_, Traits::Null()); }
    // Frees the old handle first, so `h` must not be the one already held: it would be kept after
    // being freed.
    void reset(Handle h = Traits::Null()) noexcept {
        if (handle_ != Traits::Null()) Traits::Free(handle_);
        handle_ = h;
    }

private:
    Handle handle_ = Traits::Null();
};

struct GdiObjectTraits {
    static HGDIOBJ Null() noexcept { return nullptr; }
    static void Free(HGDIOBJ h) noexcept { DeleteObject(h); }
};
struct BitmapTraits {
    static HBITMAP Null() noexcept { return nullptr; }
    static void Free(HBITMAP h) noexcept { DeleteObject(h); }
};
struct BrushTraits {
    static HBRUSH Null() noexcept { return nullptr; }
    static void Free(HBRUSH h) noexcept { DeleteObject(h); }
};
struct PenTraits {
    static HPEN Null() noexcept { return nullptr; }
    static void Free(HPEN h) noexcept { DeleteObject(h); }
};
struct FontTraits {
    static HFONT Null() noexcept { return nullptr; }
    static void Free(HFONT h) noexcept { DeleteObject(h); }
};
struct RegionTraits {
    static HRGN Null() noexcept { return nullptr; }
    static void Free(HRGN h) noexcept { DeleteObject(h); }
};
// For contexts made by CreateCompatibleDC; one from GetDC belongs in WindowDc, which releases
// instead of deleting.
struct MemoryDcTraits {
    static HDC Null() noexcept { return nullptr; }
    static void Free(HDC h) noexcept { DeleteDC(h); }
};
struct HookTraits {
    static HHOOK Null() noexcept { return nullptr; }
    static void Free(HHOOK h) noexcept { UnhookWindowsHookEx(h); }
};
struct WinEventHookTraits {
    static HWINEVENTHOOK Null() noexcept { return nullptr; }
    static void Free(HWINEVENTHOOK h) noexcept { UnhookWinEvent(h); }
};
struct IconTraits {
    static HICON Null() noexcept { return nullptr; }
    static void Free(HICON h) noexcept { DestroyIcon(h); }
};
// Empty means null, as OpenProcess reports failure. CreateFile fails with INVALID_HANDLE_VALUE,
// which would count here as a held handle.
struct KernelHandleTraits {
    static HANDLE Null() noexcept { return nullptr; }
    static void Free(HANDLE h) noexcept { CloseHandle(h); }
};
struct RegKeyTraits {
    static HKEY Null() noexcept { return nullptr; }
    static void Free(HKEY h) noexcept { RegCloseKey(h); }
};
// DestroyWindow works only on the thread that created the window, so the owner must be reset or
// destroyed there.
struct WindowTraits {
    static HWND Null() noexcept { return nullptr; }
    static void Free(HWND h) noexcept { DestroyWindow(h); }
};

using UniqueBitmap = Unique<HBITMAP, BitmapTraits>;
using UniqueBrush = Unique<HBRUSH, BrushTraits>;
using UniquePen = Unique<HPEN, PenTraits>;
using UniqueFont = Unique<HFONT, FontTraits>;
using UniqueRegion = Unique<HRGN, RegionTraits>;
using UniqueMemoryDc = Unique<HDC, MemoryDcTraits>;
using UniqueHook = Unique<HHOOK, HookTraits>;
using UniqueWinEventHook = Unique<HWINEVENTHOOK, WinEventHookTraits>;
using UniqueIcon = Unique<HICON, IconTraits>;
using UniqueHandle = Unique<HANDLE, KernelHandleTraits>;
using UniqueRegKey = Unique<HKEY, RegKeyTraits>;
using UniqueWindow = Unique<HWND, WindowTraits>;

// A device context taken with GetDC, given back with ReleaseDC to the same window.
class WindowDc {
public:
    // A null window gives the context of the whole screen.
    explicit WindowDc(HWND window) noexcept : window_(window), dc_(GetDC(window)) {}
    ~WindowDc() {
        if (dc_) ReleaseDC(window_, dc_);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    HDC get() const noexcept { return dc_; }
    explicit operator bool() const noexcept { return dc_ != nullptr; }

private:
    HWND window_;
    HDC dc_;
};

// An object selected into a device context for one scope; the previous one is put back.
class Selection {
public:
    Selection(HDC dc, HGDIOBJ object) noexcept : dc_(dc), previous_(SelectObject(dc, object)) {}
    // Must run while the context and the previous object still exist, so declare a Selection after
    // their owners. It also has to end before the selected object is deleted: GDI won't delete a
    // bitmap or pen still selected.
    ~Selection() {
        if (previous_ && previous_ != HGDI_ERROR) SelectObject(dc_, previous_);
    }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;
    // False when the object could not be selected (a bitmap already selected elsewhere, a bad handle).
    explicit operator bool() const noexcept { return previous_ && previous_ != HGDI_ERROR; }

private:
    HDC dc_;
    HGDIOBJ previous_;
};

// A window timer, killed when the owner goes.
class Timer {
public:
    Timer() noexcept = default;
    Timer(HWND window, UINT_PTR id) noexcept : window_(window), id_(id) {}
    ~Timer() { Stop(); }
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    // Starting again with the same window and id replaces the timer and begins a fresh interval.
    // Without a window SetTimer would choose its own id, which Stop could not match, so nothing is
    // started.
    void Start(UINT milliseconds) noexcept {
        if (window_) running_ = SetTimer(window_, id_, milliseconds, nullptr) != 0;
    }
    // A WM_TIMER already in the queue may still arrive after this.
    void Stop() noexcept {
        if (running_) KillTimer(window_, id_);
        running_ = false;
    }
    bool Running() const noexcept { return running_; }
    UINT_PTR Id() const noexcept { return id_; }

private:
    HWND window_ = nullptr;
    UINT_PTR id_ = 0;
    bool running_ = false;
};

// A global hotkey held by a window, released when the owner goes.
class Hotkey {
public:
    Hotkey() noexcept = default;
    // Registration fails when the combination is already taken; Held() then says false and Release
    // does nothing.
    Hotkey(HWND window, int id, UINT modifiers, UINT vk) noexcept
        : window_(window), id_(id), held_(RegisterHotKey(window, id, modifiers, vk) != FALSE) {}
    ~Hotkey() { Release(); }
    Hotkey(const Hotkey&) = delete;
    Hotkey& operator=(const Hotkey&) = delete;
    Hotkey(Hotkey&& o) noexcept : window_(o.window_), id_(o.id_), held_(std::exchange(o.held_, false)) {}
    Hotkey& operator=(Hotkey&& o) noexcept {
        // Without this test, moving a hotkey onto itself would unregister it.
        if (this != &o) {
            Release();
            window_ = o.window_;
            id_ = o.id_;
            held_ = std::exchange(o.held_, false);
        }
        return *this;
    }
    void Release() noexcept {
        if (held_) UnregisterHotKey(window_, id_);
        held_ = false;
    }
    bool Held() const noexcept { return held_; }

private:
    HWND window_ = nullptr;
    int id_ = 0;
    bool held_ = false;
};

}  // namespace qjx::win32
