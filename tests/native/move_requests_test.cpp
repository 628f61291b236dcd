// The mouse hook's requests to follow the cursor: one on its way at a time, and one whose post the system
// refused never taken for one on its way.
#include <gtest/gtest.h>

#include <vector>

#include "input/move_requests.h"
#include "platform/told_cursor.h"
#include "fakes.h"

namespace qjx {
namespace {

// The hook and the message loop as mouse_hook.cpp wires them, with a queue that refuses posts on demand.
struct Hook {
    MoveRequests requests;
    int latest = 0;        // the position the hook keeps
    int queued = 0;        // requests in the message queue
    bool queueFull = false;
    std::vector<int> runs;  // the positions the runs followed

    void Moved(int to) {
        latest = to;
        if (!requests.Ask()) return;
        if (queueFull) requests.Refused();
        else ++queued;
    }
    void Loop() {
        for (; queued > 0; --queued) {
            requests.Taken();
            runs.push_back(latest);
        }
    }
};

TEST(MoveRequests, ARefusedPostLeavesTheNextMoveToAskAgain) {
    Hook h;
    h.Moved(1);
    h.Moved(2);  // merged into the request on its way
    h.Loop();
    EXPECT_EQ(h.runs, (std::vector<int>{2}));

    h.queueFull = true;
    h.Moved(3);
    EXPECT_FALSE(h.requests.Pending()) << "a refused post is no request on its way";
    h.queueFull = false;
    h.Moved(4);
    h.Moved(5);
    h.Loop();
    EXPECT_EQ(h.runs, (std::vector<int>{2, 5})) << "the preview follows again, to the latest position";
    h.Moved(6);
    h.Loop();
    EXPECT_EQ(h.runs, (std::vector<int>{2, 5, 6}));
}

TEST(MoveRequests, APostRefusedIsTriedAgainUntilItGoesThroughOrTheWindowIsGone) {
    int tries = 0, waits = 0;
    EXPECT_TRUE(PostUntilTaken([&] { return ++tries == 3; }, [] { return true; }, [&] { ++waits; }));
    EXPECT_EQ(tries, 3);
    EXPECT_EQ(waits, 2);

    tries = waits = 0;
    bool alive = true;
    EXPECT_FALSE(PostUntilTaken([&] { ++tries; return false; }, [&] { return alive; }, [&] { alive = tries < 4; }));
    EXPECT_EQ(tries, 5) << "tried until the window had gone";
}

// QJX's own cursor moves are told where the cursor landed, which the system may have kept elsewhere.
TEST(ToldCursor, TellsWhereTheCursorIsAfterEachMove) {
    fake::Cursor inner;
    std::vector<Point> told;
    ToldCursor cursor(inner, [&](Point p) { told.push_back(p); });
    cursor.MoveTo(10, 20);
    EXPECT_EQ(inner.moves, (std::vector<Point>{{10, 20}}));
    EXPECT_EQ(told, (std::vector<Point>{{10, 20}}));
    EXPECT_EQ(cursor.Position(), (Point{10, 20}));
    EXPECT_EQ(told.size(), 1u) << "reading the cursor tells nothing";
}

}  // namespace
}  // namespace qjx
