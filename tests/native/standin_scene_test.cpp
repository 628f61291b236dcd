/*
 * Checks how command-line text becomes a LaunchOptions and how a Scene is written back as text.
 * Text goes through SplitTokens to ApplyTokens, which fills the options and returns an error
 * message, or an empty optional on success. ApplySceneLine instead updates options already in use
 * and accepts fewer of them. The last tests feed FormatScene's output through the same parser and
 * compare the scenes.
 */
#include "standin/render/scene_args.h"

#include <gtest/gtest.h>

namespace qjx::standin {
namespace {

Scene MakeScene(int kind, Cloth cloth = Cloth::Green, std::optional<Colour> probe = std::nullopt,
                std::vector<Ball> balls = {}) {
    return Scene{kind, cloth, probe, std::move(balls)};
}

// Without an error pointer a refusal fails the calling test; with one, the result is handed back
// for the caller to judge. The options are returned even after a refusal.
LaunchOptions Parse(std::string_view text, std::optional<std::string>* error = nullptr) {
    LaunchOptions options;
    auto e = ApplyTokens(SplitTokens(text), options);
    if (error) *error = e;
    else EXPECT_FALSE(e) << text << ": " << e.value_or("");
    return options;
}

TEST(StandinScene, SplitsAtBlanksAndDropsComments) {
    // A comment ends at its line break, not at the end of the text, so --cloth on the second line
    // survives while --at behind the last # does not.
    EXPECT_EQ(SplitTokens("  --kind 2\t--ball 1,2 # a comment --aux\r\n--cloth   nongreen\n#--at 1,1\n"),
              (std::vector<std::string>{"--kind", "2", "--ball", "1,2", "--cloth", "nongreen"}));
    EXPECT_TRUE(SplitTokens("").empty());
    EXPECT_TRUE(SplitTokens("# only a comment").empty());
}

TEST(StandinScene, ReadsAFullCommandLine) {
    const LaunchOptions o = Parse(
        "--kind 4 --at -8,120 --ball 300,200 --ball 400,250,0x0000FF --cloth nongreen --probe 1F1716 --minimized "
        "--aux --scene a.txt --scene b.txt");
    EXPECT_EQ(o.scene.kind, 4);
    ASSERT_TRUE(o.at);
    EXPECT_EQ(*o.at, (Point{-8, 120}));
    // A ball given without a colour holds nullopt, not a default colour. Hex is read with the 0x
    // prefix, as here, or without it, as in the probe.
    EXPECT_EQ(o.scene.balls, (std::vector<Ball>{{300, 200, std::nullopt}, {400, 250, 0x0000FF}}));
    EXPECT_EQ(o.scene.cloth, Cloth::NonGreen);
    EXPECT_EQ(o.scene.probe, std::optional<Colour>(0x1F1716));
    EXPECT_TRUE(o.minimized);
    EXPECT_TRUE(o.aux);
    // Repeated --scene options add up in order, unlike a repeated --cloth, where the last one
    // wins.
    EXPECT_EQ(o.sceneFiles, (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_FALSE(o.blocker);
    EXPECT_FALSE(o.send);
}

TEST(StandinScene, DefaultsAndOtherModes) {
    const LaunchOptions plain = Parse("");
    EXPECT_EQ(plain.scene, Scene());
    EXPECT_EQ(plain.scene.kind, 1);
    EXPECT_FALSE(plain.at);

    const LaunchOptions blocker = Parse("--blocker 10,20,300,40");
    ASSERT_TRUE(blocker.blocker);
    // The option gives left, top, width and height, but Rect holds the right and bottom edges: 10
    // + 300 = 310 and 20 + 40 = 60.
    EXPECT_EQ(*blocker.blocker, (Rect{10, 20, 310, 60}));

    const LaunchOptions send = Parse("--send --ball 5,6 --kind 3");
    EXPECT_TRUE(send.send);
    // Tokens after --send are stored unparsed and in order.
    EXPECT_EQ(send.sendTokens, (std::vector<std::string>{"--ball", "5,6", "--kind", "3"}));
    EXPECT_TRUE(send.scene.balls.empty()) << "what follows --send is for the running window";

    EXPECT_TRUE(Parse("--close").close);
    EXPECT_TRUE(Parse("--reload").reload);
    EXPECT_EQ(Parse("--cloth unknown").scene.cloth, Cloth::Unknown);
    EXPECT_EQ(Parse("--cloth nongreen --cloth green").scene.cloth, Cloth::Green);
}

TEST(StandinScene, RefusesWhatItDoesNotUnderstand) {
    // Among the edges covered: kinds outside 1 to 4, seven hex digits, an empty field after a
    // comma, a blocker with zero width or negative height, and a number too large for 32 bits.
    const char* bad[] = {
        "--kind",        "--kind 0",         "--kind 5",           "--kind x",          "--kind 1.5",
        "--ball",        "--ball 1",         "--ball 1,2,3,4",     "--ball 1,2,0xGG",   "--ball 1,2,1234567",
        "--ball a,b",    "--ball 1,",        "--cloth red",        "--cloth",           "--probe",
        "--probe xyz",   "--at 1",           "--at 1,2,3",         "--blocker 1,2,3",   "--blocker 1,2,0,5",
        "--blocker 1,2,5,-1", "--scene",     "--frobnicate",       "kind 1",            "--ball 99999999999,1",
    };
    for (const char* text : bad) {
        std::optional<std::string> error;
        Parse(text, &error);
        EXPECT_TRUE(error) << text;
    }
}

TEST(StandinScene, ASceneLineReplacesTheSceneButKeepsTheKind) {
    LaunchOptions o = Parse("--kind 3 --ball 1,1 --cloth nongreen --aux --at 5,5");
    ASSERT_FALSE(ApplySceneLine("--ball 200,210", o));
    // The old ball and the nongreen cloth are gone: what the line leaves out returns to its
    // default, except the kind.
    EXPECT_EQ(o.scene, (MakeScene(3, Cloth::Green, std::nullopt, {{200, 210, std::nullopt}})));
    EXPECT_TRUE(o.aux);
    EXPECT_EQ(o.at, std::optional<Point>(Point{5, 5}));

    ASSERT_FALSE(ApplySceneLine("--kind 2 --at 7,8", o));
    EXPECT_EQ(o.scene, MakeScene(2));
    EXPECT_EQ(o.at, std::optional<Point>(Point{7, 8}));

    ASSERT_FALSE(ApplySceneLine("", o));
    EXPECT_EQ(o.scene, MakeScene(2)) << "an empty line shows the bare table";
}

TEST(StandinScene, ARefusedSceneLineChangesNothing) {
    LaunchOptions o = Parse("--kind 4 --ball 300,300");
    const LaunchOptions before = o;
    // The first line starts with a valid ball and fails only at kind 9, so it catches a
    // half-applied line. The others hold options that a scene line may not carry.
    for (const char* line : {"--ball 1,1 --kind 9", "--aux", "--minimized", "--blocker 1,1,2,2", "--scene x",
                             "--send --ball 1,1", "--close", "--reload"}) {
        EXPECT_TRUE(ApplySceneLine(line, o)) << line;
        EXPECT_EQ(o.scene, before.scene) << line;
        EXPECT_EQ(o.aux, before.aux) << line;
    }
}

// The whole table's scenes: a cue ball, coloured and striped balls, and the game's cue line.
TEST(StandinScene, StripedBallsAndTheCueLineReadAndFormatBack) {
    const LaunchOptions o = Parse("--kind 4 --ball 300,300 --stripe 400,250,0x20D0F0 --ball 432,250,0x1C1CC8 "
                                  "--cue 600,120");
    Ball striped{400, 250, 0x20D0F0};
    striped.striped = true;
    EXPECT_EQ(o.scene.balls, (std::vector<Ball>{{300, 300, std::nullopt}, striped, {432, 250, 0x1C1CC8}}));
    EXPECT_EQ(o.scene.cueTarget, std::optional<Point>(Point{600, 120}));

    LaunchOptions back;
    const std::string text = FormatScene(o.scene);
    // Parsing into fresh options means a value missing from the text would show up as a default
    // and break the comparison.
    ASSERT_FALSE(ApplyTokens(SplitTokens(text), back)) << text;
    EXPECT_EQ(back.scene, o.scene) << text;

    // A stripe needs its colour, so two numbers are refused here though --ball accepts them.
    for (const char* bad : {"--stripe 1,2", "--stripe 1,2,xyz", "--stripe 1,2,0xFF,4", "--cue 5", "--cue a,b"}) {
        std::optional<std::string> error;
        Parse(bad, &error);
        EXPECT_TRUE(error) << bad;
    }
}

TEST(StandinScene, FormattedScenesReadBackEqual) {
    // Black (0x000000) must come back as a colour, distinct from no colour, and a negative
    // coordinate must keep its sign.
    const Scene scenes[] = {
        MakeScene(1),
        MakeScene(2, Cloth::NonGreen),
        MakeScene(3, Cloth::Unknown, 0x00ABCDEF, {{1, 2, std::nullopt}}),
        MakeScene(4, Cloth::Green, std::nullopt, {{-5, 800, 0x000000}, {300, 200, 0xFFFFFF}}),
    };
    for (const Scene& s : scenes) {
        LaunchOptions o;
        const std::string text = FormatScene(s);
        ASSERT_FALSE(ApplyTokens(SplitTokens(text), o)) << text;
        EXPECT_EQ(o.scene, s) << text;
    }
}

}  // namespace
}  // namespace qjx::standin
