#pragma once
// What QJX has learned of each table: one learner per kind and picture size, the learned pictures in use,
// when to keep them on disk and what the notice line says. The screen and the files stay outside.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "table/table_learner.h"
#include "core/notices.h"
#include "platform/ports.h"
#include "platform/types.h"
#include "core/aim_state.h"

namespace qjx {

inline constexpr wchar_t kForgetTablesArgument[] = L"--forget-tables";
// While learned pictures keep changing they are written again at most this often (in pictures counted).
inline constexpr int kLearnSaveEvery = 30;
// A learned picture that equals the picture QJX already has (built in or captured) in at least this share
// of the playing area, in percent, shows that picture is right for the table: the one it has stays in use,
// and the balls that stood still while it learned never become part of the table.
inline constexpr int kLearnAgreePercent = 90;
// A copy of the table is compared in the same way with the picture in use: when this many copies in a row
// disagree with it (a game update, another cloth), a learned picture is dropped and the table learned anew.
inline constexpr int kLearnDisagreeSamples = 10;
// Once the picture in use agrees with the screen, one tracking tick in this many (a minute) copies and counts
// the table: under Wine a copy of the enlarged table's top alone costs tens of milliseconds.
inline constexpr int kLearnSampleEvery = 30;

// A learned picture is kept per table kind and physical size of the picture: a scaled window has its own.
struct LearnKey {
    int kind = 0;
    int width = 0;
    int height = 0;
    friend auto operator<=>(const LearnKey&, const LearnKey&) = default;
};

// The key of the template-sized picture of `kind` (1..4); nothing for other kinds.
std::optional<LearnKey> NativeLearnKey(int kind);

// The key of the picture the locator compares for the game window the last tick measured: the template's
// size, or on a stretched window the window's width and the stretched template's height. Nothing while no
// table kind 1..4 is recognised.
std::optional<LearnKey> LearnKeyFor(const AimState& state);

// The playing area of `key`: the kind's area, scaled when the picture is not of the template size.
Rect LearnPlayingArea(const LearnKey& key);

// The file a learned picture is kept in: L"table<k>-<w>x<h>.bmp".
std::wstring LearnedTableFileName(const LearnKey& key);
// The key a file name stands for, or nothing when it is not one of ours.
std::optional<LearnKey> ParseLearnedTableFileName(std::wstring_view name);

// A stored learned picture: a 24-bit bitmap of exactly the key's size, or nothing.
std::optional<Image> DecodeLearnedTable(const LearnKey& key, std::span<const std::uint8_t> bytes);

// The notice line while `percent` of the playing area is learned: "提示：正在学习球桌 45%".
std::wstring LearningProgressText(int percent);

class TableLearning {
public:
    struct Step {
        bool counted = false;         // the picture was counted
        bool pictureChanged = false;  // the picture to use for the key is new or different
        bool save = false;            // write `learned` to disk now
        bool removeStored = false;    // delete the stored learned picture of the key: it is wrong or not needed
        // The copy was compared with the picture in use: whether they agreed. Nothing when too little of
        // the playing area showed.
        std::optional<bool> agreed;
        // With pictureChanged: the learned picture to use, or nothing when the base is to be used again.
        std::optional<Image> learned;
    };

    // The picture QJX has for `key` without learning (built in, or captured beside the program).
    void UseBase(const LearnKey& key, Image picture);

    // Whether this tracking tick should copy and count the table of `key` now in view: every tick while the
    // picture in use does not agree with the screen (or is not yet known to) and right after the table's
    // kind or size changed; one tick in kLearnSampleEvery once it agrees.
    bool WantsSample(const LearnKey& key);

    // Counts a picture of table `kind`, except the pixels inside `covered` (picture coordinates); its size
    // picks the learner. The picture is also compared with the picture in use, balls aside.
    Step Add(int kind, const Image& picture, std::span<const Rect> covered = {});

    // A picture read back from disk at start: in use at once, until the learner has one of its own.
    void UseStored(const LearnKey& key, Image picture);

    // The learned picture the locator should use for `key`, or nothing when it should use the base
    // picture: the learner's once it is ready and differs from the base, else the stored one until then.
    std::optional<Image> InUse(const LearnKey& key) const;
    // The base picture of `key`, or null.
    const Image* Base(const LearnKey& key) const;
    // The learner's picture of `key` once ready (in use or not), or nothing.
    std::optional<Image> Learned(const LearnKey& key) const;
    // The learner of `key`, or null before its first picture.
    const TableLearner* Learner(const LearnKey& key) const;

    // The notice for `key`: the progress while the picture in use did not agree with the last copy, or
    // before any copy when QJX has no picture of it at all; else empty. Empty for keys of no aimable kind.
    std::wstring Notice(const LearnKey& key) const;

    // Everything learned is dropped.
    void Clear();

