#pragma once
// Learning the bare table from what the screen shows during ordinary play. Per pixel a few candidate
// values are counted; a value that holds the majority of the recent pictures is the table there, so
// balls, cue lines and dialogs that come and go never become part of the picture.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/types.h"

namespace qjx {

// Values counted per pixel. Three hold the cloth, a ball resting on it for a while and one passing
// thing at once without the cloth's count being thrown away.
inline constexpr int kLearnCandidates = 3;
// The rolling window: when this many pictures have been counted, every count is halved, so older
// pictures weigh less and less and a changed table is learned again within about half a window.
inline constexpr int kLearnWindow = 120;
// A value must have been seen this many times, as well as in more than half of the pictures that showed
// the pixel, before it is taken for the table: the first few pictures alone may all show a dialog.
inline constexpr int kLearnMinCount = 12;
// The learned picture is usable once at least this share of the playing area, in percent, has been seen
// and all of that is settled: a window kept over a corner of the table does not hold the rest back.
inline constexpr int kLearnSeenPercent = 75;

// The playing area of table kind 1..4 in its template's pixels: the rectangle of the six pockets grown by
// a ball radius (balls are only ever there). Empty for any other kind.
Rect LearnPlayingArea(int kind);

class TableLearner {
public:
    // A learner for pictures of `width` x `height`; `playingArea` is clipped to the picture.
    TableLearner(int width, int height, Rect playingArea);

    // Counts one picture, except the pixels inside `covered` (picture coordinates): another window lay
    // over them, so they show nothing of the table. A picture of another size is refused (false) and
    // changes nothing.
    bool Update(const Image& picture, std::span<const Rect> covered = {});

    // True once the seen part of the playing area (at least kLearnSeenPercent of it) has been settled at
    // the same time; it stays true.
    bool Ready() const { return ready_; }
    // The share of settled playing-area pixels after the last update, 0..100, rounded down.
    int SettledPercent() const;
    // True when the pixel's leading value is the table there.
    bool Settled(int x, int y) const;
    // True when the pixel showed in enough of the recent pictures to be judged at all (kLearnMinCount).
    bool Seen(int x, int y) const;
    // The learned picture: each settled pixel its leading value, every other seen pixel its latest value,
    // a pixel hardly ever seen `fallback`'s value there (when given and of the same size) or its latest.
    Image Picture(const Image* fallback = nullptr) const;

    int Width() const { return width_; }
    int Height() const { return height_; }
    int PicturesSeen() const { return pictures_; }
    // The memory the counts take.
    std::size_t MemoryBytes() const;

private:
    bool SettledAt(std::size_t pixel) const;
    int WindowAt(std::size_t pixel) const { return window_ - (missed_.empty() ? 0 : int(missed_[pixel])); }
    std::uint32_t Latest(std::size_t pixel) const;
    void CountOther(std::size_t pixel, std::uint32_t value);
    void CountRun(std::size_t from, std::size_t to, const Colour* in, bool inArea, std::size_t& settled,
                  std::size_t& seen);
    void Halve();

    int width_;
    int height_;
    Rect area_;
    std::size_t areaPixels_ = 0;
    // kLearnCandidates planes of one slot per pixel: the colour in the low 24 bits, its count in the next
    // 7 (a count never exceeds kLearnWindow), the top bit marking the latest value seen when it is not the
    // first plane's (then set on the first plane and on the one holding it). The first plane always holds
    // the leading value, so the common case, the pixel showing it again, touches only that.
    std::vector<std::uint32_t> slots_[kLearnCandidates];
    // Per pixel, how many of the window's pictures did not show it (covered); empty until one did not.
    std::vector<std::uint8_t> missed_;
    int window_ = 0;  // pictures counted, older ones at their halved weight
    int pictures_ = 0;
    std::size_t settledInArea_ = 0;
    bool ready_ = false;
};

}  // namespace qjx
