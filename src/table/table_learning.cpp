/*
 * Learns what each table looks like from copies of the game window, and decides for each kind and
 * picture size whether a learned picture, a stored one or the base is in use. On a tick,
 * PlanSample asks WantsSample and then looks at the screen; LearnPlanned copies the planned
 * rectangle and hands it to Add. Add counts the copy, renews the learned picture, compares the
 * copy with the picture in use, and returns a Step telling the caller what to save, delete or
 * swap. These steps share the map of entries and one sampling counter. LearnedScaledTables holds
 * finished pictures for stretched windows and follows a change only when Refresh is called.
 */
#include "table/table_learning.h"

#include <algorithm>

#include "table/bmp.h"
#include "table/templates.h"
#include "core/display_scale.h"
#include "tracking/table_classifier.h"
#include "tracking/tracking_tick.h"

namespace qjx {

std::optional<LearnKey> NativeLearnKey(int kind) {
    const auto size = TemplateSizeOf(kind);
    if (!size) return std::nullopt;
    return LearnKey{kind, size->width, size->height};
}

// An unscaled window gets the template's size whatever its own size is, so PlanLearning has to
// check separately that the window is large enough.
std::optional<LearnKey> LearnKeyFor(const AimState& state) {
    if (ValidScalePercent(state.GameScalePercent) == kUnscaledPercent) return NativeLearnKey(state.TableKind);
    const auto size = ScaledTemplateSize(state.TableKind, state.GameWidth, state.GameHeight);
    if (!size) return std::nullopt;
    return LearnKey{state.TableKind, size->width, size->height};
}

Rect LearnPlayingArea(const LearnKey& key) {
    const auto size = TemplateSizeOf(key.kind);
    if (!size) return {};
    const Rect a = LearnPlayingArea(key.kind);
    if (key.width == size->width && key.height == size->height) return a;
    // A scaled picture: the same part of it, rounded outwards.
    auto scaleDown = [](int v, int to, int from) { return int((long long)v * to / from); };
    // Adding from - 1 before dividing rounds up: 101 scaled from 100 to 150 is 151.5, so scaleDown
    // gives 151 and this gives 152. Right and bottom are exclusive edges, so rounding them up
    // keeps the partly covered last column and row. The product is taken in long long because it
    // may not fit an int.
    auto scaleUp = [](int v, int to, int from) { return int(((long long)v * to + from - 1) / from); };
    return {scaleDown(a.left, key.width, size->width), scaleDown(a.top, key.height, size->height),
            scaleUp(a.right, key.width, size->width), scaleUp(a.bottom, key.height, size->height)};
}

// ParseLearnedTableFileName must accept exactly what this writes; the two change together.
std::wstring LearnedTableFileName(const LearnKey& key) {
    return L"table" + std::to_wstring(key.kind) + L"-" + std::to_wstring(key.width) + L"x" +
           std::to_wstring(key.height) + L".bmp";
}

std::optional<LearnKey> ParseLearnedTableFileName(std::wstring_view name) {
    // Reads at most six digits, so the value fits an int; a seventh digit stays unread and makes
    // the next literal fail. A leading zero is refused, which leaves one spelling for each key:
    // "table1-0800x600.bmp" is no match. A lone 0 passes here and is refused by the range check at
    // the end.
    auto number = [&](std::size_t& at, int& out) {
        std::size_t start = at;
        long long v = 0;
        while (at < name.size() && name[at] >= L'0' && name[at] <= L'9' && at - start < 6) v = v * 10 + (name[at++] - L'0');
        out = int(v);
        return at > start && (at == start + 1 || name[start] != L'0');
    };
    // The position moves only past text that matched, so it stays within the name and substr
    // cannot throw; at the end it yields an empty view, which simply fails to match.
    auto literal = [&](std::size_t& at, std::wstring_view text) {
        if (name.substr(at, text.size()) != text) return false;
        at += text.size();
        return true;
    };
    LearnKey key;
    std::size_t at = 0;
    if (!literal(at, L"table") || !number(at, key.kind) || !literal(at, L"-") || !number(at, key.width) ||
        !literal(at, L"x") || !number(at, key.height) || !literal(at, L".bmp") || at != name.size())
        return std::nullopt;
    // The cast keeps only the low eight bits, so a kind of 257 would look like 1; the test against
    // 4 uses the whole number and refuses it.
    if (!AimableKind(std::uint8_t(key.kind)) || key.kind > 4 || key.width <= 0 || key.height <= 0) return std::nullopt;
    return key;
}

// The size must be that of the key, because the picture is later read at the same coordinates as a
// copy of that size. The pixel count is checked too, since Compare indexes the pixels directly.
std::optional<Image> DecodeLearnedTable(const LearnKey& key, std::span<const std::uint8_t> bytes) {
    auto image = DecodeBmp24(bytes);
    if (!image || image->width != key.width || image->height != key.height ||
        image->pixels.size() != std::size_t(key.width) * std::size_t(key.height))
        return std::nullopt;
    return image;
}

std::wstring LearningProgressText(int percent) {
    return L"提示：正在学习球桌 " + std::to_wstring(percent) + L"%";
}

// Compares the learner's picture with the base inside the area, clipped to the picture. Of 1000
// pixels, 900 equal ones agree and 899 do not. Pictures of different sizes, or an area with no
// pixels in the picture, count as not agreeing.
bool TableLearning::Agrees(const Image& learned, const Image& base, const Rect& area) {
    if (learned.width != base.width || learned.height != base.height || learned.pixels.size() != base.pixels.size())
        return false;
    std::size_t same = 0, all = 0;
    for (int y = std::max(area.top, 0); y < std::min(area.bottom, learned.height); ++y)
        for (int x = std::max(area.left, 0); x < std::min(area.right, learned.width); ++x, ++all)
            same += learned.At(x, y) == base.At(x, y);
    return all > 0 && same * 100 >= all * std::size_t(kLearnAgreePercent);
}

// Touches nothing else in the entry. Add works out learnedDiffers only when the learned picture
// changes, so the base should be given before learning starts.
void TableLearning::UseBase(const LearnKey& key, Image picture) { entries_[key].base = std::move(picture); }

namespace {
// Takes a whole pixel at each step, not a byte. The result serves only to tell whether the
// learner's picture changed since the last one, without keeping that picture.
std::uint64_t Digest(const std::vector<Colour>& pixels) {
    std::uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (Colour c : pixels) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}
}  // namespace

// Changes the counter, so it is to be asked once a tick.
bool TableLearning::WantsSample(const LearnKey& key) {
    if (sampled_ != key) {
        sampled_ = key;
        skipped_ = 0;
        return true;
    }
    const auto it = entries_.find(key);
    // The counter moves only when the entry exists and its last verdict was agreement, as the
    // earlier conditions end the test first. With kLearnSampleEvery at 30, 29 ticks are passed
    // over and the 30th is sampled.
    if (it == entries_.end() || !it->second.agrees.value_or(false) || ++skipped_ >= kLearnSampleEvery) {
        skipped_ = 0;
        return true;
    }
    return false;
}

// False means the picture in use is wrong or there is none, which keeps the sampling at every
// tick; nothing means the copy showed too little to judge.
std::optional<bool> TableLearning::Compare(const Entry& e, const Image& copy, const Rect& area,
                                           std::span<const Rect> covered) {
    // The learner's picture is not kept: its pixels are read from the counts as they are compared.
    const bool learnedInUse = e.learnedDigest && e.learnedDiffers;
    // The stored picture counts only until the learner has one of its own. If that one agrees with
    // the base, the base is compared even while a stored picture is still held.
    const Image* picture = learnedInUse                       ? nullptr
                           : e.stored && !e.learnedDigest ? &*e.stored
                           : e.base                       ? &*e.base
                                                          : nullptr;
    if (!learnedInUse && !picture) return false;
    // A learned picture needs no such check: its learner was built for the key, and Add takes the
    // key's size from this copy.
    if (picture && (picture->width != copy.width || picture->height != copy.height)) return false;
    std::optional<Image> learned;
    if (learnedInUse) learned = e.learner->Picture(Fallback(e));
    const Image& expected = learnedInUse ? *learned : *picture;
    std::size_t same = 0, all = 0;
    std::vector<Rect> row;
    for (int y = std::max(area.top, 0); y < std::min(area.bottom, copy.height); ++y) {
        // Only the rectangles that cross this row are kept, so the pixel loop below tests no
        // others.
        row.clear();
        for (const Rect& r : covered)
            if (y >= r.top && y < r.bottom) row.push_back(r);
        const int left = std::max(area.left, 0), right = std::min(area.right, copy.width);
        // Asking for right > left also keeps a negative width from turning into a huge unsigned
        // count.
        if (row.empty() && right > left) {
            // Nothing covers this row, as in nearly every sample: a straight pass the compiler vectorises.
            const Colour* seen = &copy.pixels[std::size_t(y) * std::size_t(copy.width)];
            const Colour* want = &expected.pixels[std::size_t(y) * std::size_t(expected.width)];
            std::size_t equal = 0;
            // Only the low 24 bits count; a difference in the top byte is no difference in colour.
            for (int x = left; x < right; ++x) equal += ((seen[x] ^ want[x]) & 0xFFFFFFu) == 0;
            all += std::size_t(right - left);
            same += equal;
            continue;
        }
        for (int x = left; x < right; ++x) {
            bool hidden = false;
            for (const Rect& r : row) hidden = hidden || (x >= r.left && x < r.right);
            if (hidden) continue;
            ++all;
            same += ((copy.At(x, y) ^ expected.At(x, y)) & 0xFFFFFFu) == 0;
        }
    }
    // A copy that shows less than half of the playing area tells nothing either way.
    const std::size_t areaPixels = std::size_t(std::max(area.Width(), 0)) * std::size_t(std::max(area.Height(), 0));
    // With an area of 1000 pixels, 499 visible ones give no verdict and 500 do. The area is
    // measured before clipping, so a part outside the copy counts as hidden.
    if (all == 0 || 2 * all < areaPixels) return std::nullopt;
    return same * 100 >= all * std::size_t(kLearnAgreePercent);
}

// The order matters: the copy is counted and the learned picture renewed first, so the comparison
// judges the picture in use after this copy. A copy the learner refuses is not compared either,
// and leaves the last verdict and the run of disagreements alone.
TableLearning::Step TableLearning::Add(int kind, const Image& picture, std::span<const Rect> covered) {
    Step step;
    // Refused before the map is touched, so a bad kind or size leaves no empty entry behind.
    if (kind < 1 || kind > 4 || picture.width <= 0 || picture.height <= 0) return step;
    const LearnKey key{kind, picture.width, picture.height};
    const Rect area = LearnPlayingArea(key);
    Entry& e = entries_[key];
    if (!e.learner) e.learner.emplace(key.width, key.height, area);
    step.counted = e.learner->Update(picture, covered);
    if (!step.counted) return step;
    if (e.learner->Ready()) {
        Image now = e.learner->Picture(Fallback(e));
        const std::uint64_t digest = Digest(now.pixels);
        // True for the first ready picture as well, since an empty digest differs from any value.
        // While the picture stays the same, nothing is saved or swapped here.
        if (e.learnedDigest != digest) {
            // Whether the locator's picture changes: a new learned picture in use, or a learned or stored one
            // giving way to the base.
            const bool otherInUse = e.learnedDigest ? e.learnedDiffers : e.stored.has_value();
            e.learnedDigest = digest;
            e.learnedDiffers = !e.base || !Agrees(now, *e.base, area);
            // When the base was in use and the new picture agrees with it, the locator's picture
            // stays as it is and this remains false.
            step.pictureChanged = e.learnedDiffers || otherInUse;
            if (e.learnedDiffers) {
                const int seen = e.learner->PicturesSeen();
                // The first learned picture is saved at once. After a save at 40 pictures, a
                // change at 55 is not written, but a change at 70 or later is.
                if (e.savedAt < 0 || seen - e.savedAt >= kLearnSaveEvery) {
                    step.save = true;
                    e.savedAt = seen;
                    // Set when the save is asked for, without waiting for the caller's write, so
                    // that a later step can ask for the file's removal.
                    e.onDisk = true;
                }
                step.learned = std::move(now);
            } else if (e.onDisk) {
                // The base picture shows this table: a stored learned one would only start the next run wrong.
                step.removeStored = true;
                e.onDisk = false;
                e.stored.reset();
                e.savedAt = -1;
            }
        }
    }
    step.agreed = Compare(e, picture, area, covered);
    // A copy that is mostly covered neither breaks nor lengthens the run of disagreements.
    if (!step.agreed) return step;
    e.agrees = step.agreed;
    if (*step.agreed) {
        e.disagreeing = 0;
        return step;
    }
    // Up to the tenth disagreement in a row only the verdict changes, which brings back sampling
    // at every tick and the progress notice; one agreeing copy starts the run again.
    if (++e.disagreeing < kLearnDisagreeSamples) return step;
    e.disagreeing = 0;
    // The screen no longer shows what the learned (or stored) picture does: it is dropped, the base is in
    // use again, and a learner that was done starts anew; one still at work is learning the screen as it is.
    const bool learnedInUse = e.learnedDigest ? e.learnedDiffers : e.stored.has_value();
    // The base is in use and the learner is still at work, so there is nothing to drop; the run
    // starts again from zero.
    if (!learnedInUse && !e.learner->Ready()) return step;
    if (e.learner->Ready()) e.learner.emplace(key.width, key.height, area);
    e.learnedDigest.reset();
    e.learnedDiffers = false;
    e.stored.reset();
    e.savedAt = -1;
    step.pictureChanged = step.pictureChanged || learnedInUse;
    // The picture may have been made earlier in this same call. It is withdrawn together with its
    // save, or the caller would be told to write and delete the same file.
    step.learned.reset();
    step.save = false;
    if (e.onDisk) {
        step.removeStored = true;
        e.onDisk = false;
    }
    return step;
}

// The file is noted even when the learner already has a picture, so that it can still be removed
// later; the picture itself is then not needed.
void TableLearning::UseStored(const LearnKey& key, Image picture) {
    Entry& e = entries_[key];
    e.onDisk = true;
    if (!e.learnedDigest) e.stored = std::move(picture);
}

// Makes the learned picture anew on each call, so callers that need it often should keep the
// result.
std::optional<Image> TableLearning::InUse(const LearnKey& key) const {
    const auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    const Entry& e = it->second;
    if (e.learnedDigest) return e.learnedDiffers ? std::optional<Image>(e.learner->Picture(Fallback(e))) : std::nullopt;
    return e.stored;
}

// Points into the entry: adding other keys leaves it valid, while Clear ends it and UseBase
// replaces what it shows.
const Image* TableLearning::Base(const LearnKey& key) const {
    const auto it = entries_.find(key);
    return it != entries_.end() && it->second.base ? &*it->second.base : nullptr;
}

std::optional<Image> TableLearning::Learned(const LearnKey& key) const {
    const auto it = entries_.find(key);
    if (it == entries_.end() || !it->second.learnedDigest) return std::nullopt;
    // A digest implies a learner: Add sets it only from a ready one, and a learner is replaced but
    // not removed while its entry lives.
    return it->second.learner->Picture(Fallback(it->second));
}

const TableLearner* TableLearning::Learner(const LearnKey& key) const {
    const auto it = entries_.find(key);
    return it != entries_.end() && it->second.learner ? &*it->second.learner : nullptr;
}

std::wstring TableLearning::Notice(const LearnKey& key) const {
    if (key.kind < 1 || key.kind > 4) return {};
    const auto it = entries_.find(key);
    if (it != entries_.end()) {
        const Entry& e = it->second;
        // The last verdict decides once there is one. Before that, having some picture is enough
        // for silence, so a stored picture shows no progress until a copy disagrees with it.
        if (e.agrees ? *e.agrees : (e.learnedDigest || e.stored || e.base)) return {};
    }
    const TableLearner* learner = Learner(key);
    return LearningProgressText(learner ? learner->SettledPercent() : 0);
}

// The base and stored pictures go too, so the caller has to give them again; files on disk are not
// touched.
void TableLearning::Clear() {
    entries_.clear();
    sampled_.reset();
    skipped_ = 0;
}

std::vector<LearnKey> TableLearning::Keys() const {
    std::vector<LearnKey> keys;
    for (const auto& entry : entries_) keys.push_back(entry.first);
    return keys;
}

std::size_t TableLearning::MemoryBytes() const {
    std::size_t bytes = sizeof(*this);
    for (const auto& [key, e] : entries_) {
        bytes += sizeof(e);
        if (e.learner) bytes += e.learner->MemoryBytes();
        if (e.base) bytes += e.base->pixels.capacity() * sizeof(Colour);
        if (e.stored) bytes += e.stored->pixels.capacity() * sizeof(Colour);
    }
    return bytes;
}

// The tests on the state come first because TableShownNow has to look at the screen.
std::optional<LearnCapture> PlanLearning(const AimState& state, Platform& platform, const Rect& screen) {
    // A tick inside an aim (in one of the locate's yields) must not change the picture being compared with.
    if (state.AimRunning || !AimableKind(state.TableKind)) return std::nullopt;
    const auto key = LearnKeyFor(state);
    if (!key) return std::nullopt;
    // The kind the tick kept may be from an earlier tick: the screen must show it now.
    if (!TableShownNow(state, platform)) return std::nullopt;
    // A smaller window would let the copy take in whatever lies beside or below it.
    if (state.GameWidth < key->width || state.GameHeight < key->height) return std::nullopt;
    // Only the copied part has to be on the screen: an enlarged window on a scaled laptop screen may be
    // taller than the screen while its table fits.
    const Rect copy{state.GameLeft, state.GameTop, state.GameLeft + key->width, state.GameTop + key->height};
    if (copy.left < screen.left || copy.top < screen.top || copy.right > screen.right || copy.bottom > screen.bottom)
        return std::nullopt;
    return LearnCapture{*key, copy};
}

LearnTickResult LearnPlanned(TableLearning& learning, const LearnCapture& plan, Platform& platform,
                             ScreenCapture& capture, std::span<const Rect> covered) {
    LearnTickResult result;
    Image picture;
    // With no copy the result has no key, and the learning is left as it was.
    if (!capture.Capture(plan.screenRect, picture)) return result;
    std::vector<Rect> hidden;
    // Moved from screen to picture coordinates: with the copy starting at x 100, a window at x 150
    // begins at 50. Parts outside the picture may come out negative, which Compare's range tests
    // allow.
    for (const Rect& r : covered)
        hidden.push_back(Rect{r.left - plan.screenRect.left, r.top - plan.screenRect.top, r.right - plan.screenRect.left,
                              r.bottom - plan.screenRect.top});
    result.key = plan.key;
    result.step = learning.Add(plan.key.kind, picture, hidden);
    // Only pictures of the template's size belong in the templates. For a stretched window the
    // caller gets the key and the change in the result, and LearnedScaledTables has to be
    // refreshed from them.
    if (result.step.pictureChanged && NativeLearnKey(plan.key.kind) == plan.key) {
        if (result.step.learned) platform.surfaces.templates[plan.key.kind] = *result.step.learned;
        else if (const Image* base = learning.Base(plan.key)) platform.surfaces.templates[plan.key.kind] = *base;
    }
    return result;
}

std::optional<LearnCapture> PlanSample(TableLearning& learning, const AimState& state, Platform& platform,
                                       const Rect& screen) {
    // Kind and aim are tested before WantsSample, so ticks inside an aim do not move its counter.
    // Once it has said yes the counter starts again, even if PlanLearning then finds nothing to
    // copy.
    const auto key = AimableKind(state.TableKind) && !state.AimRunning ? LearnKeyFor(state) : std::nullopt;
    if (!key || !learning.WantsSample(*key)) return std::nullopt;
    return PlanLearning(state, platform, screen);
}

LearnTickResult LearnAfterTick(TableLearning& learning, const AimState& state, Platform& platform,
                               ScreenCapture& capture, const Rect& screen, std::span<const Rect> covered) {
    const auto plan = PlanSample(learning, state, platform, screen);
    if (!plan) return {};
    return LearnPlanned(learning, *plan, platform, capture, covered);
}

std::wstring LearningNotice(const TableLearning& learning, const AimState& state, Surfaces& surfaces) {
    if (ValidScalePercent(state.GameScalePercent) != kUnscaledPercent)
        return ScaledWindowNotice(state, surfaces).value_or(std::wstring());
    const auto key = LearnKeyFor(state);
    return key ? learning.Notice(*key) : std::wstring();
}

const wchar_t kLearningAdvice[] =
    L"QJX 还没有这张球桌的图片，或游戏画面与它不再相符，正在从游戏画面学习空球桌的样子：请照常打球。学好之前可能找不到球；"
    L"想立即使用，可在空球桌时运行 QJX.exe --capture-template。";

void TellLearning(Notices* notices, const TableLearning& learning, const AimState& state, Surfaces& surfaces,
                  bool tableInView) {
    if (!notices) return;
    // An empty text is passed on as well, so the reason is set on each call and not only while
    // there is progress to tell.
    std::wstring text = tableInView ? LearningNotice(learning, state, surfaces) : std::wstring();
    // The notice line puts its own prefix before all its reasons.
    const std::wstring_view prefix = kNoticePrefix;
    if (text.compare(0, prefix.size(), prefix) == 0) text.erase(0, prefix.size());
    notices->Set(NoticeReason::Learning, std::move(text), kLearningAdvice);
}

// Has to be called after Add reports a change for the key, or Find goes on giving the old picture.
// A caller still holding that one keeps it alive through its shared pointer.
void LearnedScaledTables::Refresh(const LearnKey& key) {
    auto picture = learning_.InUse(key);
    if (picture) inUse_[key] = std::make_shared<const Image>(std::move(*picture));
    else inUse_.erase(key);
}

// Takes the window's size, not the picture's; ScaledTemplateSize turns it into the size the key
// uses.
std::shared_ptr<const Image> LearnedScaledTables::Find(int kind, int width, int height) {
    const auto size = ScaledTemplateSize(kind, width, height);
    if (!size) return nullptr;
    const auto it = inUse_.find(LearnKey{kind, size->width, size->height});
    return it != inUse_.end() ? it->second : nullptr;
}

// Read from the learner on each call, so it needs no Refresh. Zero also stands for a size without
// a template or a table not yet counted.
int LearnedScaledTables::LearnedPercent(int kind, int width, int height) {
    const auto size = ScaledTemplateSize(kind, width, height);
    if (!size) return 0;
    const TableLearner* learner = learning_.Learner(LearnKey{kind, size->width, size->height});
    return learner ? learner->SettledPercent() : 0;
}

}  // namespace qjx
