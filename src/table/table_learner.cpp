#include "table/table_learner.h"

#include <algorithm>
#include <cmath>

#include "tracking/table_classifier.h"

namespace qjx {
namespace {

constexpr std::uint32_t kColourMask = 0x00FFFFFFu;
constexpr int kCountShift = 24;
constexpr std::uint32_t kCountBits = 0x7Fu << kCountShift;
constexpr std::uint32_t kOne = 1u << kCountShift;
constexpr std::uint32_t kLatest = 0x80000000u;
static_assert(kLearnWindow < 128, "a count must fit in its seven bits");
constexpr float kBallRadius[5] = {0.0f, 10.2f, 13.2f, 12.6f, 16.0f};

int Count(std::uint32_t slot) { return int((slot & kCountBits) >> kCountShift); }

}  // namespace

Rect LearnPlayingArea(int kind) {
    if (kind < 1 || kind > 4) return {};
    const PocketGeometry& g = kPocketGeometry[kind];
    const int grow = int(std::ceil(kBallRadius[kind]));
    const int top = std::min({g.top[0], g.top[1], g.top[2]});
    const int bottom = std::max({g.bottom[0], g.bottom[1], g.bottom[2]});
    return {g.x[0] - grow, top - grow, g.x[2] + grow + 1, bottom + grow + 1};
}

TableLearner::TableLearner(int width, int height, Rect playingArea)
    : width_(std::max(width, 0)), height_(std::max(height, 0)) {
    area_ = {std::clamp(playingArea.left, 0, width_), std::clamp(playingArea.top, 0, height_),
             std::clamp(playingArea.right, 0, width_), std::clamp(playingArea.bottom, 0, height_)};
    if (area_.right < area_.left) area_.right = area_.left;
    if (area_.bottom < area_.top) area_.bottom = area_.top;
    areaPixels_ = std::size_t(area_.Width()) * std::size_t(area_.Height());
    for (auto& plane : slots_) plane.assign(std::size_t(width_) * std::size_t(height_), 0u);
}

std::size_t TableLearner::MemoryBytes() const {
    std::size_t bytes = sizeof(*this) + missed_.capacity();
    for (const auto& plane : slots_) bytes += plane.capacity() * sizeof(std::uint32_t);
    return bytes;
}

bool TableLearner::SettledAt(std::size_t pixel) const {
    const int n = Count(slots_[0][pixel]);
    return n >= kLearnMinCount && 2 * n > WindowAt(pixel);
}

std::uint32_t TableLearner::Latest(std::size_t pixel) const {
    // The first plane's mark says the latest value is in another plane, whose mark says which.
    if (!(slots_[0][pixel] & kLatest)) return slots_[0][pixel];
    for (int j = 1; j < kLearnCandidates; ++j)
        if (slots_[j][pixel] & kLatest) return slots_[j][pixel];
    return slots_[0][pixel];
}

void TableLearner::Halve() {
    for (auto& plane : slots_)
        for (std::uint32_t& slot : plane) slot = (slot & ~kCountBits) | (std::uint32_t(Count(slot) / 2) << kCountShift);
    for (std::uint8_t& m : missed_) m = std::uint8_t(m / 2);
    window_ /= 2;
}

// A value other than the leading one: counted in the other planes, the least seen one giving way to it.
void TableLearner::CountOther(std::size_t i, std::uint32_t v) {
    std::uint32_t* s[kLearnCandidates] = {&slots_[0][i], &slots_[1][i], &slots_[2][i]};
    int hit = -1;
    for (int j = 1; j < kLearnCandidates; ++j)
        if (((*s[j] ^ v) & kColourMask) == 0) hit = j;
    if (hit >= 0) {
        *s[hit] += kOne;
    } else {
        // A new value takes the place of the least seen one; the counts of the others stay as they are,
        // so a count never exceeds how often its value was really seen.
        hit = 0;
        for (int j = 1; j < kLearnCandidates; ++j)
            if (Count(*s[j]) <= Count(*s[hit])) hit = j;
        *s[hit] = v | kOne;
    }
    if (hit != 0 && Count(*s[hit]) > Count(*s[0])) {
        std::swap(*s[0], *s[hit]);  // the leader goes first
        hit = 0;
    }
    for (std::uint32_t* slot : s) *slot &= ~kLatest;
    if (hit != 0) {
        *s[0] |= kLatest;
        *s[hit] |= kLatest;
    }
}

// The tight loop, in passes the compiler can vectorise, a short stretch at a time so the later passes
// find it in the cache: most pixels show their leading value again, which only adds one to the first plane
// (and clears its mark that the latest value is elsewhere); the few others are counted one by one.
void TableLearner::CountRun(std::size_t from, std::size_t to, const Colour* in, bool inArea, std::size_t& settled,
                            std::size_t& seen) {
    constexpr std::size_t kStretch = 64;
    // Without covered pixels every pixel's window is the same, and settled means a count of at least this.
    const bool plain = missed_.empty();
    const std::uint32_t least = std::uint32_t(std::max(kLearnMinCount, window_ / 2 + 1)) << kCountShift;
    const bool judged = window_ >= kLearnMinCount;
    for (std::size_t start = from; start < to; start += kStretch, in += kStretch) {
        std::uint32_t* const p0 = slots_[0].data() + start;
        const std::size_t n = std::min(kStretch, to - start);
        std::uint32_t others = 0;
        std::size_t count = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t s0 = p0[i];
            const std::uint32_t diff = (s0 ^ in[i]) & kColourMask;
            const std::uint32_t next = diff == 0 ? (s0 + kOne) & ~kLatest : s0;
            p0[i] = next;
            others |= diff;
            count += (next & kCountBits) >= least;
        }
        if (others != 0)
            for (std::size_t i = 0; i < n; ++i)
                if ((p0[i] ^ in[i]) & kColourMask) {
                    count -= (p0[i] & kCountBits) >= least;
                    CountOther(start + i, in[i] & kColourMask);
                    count += (p0[i] & kCountBits) >= least;
                }
        if (!inArea || !judged) continue;
        if (plain) {
            seen += n;
            settled += count;
            continue;
        }
        const std::uint8_t* const missed = missed_.data() + start;
        for (std::size_t i = 0; i < n; ++i) {
            const int w = window_ - int(missed[i]);
            const int c = Count(p0[i]);
            seen += w >= kLearnMinCount;
            settled += c >= kLearnMinCount && 2 * c > w;
        }
    }
}

