#pragma once
// How the mouse hook asks the message loop to follow the cursor: one request at a time, the latest position
// kept beside it, so a flood of moves costs one post per run. A request whose post the system refused (a
// queue full for a moment) must not be taken for one on its way: nothing would ever ask again, and the shot
// preview would stop following the cursor for good.
#include <atomic>

namespace qjx {

class MoveRequests {
public:
    // A move was noted: true when a request must be posted for it (none is on its way).
    bool Ask() noexcept { return !pending_.exchange(true); }
    // The post failed: the next move asks again.
    void Refused() noexcept { pending_.store(false); }
    // The run for the request begins and reads the latest position: a move from now on asks anew.
    void Taken() noexcept { pending_.store(false); }
    bool Pending() const noexcept { return pending_.load(); }

private:
    std::atomic<bool> pending_{false};
};

// Posts with `post` until it goes through, waiting with `wait` between tries, while `alive` says the window
// is still there. False when it went before the post could be made.
template <class Post, class Alive, class Wait>
bool PostUntilTaken(Post&& post, Alive&& alive, Wait&& wait) {
    while (!post()) {
        if (!alive()) return false;
        wait();
    }
    return true;
}

}  // namespace qjx
