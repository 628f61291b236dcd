// The ball on by the game's rules, from sequences of tables at rest: what the line says after each rest and
// what its tooltip says the last shot potted, and a player's clicks mending what QJX cannot see.
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "aim/ball_on.h"

namespace qjx {
namespace {

// A table at rest, written as words: "C3" the cue ball at its third place (a new place is a shot), "-" no
// cue ball; "R4" the first four reds; the colours "Y G N(brown) B P K(black)"; pool balls by number; "U" a
// ball QJX could not name. Every other ball keeps its own place from table to table, so a ball that is gone
// was potted. "click" is the player's click on the line instead of a table.
std::vector<MappedBall> Table(const std::string& words) {
    std::vector<MappedBall> balls;
    // A fixed radius of 10 for every ball. The places chosen below keep balls apart, since each
    // kind has its own line: colours at y 100, pool balls at y 200, reds at y 300, and the cue
    // ball alone at x 40.
    auto put = [&](double x, double y, BallKind kind) {
        MappedBall b;
        b.x = x;
        b.y = y;
        b.radius = 10.0;
        b.kind = kind;
        balls.push_back(b);
    };
    std::istringstream in(words);
    for (std::string w; in >> w;) {
        // Adds nothing, so the table is the same as one whose words leave the cue ball out. The
        // word only makes its absence plain to read in a sequence.
        if (w == "-") continue;
        if (w[0] == 'C') {
            // C0 lies at (40, 40), C1 at (40, 70), C2 at (40, 100): neighbouring places are three
            // radii apart. Using the same number in two steps means the cue ball did not move
            // between them.
            put(40.0, 40.0 + 30.0 * std::stoi(w.substr(1)), BallKind::Cue);
        } else if (w[0] == 'R') {
            // Reds fill from the left, so a smaller count takes away the rightmost ones and leaves
            // the rest where they were: R3 puts them at x 200, 225 and 250, and R2 after it has
            // lost just the one at 250.
            for (int i = 0; i < std::stoi(w.substr(1)); ++i) put(200.0 + 25.0 * i, 300.0, BallKind::Red);
        } else if (w == "U") {
            // One fixed place, so the ball QJX could not name is the same ball in every table that
            // has it.
            put(500.0, 500.0, BallKind::Unknown);
        } else if (std::isdigit(static_cast<unsigned char>(w[0]))) {
            const int n = std::stoi(w);
            // The place comes from the number and not from the order of the words: ball 9 is at x
            // 525 whether or not 1 to 8 are still there. Counting places instead would move the
            // remaining balls after each pot.
            put(300.0 + 25.0 * n, 200.0, PoolBall(n));
        } else {
            // The order of the letters must match the order of the colours in BallKind, as the
            // index found here is added to BallKind::Yellow. N is at index 2, giving brown at x
            // 160. A colour added or moved in the enum needs the same change here.
            const std::string colours = "YGNBPK";
            const auto at = colours.find(w[0]);
            put(100.0 + 30.0 * double(at), 100.0, BallKind(int(BallKind::Yellow) + int(at)));
        }
    }
    return balls;
}

// One thing that happens to the table, with the two texts expected right after it. The texts
// depend on the steps before it too, so a step cannot be moved or taken out alone.
struct Step {
    std::string table;  // or "click"
    const wchar_t* on;
    const wchar_t* last;
};

// Steps played in order on one record. The snooker flag goes with every table of the sequence, so
// a change of game cannot be written as a Sequence.
struct Sequence {
    const char* name;
    bool snooker;
    std::vector<Step> steps;
};

// The leading space lets this be joined straight on to words such as "C0 R3".
constexpr char kFullColours[] = " Y G N B P K";

std::string S(const char* start) { return std::string(start) + kFullColours; }

// Each sequence gets a fresh record, so nothing carries over from one to the next. A failed
// expectation does not stop the steps, so mismatches after the first may only follow from it.
void Play(const Sequence& seq) {
    SCOPED_TRACE(seq.name);
    BallOnRecord record;
    int n = 0;
    for (const Step& step : seq.steps) {
        SCOPED_TRACE("step " + std::to_string(++n) + ": " + step.table);
        // A click passes no table, so the last shot's text is expected to stay as the step before
        // left it.
        if (step.table == "click")
            MendBallOn(record);
        else
            SeeTableAtRest(record, seq.snooker, Table(step.table));
        EXPECT_EQ(BallOnText(CurrentBallOn(record)), step.on);
        EXPECT_EQ(LastShotText(record.last), step.last);
    }
}

// The cue ball's place differs between kRack3 and kReds2, which makes going from one to the other
// a shot that potted a red.
const std::string kRack3 = S("C0 R3"), kReds2 = S("C1 R2"), kLast = S("C0 R1");

// When one shot pots several things the tooltip names a single one: the cue ball before a colour,
// and a colour before a red. An unnamed ball that disappears counts as no pot, as the last
// sequence expects.
TEST(BallOn, SnookerFollowsTheRedsTheColoursAndTheColoursInOrder) {
    const Sequence sequences[] = {
        {"reds only potted: a colour; a colour shot: a red again",
         true,
         {{kRack3, L"目标：红球", L"尚未看到击球"},
          {kReds2, L"目标：彩球", L"上一杆：进红球"},
          {"C2 R2 G N B P K", L"目标：红球", L"上一杆：进彩球"},   // the yellow potted...
          {"C2 R2 Y G N B P K", L"目标：红球", L"上一杆：进彩球"}, // ...and re-spotted: no shot
          {"C3 R2 Y G N B P K", L"目标：红球", L"上一杆：未进球"},
          {"C4 R1 Y G N B P K", L"目标：彩球", L"上一杆：进红球"},
          {"C5 R1 Y G N B P K", L"目标：红球", L"上一杆：未进球"}}},  // the colour missed
        {"two reds in one shot are reds only",
         true,
         {{kRack3, L"目标：红球", L"尚未看到击球"}, {S("C1 R1"), L"目标：彩球", L"上一杆：进红球"}}},
        {"a red and a colour together: a red",
         true,
         {{kRack3, L"目标：红球", L"尚未看到击球"}, {"C1 R2 Y G N B K", L"目标：红球", L"上一杆：进彩球"}}},
        {"the last red, then any colour, then yellow to black in order",
         true,
         {{kLast, L"目标：红球", L"尚未看到击球"},
          {S("C1"), L"目标：彩球", L"上一杆：进红球"},
          {"C2 Y G N B K", L"目标：黄球", L"上一杆：进彩球"},  // the pink after the last red...
          {S("C2"), L"目标：黄球", L"上一杆：进彩球"},  // ...re-spotted
          {"C3 G N B P K", L"目标：绿球", L"上一杆：进彩球"},
          {"C4 G N B P K", L"目标：绿球", L"上一杆：未进球"},
          {"C5 N B P K", L"目标：棕球", L"上一杆：进彩球"},
          {"C6 B P K", L"目标：蓝球", L"上一杆：进彩球"},
          {"C7 P K", L"目标：粉球", L"上一杆：进彩球"},
          {"C8 K", L"目标：黑球", L"上一杆：进彩球"}}},
        {"the last red missed, then potted, then the colour missed: the lowest colour",
         true,
         {{kLast, L"目标：红球", L"尚未看到击球"}, {S("C1 R1"), L"目标：红球", L"上一杆：未进球"},
          {S("C2"), L"目标：彩球", L"上一杆：进红球"}, {S("C3"), L"目标：黄球", L"上一杆：未进球"}}},
        {"the last red with a colour: the lowest colour",
         true,
         {{kLast, L"目标：红球", L"尚未看到击球"}, {"C1 Y G N B K", L"目标：黄球", L"上一杆：进彩球"}}},
        {"the cue ball potted with a red: a red, and the cue ball placed again is no shot",
         true,
         {{kRack3, L"目标：红球", L"尚未看到击球"},
          {S("- R2"), L"目标：红球", L"上一杆：母球落袋"},
          {S("C3 R2"), L"目标：红球", L"上一杆：母球落袋"},
          {S("C4 R2"), L"目标：红球", L"上一杆：未进球"}}},
        {"the last red with the cue ball: the lowest colour",
         true,
         {{kLast, L"目标：红球", L"尚未看到击球"}, {S("-"), L"目标：黄球", L"上一杆：母球落袋"}}},
        {"started with no red left: the lowest colour",
         true,
         {{"C0 B P K", L"目标：蓝球", L"尚未看到击球"}, {"C1 P K", L"目标：粉球", L"上一杆：进彩球"}}},
        {"a ball QJX cannot name decides nothing",
         true,
         {{"C0 R1 U B P K", L"目标：红球", L"尚未看到击球"}, {"C1 U B P K", L"目标：彩球", L"上一杆：进红球"},
          {"C2 B P K", L"目标：蓝球", L"上一杆：未进球"}}},
    };
    for (const Sequence& s : sequences) Play(s);
}

const char kNineRack[] = "C0 1 2 3 4 5 6 7 8 9";
const char kEightRack[] = "C0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15";

// The balls 1 to 9 are read in two ways. After a table with 1 to 9 and 12 they are what remains of
// an 8-ball frame, so the stripes said stay. After a table with just the 9, balls have come back,
// so they are a new 9-ball rack and the group said is dropped.
TEST(BallOn, PoolTellsTheGameByItsRackAndKeepsItUntilTheNext) {
    const Sequence sequences[] = {
        {"9-ball: the lowest-numbered ball on the table",
         false,
         {{kNineRack, L"目标：1号球", L"尚未看到击球"},
          {"C1 2 3 4 5 6 7 8 9", L"目标：2号球", L"上一杆：进彩球"},
          {"C2 2 3 4 5 6 7 8 9", L"目标：2号球", L"上一杆：未进球"},
          {"C3 4 5 6 7 8 9", L"目标：4号球", L"上一杆：进彩球"},
          {"- 4 5 6 7 8 9", L"目标：4号球", L"上一杆：母球落袋"},
          {"C4 4 5 6 7 8 9", L"目标：4号球", L"上一杆：母球落袋"},
          {"C5 8 9", L"目标：8号球", L"上一杆：进彩球"},  // in 9-ball the 8 is a numbered ball like any
          {"C6 9", L"目标：9号球", L"上一杆：进彩球"}}},
        {"8-ball: any ball but the 8 until the group is said; the 8 once the group is gone",
         false,
         {{kEightRack, L"目标：任意球", L"尚未看到击球"},
          {"C1 1 2 4 5 6 7 8 9 10 11 12 13 14 15", L"目标：任意球", L"上一杆：进彩球"},  // a solid: no guess
          {"click", L"目标：全色", L"上一杆：进彩球"},
          {"C2 1 2 4 5 6 7 8 9 10 11 12 13 15", L"目标：全色", L"上一杆：进彩球"},
          {"C3 7 8 9 10 11 12 13 15", L"目标：全色", L"上一杆：进彩球"},
          {"C4 8 9 10 11 12 13 15", L"目标：黑8", L"上一杆：进彩球"},
          {"C5 8 9 10", L"目标：黑8", L"上一杆：进彩球"}}},
        {"8-ball with the stripes said",
         false,
         {{"C0 1 2 8 9 14", L"目标：任意球", L"尚未看到击球"},
          {"click", L"目标：全色", L"尚未看到击球"},
          {"click", L"目标：花色", L"尚未看到击球"},
          {"C1 1 2 8 14", L"目标：花色", L"上一杆：进彩球"},
          {"C2 1 2 8", L"目标：黑8", L"上一杆：进彩球"}}},
        {"started mid-frame: unknown is 8-ball, a stripe other than the 9 is 8-ball",
         false,
         {{"C0 2 5 8", L"目标：任意球", L"尚未看到击球"}, {"C0 2 5 8 12", L"目标：任意球", L"尚未看到击球"},
          {"click", L"目标：全色", L"尚未看到击球"}, {"C2 5 8 12", L"目标：全色", L"上一杆：进彩球"}}},
        {"8-ball with only the 8 left and no group said",
         false,
         {{"C0 8", L"目标：黑8", L"尚未看到击球"}}},
        {"a break that pots nothing shows the same rack: the group said stays",
         false,
         {{kEightRack, L"目标：任意球", L"尚未看到击球"},
          {"click", L"目标：全色", L"尚未看到击球"},
          {"C1 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15", L"目标：全色", L"上一杆：未进球"}}},
        {"an 8-ball table left with just the balls 1 to 9 is no 9-ball rack",
         false,
         {{"C0 1 2 3 4 5 6 7 8 9 12", L"目标：任意球", L"尚未看到击球"},
          {"click", L"目标：全色", L"尚未看到击球"},
          {"click", L"目标：花色", L"尚未看到击球"},
          {"C1 1 2 3 4 5 6 7 8 9", L"目标：花色", L"上一杆：进彩球"},
          {"C2 1 2 3 4 5 6 7 8", L"目标：黑8", L"上一杆：进彩球"}}},
        {"the next rack starts afresh: a group said goes, a 9-ball rack is 9-ball",
         false,
         {{kEightRack, L"目标：任意球", L"尚未看到击球"},
          {"click", L"目标：全色", L"尚未看到击球"},
          {"C1 8 10", L"目标：黑8", L"上一杆：进彩球"},
          {"C2 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15", L"目标：任意球", L"上一杆：未进球"},
          {"click", L"目标：全色", L"上一杆：未进球"},
          {"C3 9", L"目标：全色", L"上一杆：进彩球"},  // the solids said, none left, the 8 gone
          {"C4 1 2 3 4 5 6 7 8 9", L"目标：1号球", L"上一杆：未进球"},  // a new rack of the other game
          {"C5 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15", L"目标：任意球", L"上一杆：未进球"}}},
    };
    for (const Sequence& s : sequences) Play(s);
}

// With snooker a click switches between two answers and lasts until the next shot. In pool it
// steps through four, any ball, solids, stripes, lowest ball, then round again, and the choice
// holds across shots. A 9-ball rack already stands at the lowest ball, so its first click gives
// any ball.
TEST(BallOn, AClickMendsWhatQjxCannotSee) {
    const Sequence sequences[] = {
        {"snooker with reds: a red and any colour, until the next shot",
         true,
         {{kRack3, L"目标：红球", L"尚未看到击球"},
          {"click", L"目标：彩球", L"尚未看到击球"},
          {"click", L"目标：红球", L"尚未看到击球"},
          {"click", L"目标：彩球", L"尚未看到击球"},
          {kReds2, L"目标：红球", L"上一杆：进红球"},  // the red potted while a colour was on
          {"click", L"目标：彩球", L"上一杆：进红球"},
          {S("C2 R2"), L"目标：红球", L"上一杆：未进球"}}},
        {"snooker without reds: any colour and the lowest colour",
         true,
         {{"C0 B P K", L"目标：蓝球", L"尚未看到击球"},
          {"click", L"目标：彩球", L"尚未看到击球"},
          {"click", L"目标：蓝球", L"尚未看到击球"},
          {"click", L"目标：彩球", L"尚未看到击球"},
          {"C1 B P K", L"目标：蓝球", L"上一杆：未进球"}}},
        {"pool: any ball, the solids, the stripes, the lowest ball, and back",
         false,
         {{"C0 3 6 8 11 12", L"目标：任意球", L"尚未看到击球"},
          {"click", L"目标：全色", L"尚未看到击球"},
          {"click", L"目标：花色", L"尚未看到击球"},
          {"click", L"目标：3号球", L"尚未看到击球"},
          {"C1 6 8 11 12", L"目标：6号球", L"上一杆：进彩球"},  // the game said holds across shots
          {"click", L"目标：任意球", L"上一杆：进彩球"},
          {"click", L"目标：全色", L"上一杆：进彩球"}}},
        {"pool: a 9-ball rack steps on to 8-ball's any ball",
         false,
         {{kNineRack, L"目标：1号球", L"尚未看到击球"}, {"click", L"目标：任意球", L"尚未看到击球"}}},
    };
    for (const Sequence& s : sequences) Play(s);
}

// Written out without Play because the snooker flag changes between tables on the same record.
TEST(BallOn, ATableOfTheOtherGameStartsAfresh) {
    BallOnRecord record;
    SeeTableAtRest(record, true, Table(kRack3));
    // Puts a colour on, so that the last check can tell a kept click from a dropped one: an
    // unclicked rack with reds reads as red.
    MendBallOn(record);
    SeeTableAtRest(record, false, Table(kNineRack));
    EXPECT_EQ(BallOnText(CurrentBallOn(record)), L"目标：1号球");
    // The pool table is the first of its game, so there is no shot to report although the record
    // has already seen a table.
    EXPECT_EQ(LastShotText(record.last), L"尚未看到击球");
    SeeTableAtRest(record, true, Table(kRack3));
    EXPECT_EQ(BallOnText(CurrentBallOn(record)), L"目标：红球") << "the click on the old table is gone";
}

// Builds each BallOn directly instead of through a record. The 8 has two names: What::Eight reads
// as the black 8 of 8-ball, while the 8 as lowest ball in 9-ball is a What::Ball and reads by its
// number.
TEST(BallOn, EveryNameReadsAsTheLineShowsIt) {
    using W = BallOn::What;
    const struct {
        BallOn on;
        const wchar_t* text;
    } cases[] = {
        {{W::Red}, L"目标：红球"},     {{W::Colour}, L"目标：彩球"},   {{W::Ball, BallKind::Yellow}, L"目标：黄球"},
        {{W::Ball, BallKind::Green}, L"目标：绿球"}, {{W::Ball, BallKind::Brown}, L"目标：棕球"},
        {{W::Ball, BallKind::Blue}, L"目标：蓝球"},  {{W::Ball, BallKind::Pink}, L"目标：粉球"},
        {{W::Ball, BallKind::Black}, L"目标：黑球"}, {{W::Ball, BallKind::Pool1}, L"目标：1号球"},
        {{W::Ball, BallKind::Pool9}, L"目标：9号球"}, {{W::Solids}, L"目标：全色"}, {{W::Stripes}, L"目标：花色"},
        {{W::Eight}, L"目标：黑8"},    {{W::Any}, L"目标：任意球"},
    };
    for (const auto& c : cases) EXPECT_EQ(BallOnText(c.on), c.text);
}

}  // namespace
}  // namespace qjx
