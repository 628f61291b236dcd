#include "table/table_learner.h"

#include <algorithm>
#include <cmath>

#include "tracking/table_classifier.h"

namespace qjx {
namespace {

constexpr std::uint32_t kColourMask = 0x00FFFFFFu;
constexpr int kCountShift = 24;
constexpr float kBallRadius[5] = {0.0f, 10.2f, 13.2f, 12.6f, 16.0f};

int Count(std::uint32_t slot) { return int(slot >> kCountShift); }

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
    slots_.assign(std::size_t(width_) * std::size_t(height_) * kLearnCandidates, 0u);
}

bool TableLearner::SettledSlot(std::uint32_t slot, int window) {
    const int n = Count(slot);
    return n >= kLearnMinCount && 2 * n > window;
}

std::uint32_t TableLearner::Leading(std::size_t pixel) const {
    const std::uint32_t* s = &slots_[pixel * kLearnCandidates];
    std::uint32_t best = s[0];
    for (int j = 1; j < kLearnCandidates; ++j)
        if (Count(s[j]) > Count(best)) best = s[j];
    return best;
}

bool TableLearner::Update(const Image& picture) {
    if (picture.width != width_ || picture.height != height_ ||
        picture.pixels.size() != std::size_t(width_) * std::size_t(height_))
        return false;
    if (window_ >= kLearnWindow) {
        // Older pictures weigh half from here on. Done before counting, so the verdicts after an update
        // and the picture read later agree.
        for (std::uint32_t& slot : slots_) slot = (slot & kColourMask) | (std::uint32_t(Count(slot) / 2) << kCountShift);
        window_ /= 2;
    }
    ++pictures_;
    ++window_;
    std::size_t settled = 0;
    std::uint32_t* s = slots_.data();
    const Colour* in = picture.pixels.data();
    for (int y = 0; y < height_; ++y) {
        const bool areaRow = y >= area_.top && y < area_.bottom;
        for (int x = 0; x < width_; ++x, s += kLearnCandidates, ++in) {
            const std::uint32_t v = *in & kColourMask;
            int hit = -1;
            for (int j = 0; j < kLearnCandidates; ++j)
                if ((s[j] & kColourMask) == v) {
                    hit = j;
                    break;
                }
            if (hit >= 0) {
                if (Count(s[hit]) < 255) s[hit] += 1u << kCountShift;
            } else {
                // A new value takes the place of the least seen one; the counts of the others stay as
                // they are, so a count never exceeds how often its value was really seen.
                hit = 0;
                for (int j = 1; j < kLearnCandidates; ++j)
                    if (Count(s[j]) <= Count(s[hit])) hit = j;
                s[hit] = v | (1u << kCountShift);
            }
            if (hit != 0) std::swap(s[0], s[hit]);  // the latest value goes first
            if (areaRow && x >= area_.left && x < area_.right) {
                std::uint32_t best = s[0];
                for (int j = 1; j < kLearnCandidates; ++j)
                    if (Count(s[j]) > Count(best)) best = s[j];
                if (SettledSlot(best, window_)) ++settled;
            }
        }
    }
    settledInArea_ = settled;
    if (settledInArea_ == areaPixels_) ready_ = true;
    return true;
}

int TableLearner::SettledPercent() const {
    if (areaPixels_ == 0) return pictures_ > 0 ? 100 : 0;
    return int(settledInArea_ * 100 / areaPixels_);
}

bool TableLearner::Settled(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    return SettledSlot(Leading(std::size_t(y) * std::size_t(width_) + std::size_t(x)), window_);
}

Image TableLearner::Picture() const {
    Image out(width_, height_);
    for (std::size_t i = 0; i < out.pixels.size(); ++i) {
        const std::uint32_t best = Leading(i);
        out.pixels[i] = (SettledSlot(best, window_) ? best : slots_[i * kLearnCandidates]) & kColourMask;
    }
    return out;
}

}  // namespace qjx
