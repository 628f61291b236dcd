#pragma once
// Learning the bare table from what the screen shows during ordinary play. Per pixel a few candidate
// values are counted; a value that holds the majority of the recent pictures is the table there, so
// balls, cue lines and dialogs that come and go never become part of the picture.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace qjx {

// Values counted per pixel. Three hold the cloth, a ball resting on it for a while and one passing
// thing at once without the cloth's count being thrown away.
inline constexpr int kLearnCandidates = 3;
// The rolling window: when this many pictures have been counted, every count is halved, so older
// pictures weigh less and less and a changed table is learned again within about half a window.
inline constexpr int kLearnWindow = 120;
// A value must have been seen this many times, as well as in more than half of the window's pictures,
// before it is taken for the table: the first few pictures alone may all show a dialog.
inline constexpr int kLearnMinCount = 12;

// The playing area of table kind 1..4 in its template's pixels: the rectangle of the six pockets grown by
// a ball radius (balls are only ever there). Empty for any other kind.
Rect LearnPlayingArea(int kind);

class TableLearner {
public:
    // A learner for pictures of `width` x `height`; `playingArea` is clipped to the picture.
    TableLearner(int width, int height, Rect playingArea);

    // Counts one picture. A picture of another size is refused (false) and changes nothing.
    bool Update(const Image& picture);

    // True once every pixel of the playing area has been settled at the same time; it stays true.
    bool Ready() const { return ready_; }
    // The share of settled playing-area pixels after the last update, 0..100, rounded down.
    int SettledPercent() const;
    // True when the pixel's leading value is the table there.
    bool Settled(int x, int y) const;
    // The learned picture: each settled pixel its leading value, every other pixel its latest value.
    Image Picture() const;

    int Width() const { return width_; }
    int Height() const { return height_; }
    int PicturesSeen() const { return pictures_; }
    // The memory the counts take.
    std::size_t MemoryBytes() const { return slots_.capacity() * sizeof(std::uint32_t) + sizeof(*this); }

private:
    static bool SettledSlot(std::uint32_t slot, int window);
    std::uint32_t Leading(std::size_t pixel) const;

    int width_;
    int height_;
    Rect area_;
    std::size_t areaPixels_ = 0;
    // kLearnCandidates per pixel: the colour in the low 24 bits, its count in the high 8. The first slot
    // always holds the latest value seen.
    std::vector<std::uint32_t> slots_;
    int window_ = 0;  // pictures counted, older ones at their halved weight
    int pictures_ = 0;
    std::size_t settledInArea_ = 0;
    bool ready_ = false;
};

}  // namespace qjx