    // Every key something is known of.
    std::vector<LearnKey> Keys() const;

    // The memory held: the counts, the base pictures and stored pictures not yet replaced.
    std::size_t MemoryBytes() const;

private:
    // The learned picture itself is not kept: the learner makes it again when asked, and a digest tells
    // whether it changed. Memory goes to the counts and the base pictures only.
    struct Entry {
        std::optional<TableLearner> learner;
        std::optional<Image> base;
        std::optional<Image> stored;   // read from disk; in use until the learner is ready
        bool onDisk = false;           // a learned picture of the key is stored
        std::optional<bool> agrees;    // the last copy's verdict on the picture in use
        int disagreeing = 0;           // copies in a row that disagreed with it
        std::optional<std::uint64_t> learnedDigest;  // of the learner's last picture, once ready
        bool learnedDiffers = false;   // that picture does not agree with the base
        int savedAt = -1;              // PicturesSeen() when last written; -1: never
    };
    static bool Agrees(const Image& learned, const Image& base, const Rect& area);
    // The picture a ready learner's never-seen pixels keep: the stored one, else the base.
    static const Image* Fallback(const Entry& e) { return e.stored ? &*e.stored : e.base ? &*e.base : nullptr; }
    // How the copy compares with the picture in use, over the uncovered playing area.
    static std::optional<bool> Compare(const Entry& e, const Image& copy, const Rect& area,
                                       std::span<const Rect> covered);
    std::map<LearnKey, Entry> entries_;
    std::optional<LearnKey> sampled_;  // the key of the last tick that wanted a copy
    int skipped_ = 0;                  // ticks since then that did not
};

// After a tracking tick: the screen rectangle to copy and learn, or nothing when this tick must not learn.
// It learns only outside an aim, when the screen shows the table the tick recognised (its probes read it
// now, the game's frame shows at its corner), and the part to copy, the picture's size at the window's top
// left, is on `screen` (the desktop's rectangle); the rest of the window need not be.
struct LearnCapture {
    LearnKey key;
    Rect screenRect;
};
std::optional<LearnCapture> PlanLearning(const AimState& state, Platform& platform, const Rect& screen);

// PlanLearning for a tick the learning wants to sample (TableLearning::WantsSample), or nothing; a tick
// it does not want costs no look at the screen.
std::optional<LearnCapture> PlanSample(TableLearning& learning, const AimState& state, Platform& platform,
                                       const Rect& screen);

// The learning part of a tracking tick, run right after TrackingTick: when PlanLearning allows it, copies
// the template-sized top of the game window through `capture`, counts it, and puts a new learned picture of
// the template's size in use as the locator's picture of that kind. Returns what the picture did and
// which key it was counted for. The picture the locator uses is the learned one in use, or the base.
struct LearnTickResult {
    TableLearning::Step step;
    std::optional<LearnKey> key;
};
// The pixels under `covered` (screen rectangles of windows lying over the table) are left out of the
// counts. Asks the learning whether this tick is one to sample at all.
LearnTickResult LearnAfterTick(TableLearning& learning, const AimState& state, Platform& platform,
                               ScreenCapture& capture, const Rect& screen, std::span<const Rect> covered = {});
// The same once the plan is made and this tick is one to sample.
LearnTickResult LearnPlanned(TableLearning& learning, const LearnCapture& plan, Platform& platform,
                             ScreenCapture& capture, std::span<const Rect> covered = {});

// The text for the notice line: the progress for the table of this tick, or empty. `state` says which
// table and window the last tracking tick saw; a stretched window also says its scale, until there is a
// picture for it (learned, or captured in `surfaces`).
std::wstring LearningNotice(const TableLearning& learning, const AimState& state, Surfaces& surfaces);

// What the notice line says of learning after a tracking tick: the progress (and a stretched window's scale)
// while the table in view is being learned; nothing when no table is in view (`tableInView` false: no game,
// minimised, covered or unrecognised) or its picture is ready.
void TellLearning(Notices* notices, const TableLearning& learning, const AimState& state, Surfaces& surfaces,
                  bool tableInView);
extern const wchar_t kLearningAdvice[];

// The learned pictures of stretched game windows, as the locator asks for them. Making a learned picture
// takes milliseconds, so the one in use for each key is kept here and refreshed only when it changes.
class LearnedScaledTables final : public ScaledTables {
public:
    explicit LearnedScaledTables(const TableLearning& learning) : learning_(learning) {}
    // Takes the picture now in use for `key` (a stretched window's) after it changed or was loaded.
    void Refresh(const LearnKey& key);
    std::shared_ptr<const Image> Find(int kind, int width, int height) override;
    int LearnedPercent(int kind, int width, int height) override;

private:
    const TableLearning& learning_;
    std::map<LearnKey, std::shared_ptr<const Image>> inUse_;
};

}  // namespace qjx
