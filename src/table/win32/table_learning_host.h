#pragma once
// Learning the table on Windows: the learned pictures kept in %LOCALAPPDATA%\QJX\, read at start and
// written as they are learned; what lies over the game window; QJX.exe --forget-tables.
#include <windows.h>
// winbase.h still defines Yield() as an empty macro from 16-bit Windows; it would erase MessagePump::Yield.
#undef Yield

#include <string>
#include <vector>

#include "table/table_learning.h"
#include "platform/ports.h"
#include "core/aim_state.h"

namespace qjx::win32 {

// The folder of the learned pictures, %LOCALAPPDATA%\QJX\ (ending in a backslash); empty when the
// system names no local application data folder.
std::wstring LearnedTablesFolder();

// Takes the pictures in `surfaces` (built in or captured) as the base of each kind, then reads every
// learned picture in `folder` into `learning`; one of a template's size is also put in use as the
// locator's picture of its kind. A file that does not decode strictly is ignored (and learned again).
void LoadLearnedTables(const std::wstring& folder, TableLearning& learning, Surfaces& surfaces);

// Writes the picture of `key` into `folder` (created if missing) through a temporary file moved into place.
bool SaveLearnedTable(const std::wstring& folder, const LearnKey& key, const Image& picture);

// Deletes the learned picture of `key` in `folder`; true when none is left.
bool RemoveLearnedTable(const std::wstring& folder, const LearnKey& key);

// Deletes the learned pictures in `folder` (and temporary files left by an interrupted write), then the
// folder when it is empty. Returns how many pictures were deleted, or -1 when one could not be.
int ForgetLearnedTables(const std::wstring& folder);

// True when a visible window other than the game's own and `ignore` lies above the game window (of
// process `gameProcess`, at `gameRect`) and overlaps `area`: the copy would show that window. Minimised,
// cloaked and click-through layered windows do not count.
bool CoveredAbove(DWORD gameProcess, const Rect& gameRect, const Rect& area, HWND ignore);
// The parts of `area` those windows cover, one rectangle (screen coordinates) each.
std::vector<Rect> WindowsAbove(DWORD gameProcess, const Rect& gameRect, const Rect& area, HWND ignore);

// QJX.exe --forget-tables: deletes the learned pictures, says so in a box titled "QJX" and ends.
// `runningForgot`: a running QJX has already dropped what it learned, and the box says so too.
// Returns the exit code: 0 when nothing is left, 1 otherwise.
int RunForgetTables(bool runningForgot = false);

// Adds the overlay's pixels in `screenRect` (drawn now or lingering) to `covers`, a screen rectangle per run
// of them in a row. False when the overlay cannot tell where they are.
bool AddDrawnPixels(Overlay& overlay, const Rect& screenRect, std::vector<Rect>& covers);

class TableLearningHost {
public:
    explicit TableLearningHost(std::wstring folder) : folder_(std::move(folder)) {}

    // At start, after the built-in and captured templates are loaded: learned pictures replace them.
    void Load(Surfaces& surfaces);

    // After each tracking tick the learning wants to sample: learns from the game window when it may
    // (outside an aim, the table recognised and on the screen), copying through `capture` and leaving out
    // the parts other windows (but `overlay`) cover; writes what was learned and removes a stored picture
    // that is wrong or not needed. While the overlay shows drawings over the table and the system does not
    // leave it out of copies, the tick is skipped: the copy would take the overlay off the screen, a flicker.
    // `screen` is the virtual screen's bounds, which the table must lie within.
    void AfterTrackingTick(const AimState& state, Platform& platform, ScreenCapture& capture, const Rect& screen,
                           HWND overlay, OverlayPixels* drawings = nullptr);

    // Drops everything learned and puts the built-in or captured pictures back in use; nothing learned
    // before is written again (QJX.exe --forget-tables beside a running QJX).
    void Forget(Surfaces& surfaces);

    const TableLearning& Learning() const { return learning_; }
    // The learned pictures of stretched game windows, for the locator.
    LearnedScaledTables& Scaled() { return scaled_; }

private:
    std::wstring folder_;
    TableLearning learning_;
    LearnedScaledTables scaled_{learning_};
};

}  // namespace qjx::win32