bool TableLearner::Update(const Image& picture, std::span<const Rect> covered) {
    if (picture.width != width_ || picture.height != height_ ||
        picture.pixels.size() != std::size_t(width_) * std::size_t(height_))
        return false;
    // Older pictures weigh half from here on. Done before counting, so the verdicts after an update and the
    // picture read later agree.
    if (window_ >= kLearnWindow) Halve();
    ++pictures_;
    ++window_;
    std::size_t settled = 0, seen = 0;
    std::vector<std::pair<int, int>> hidden;  // the row's covered spans, sorted
    for (int y = 0; y < height_; ++y) {
        const std::size_t row = std::size_t(y) * std::size_t(width_);
        const Colour* in = picture.pixels.data() + row;
        const bool areaRow = y >= area_.top && y < area_.bottom;
        // Counts [x0, x1) of this row, in up to three runs: before, inside and after the playing area.
        auto visible = [&](int x0, int x1) {
            if (x0 >= x1) return;
            if (!areaRow) return CountRun(row + x0, row + x1, in + x0, false, settled, seen);
            const int a = std::clamp(area_.left, x0, x1), b = std::clamp(area_.right, a, x1);
            CountRun(row + x0, row + a, in + x0, false, settled, seen);
            CountRun(row + a, row + b, in + a, true, settled, seen);
            CountRun(row + b, row + x1, in + b, false, settled, seen);
        };
        hidden.clear();
        for (const Rect& r : covered)
            if (y >= r.top && y < r.bottom && r.left < width_ && r.right > 0 && r.left < r.right)
                hidden.emplace_back(std::max(r.left, 0), std::min(r.right, width_));
        if (hidden.empty()) {
            visible(0, width_);
            continue;
        }
        if (missed_.empty()) missed_.assign(std::size_t(width_) * std::size_t(height_), 0);
        std::sort(hidden.begin(), hidden.end());
        int x = 0;
        for (const auto& [l, r] : hidden) {
            visible(x, l);
            for (int c = std::max(x, l); c < r; ++c) ++missed_[row + std::size_t(c)];
            x = std::max(x, r);
        }
        visible(x, width_);
    }
    settledInArea_ = settled;
    if (areaPixels_ == 0 ||
        (seen > 0 && settled == seen && seen * 100 >= areaPixels_ * std::size_t(kLearnSeenPercent)))
        ready_ = true;
    return true;
}

int TableLearner::SettledPercent() const {
    if (areaPixels_ == 0) return pictures_ > 0 ? 100 : 0;
    return int(settledInArea_ * 100 / areaPixels_);
}

bool TableLearner::Settled(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    return SettledAt(std::size_t(y) * std::size_t(width_) + std::size_t(x));
}

bool TableLearner::Seen(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    return WindowAt(std::size_t(y) * std::size_t(width_) + std::size_t(x)) >= kLearnMinCount;
}

Image TableLearner::Picture(const Image* fallback) const {
    Image out(width_, height_);
    if (fallback && (fallback->width != width_ || fallback->height != height_ ||
                     fallback->pixels.size() != out.pixels.size()))
        fallback = nullptr;
    for (std::size_t i = 0; i < out.pixels.size(); ++i) {
        if (SettledAt(i)) out.pixels[i] = slots_[0][i] & kColourMask;
        else if (fallback && WindowAt(i) < kLearnMinCount) out.pixels[i] = fallback->pixels[i];
        else out.pixels[i] = Latest(i) & kColourMask;
    }
    return out;
}

}  // namespace qjx
