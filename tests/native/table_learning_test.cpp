#include "table/table_learning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "aim/ball_locator.h"
#include "table/bmp.h"
#include "table/templates.h"
#include "fakes.h"
#include "standin/render/play_script.h"
#include "standin/render/table_render.h"
#include "tracking/tracking_tick.h"

namespace qjx {
namespace {

TEST(TableLearning, FileNamesNameKindAndSizeAndNothingElseIsTakenForOne) {
    EXPECT_EQ(LearnedTableFileName({4, 1024, 588}), L"table4-1024x588.bmp");
    EXPECT_EQ(ParseLearnedTableFileName(L"table4-1024x588.bmp"), (LearnKey{4, 1024, 588}));
    EXPECT_EQ(ParseLearnedTableFileName(L"table1-1200x693.bmp"), (LearnKey{1, 1200, 693}));
    for (const wchar_t* name : {L"table4.bmp", L"table5-800x464.bmp", L"table0-800x464.bmp", L"table4-1024x588.bmp.part",
                                L"table4-01024x588.bmp", L"table4-1024x0.bmp", L"table4-1024x588.BMP", L"xtable4-1024x588.bmp",
                                L"table4-1024588.bmp", L"table4-9999999x1.bmp", L""})
        EXPECT_EQ(ParseLearnedTableFileName(name), std::nullopt) << name;
}

TEST(TableLearning, AStoredPictureIsReadStrictly) {
    const LearnKey key{3, 800, 464};
    const Image picture(800, 464, 0x3C7A52);
    const auto bytes = EncodeBmp24(picture);
    const auto back = DecodeLearnedTable(key, bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixels, picture.pixels);
    EXPECT_FALSE(DecodeLearnedTable(key, std::span(bytes).first(bytes.size() / 2))) << "truncated";
    EXPECT_FALSE(DecodeLearnedTable(key, std::span(bytes).first(bytes.size() - 1))) << "one byte short";
    EXPECT_FALSE(DecodeLearnedTable({3, 800, 462}, bytes)) << "another size";
    EXPECT_FALSE(DecodeLearnedTable(key, {})) << "empty";
}

TEST(TableLearning, TheScaledPlayingAreaCoversTheSamePartOfThePicture) {
    EXPECT_EQ(LearnPlayingArea(LearnKey{4, 1024, 588}), LearnPlayingArea(4));
    EXPECT_EQ(LearnPlayingArea(LearnKey{4, 2048, 1176}), (Rect{112, 134, 1938, 1094}));
    EXPECT_EQ(LearnPlayingArea(LearnKey{5, 100, 100}), Rect{});
}

// Pictures of one flat colour ready the learner after kLearnMinCount of them.
Image Flat(int w, int h, Colour c) { return Image(w, h, c); }

TEST(TableLearning, TheNoticeShowsProgressUntilALearnedPictureIsInUseAndSavesAreSpacedOut) {
    TableLearning learning;
    const LearnKey key{1, 800, 462};
    EXPECT_EQ(learning.Notice(key), L"提示：正在学习球桌 0%");
    EXPECT_EQ(learning.Notice({0, 800, 462}), L"");
    EXPECT_EQ(LearningProgressText(45), L"提示：正在学习球桌 45%");

    for (int i = 1; i < kLearnMinCount; ++i) {
        const auto step = learning.Add(1, Flat(800, 462, 0x102030));
        EXPECT_TRUE(step.counted);
        EXPECT_FALSE(step.pictureChanged);
        EXPECT_FALSE(step.save);
    }
    EXPECT_FALSE(learning.Learned(key).has_value());
    auto step = learning.Add(1, Flat(800, 462, 0x102030));
    EXPECT_TRUE(step.pictureChanged && step.save) << "ready: in use and written at once";
    ASSERT_TRUE(learning.Learned(key).has_value());
    EXPECT_EQ(learning.Learned(key)->At(400, 200), 0x102030u);
    EXPECT_EQ(learning.Notice(key), L"");
    step = learning.Add(1, Flat(800, 462, 0x102030));
    EXPECT_FALSE(step.pictureChanged || step.save) << "nothing new";

    // A changed table: the picture in use follows it, the file only every kLearnSaveEvery pictures.
    int changes = 0, saves = 0;
    for (int i = 0; i < 3 * kLearnWindow; ++i) {
        // A clock above the playing area changes every picture: the learned picture changes with it.
        Image pic = Flat(800, 462, 0x405060);
        pic.At(5, 5) = Colour(i);
        step = learning.Add(1, pic);
        changes += step.pictureChanged;
        saves += step.save;
    }
    EXPECT_GT(changes, 2 * kLearnWindow);
    EXPECT_LE(saves, 3 * kLearnWindow / kLearnSaveEvery + 1);
    EXPECT_GE(saves, 3 * kLearnWindow / kLearnSaveEvery - 1);
    EXPECT_EQ(learning.Learned(key)->At(400, 200), 0x405060u);

    // Another size of the same kind is another table to learn.
    EXPECT_EQ(learning.Notice({1, 1000, 578}), L"提示：正在学习球桌 0%");
    EXPECT_FALSE(learning.Add(7, Flat(8, 8, 0)).counted);
}

TEST(TableLearning, AStoredPictureIsInUseAtOnceUntilTheLearnerHasItsOwn) {
    TableLearning learning;
    const LearnKey key{2, 1024, 587};
    learning.UseBase(key, Flat(1024, 587, 0x333333));
    learning.UseStored(key, Flat(1024, 587, 0x111111));
    EXPECT_EQ(learning.Notice(key), L"");
    EXPECT_EQ(learning.Learner(key), nullptr);
    EXPECT_EQ(learning.InUse(key)->At(0, 0), 0x111111u);
    TableLearning::Step step;
    for (int i = 0; i < kLearnMinCount; ++i) step = learning.Add(2, Flat(1024, 587, 0x222222));
    EXPECT_TRUE(step.pictureChanged && step.save);
    EXPECT_EQ(learning.InUse(key)->At(0, 0), 0x222222u);

    // The table goes back to what the base picture shows: the base is in use again, and nothing is written.
    bool changed = false, saved = false;
    for (int i = 0; i < 2 * kLearnWindow && learning.InUse(key); ++i) {
        step = learning.Add(2, Flat(1024, 587, 0x333333));
        changed = changed || step.pictureChanged;
        saved = saved || step.save;
    }
    EXPECT_FALSE(learning.InUse(key).has_value());
    EXPECT_TRUE(changed);
    EXPECT_FALSE(saved);
    learning.Clear();
    EXPECT_FALSE(learning.Learned(key).has_value());
}

// On a table whose built-in picture is right, learning changes nothing: balls that never moved while it
// learned are still found, and nothing is written.
TEST(TableLearning, ATableTheBasePictureAlreadyShowsKeepsIt) {
    TableLearning learning;
    const LearnKey key{3, 800, 464};
    const Image base = standin::RenderTemplate(3);
    learning.UseBase(key, base);
    const standin::Scene still{3, standin::Cloth::Green, std::nullopt, {{300, 200, {}}, {500, 300, {}}, {120, 400, {}}}};
    Image picture = standin::RenderTable(still);
    picture.pixels.resize(std::size_t(800) * 464);
    picture.height = 464;
    bool anyChange = false, anySave = false;
    for (int i = 0; i < 3 * kLearnWindow; ++i) {
        const auto step = learning.Add(3, picture);
        anyChange = anyChange || step.pictureChanged;
        anySave = anySave || step.save;
    }
    ASSERT_TRUE(learning.Learned(key).has_value()) << "ready";
    EXPECT_EQ(learning.Learned(key)->At(300, 200), picture.At(300, 200)) << "the still ball is in what it learned";
    EXPECT_FALSE(learning.InUse(key).has_value()) << "but the base picture stays in use";
    EXPECT_FALSE(anyChange);
    EXPECT_FALSE(anySave);
    EXPECT_EQ(learning.Notice(key), L"");
}

TEST(TableLearning, AllFourKindsLearnedTakeUnder32Megabytes) {
    TableLearning learning;
    for (int kind = 1; kind <= 4; ++kind) {
        const LearnKey key = *NativeLearnKey(kind);
        learning.UseBase(key, Flat(key.width, key.height, 0x111111));
        for (int i = 0; i < kLearnMinCount; ++i) learning.Add(kind, Flat(key.width, key.height, 0x222222));
        ASSERT_TRUE(learning.InUse(key).has_value());
    }
    const std::size_t bytes = learning.MemoryBytes();
    std::printf("learning all four kinds, base pictures included: %zu bytes (%.1f MiB)\n", bytes,
                double(bytes) / (1024.0 * 1024.0));
    EXPECT_LT(bytes, std::size_t(32) * 1024 * 1024);
}

// The stand-in's window on the fake desktop, as QJX sees it each tracking tick.
constexpr wchar_t kTitle[] = L"QQGame-桌Q(2D桌球)角色版";

struct Play {
    fake::World w;
    TableLearning learning;
    int kind;
    Point at{100, 50};
    Rect screen{0, 0, 1280, 1024};

    explicit Play(int k) : kind(k) {
        const auto& layout = standin::LayoutOf(kind);
        w.desktop.Add(4242, kTitle, Rect{at.x, at.y, at.x + layout.windowWidth, at.y + layout.windowHeight});
        for (int i = 1; i <= 4; ++i) {
            w.surfaces.templates[i] = standin::RenderTemplate(i);
            learning.UseBase(*NativeLearnKey(i), w.surfaces.templates[i]);
        }
        w.options.trigger = TriggerMode::RightButton;
    }
    void Show(const standin::Scene& scene) { w.desktop.Blit(standin::RenderTable(scene), at.x, at.y); }
    LearnTickResult Tick() {
        TrackingTick(w.state, w.platform);
        return LearnAfterTick(learning, w.state, w.platform, w.desktop, screen);
    }
    // Where the locator puts the centre of the ball under `cursor` (window-relative), if it finds one.
    std::optional<Point> Locate(Point cursor) {
        const Point c = LocateBall(w.state, w.platform, {cursor.x + at.x, cursor.y + at.y});
        if (!w.state.BallFound) return std::nullopt;
        return Point{c.x - at.x, c.y - at.y};
    }
};

TEST(TableLearning, WatchingTheStandinsPlayItLearnsTheFeltAndThenFindsBallsWhereNoneStood) {
    for (int kind = 1; kind <= 4; ++kind) {
        SCOPED_TRACE(kind);
        Play p(kind);
        const double r = standin::LayoutOf(kind).ballRadius;
        // First the built-in picture is all QJX has: on the felt no ball is found.
        standin::Scene first = standin::PlayScene(kind, 11, 0);
        p.Show(first);
        p.Tick();
        ASSERT_EQ(p.w.state.TableKind, kind);
        EXPECT_EQ(LearningNotice(p.learning, p.w.state, p.w.surfaces).rfind(L"提示：正在学习球桌 ", 0), 0u);
        EXPECT_EQ(p.Locate({first.balls[1].x, first.balls[1].y}), std::nullopt);

        std::vector<standin::Ball> seen;
        int ticks = 1;
        for (; ticks <= 30 && LearningNotice(p.learning, p.w.state, p.w.surfaces) != L""; ++ticks) {
            standin::Scene scene = standin::PlayScene(kind, 11, ticks * 2 / 3);
            for (const auto& b : scene.balls) seen.push_back(b);
            scene.cueTarget = Point{-60, -40};
            p.Show(scene);
            p.Tick();
        }
        ASSERT_EQ(LearningNotice(p.learning, p.w.state, p.w.surfaces), L"") << "ready within 30 ticks";
        std::printf("kind %d: learned after %d ticks\n", kind, ticks - 1);

        // A place no ball touched during learning, and the place of a ball that rested there for a while.
        const Rect surface = standin::PlaySurface(kind);
        std::optional<Point> fresh;
        for (int y = surface.top; y < surface.bottom && !fresh; y += 7)
            for (int x = surface.left; x < surface.right && !fresh; x += 7) {
                bool clear = true;
                for (const auto& b : seen) clear = clear && std::hypot(b.x - x, b.y - y) > 2 * r + 4;
                if (clear) fresh = Point{x, y};
            }
        ASSERT_TRUE(fresh);
        const standin::Ball rested = first.balls[2];
        standin::Scene now{kind, standin::Cloth::Felt, std::nullopt,
                           {{fresh->x, fresh->y, 0x1C1CC8}, {rested.x, rested.y, 0x20D0F0}}};
        p.Show(now);
        for (const auto& b : now.balls) {
            const auto found = p.Locate({b.x + 3, b.y - 2});
            ASSERT_TRUE(found) << b.x << "," << b.y;
            EXPECT_EQ(*found, (Point{b.x, b.y}));
        }
    }
}

// The stand-in's table of `kind` cut to its template's size, as a copy shows it.
Image TablePicture(const standin::Scene& scene) {
    Image picture = standin::RenderTable(scene);
    const auto size = *TemplateSizeOf(scene.kind);
    picture.pixels.resize(std::size_t(size.width) * std::size_t(size.height));
    picture.height = size.height;
    return picture;
}

// The notice line says nothing of learning while the picture QJX has agrees with the screen, balls and
// the cue line aside; a cloth it has no picture of shows the progress from the first copy.
TEST(TableLearning, TheNoticeIsEmptyWhileTheBuiltInPictureAgreesAndShowsProgressForAnUnknownCloth) {
    for (const standin::Cloth cloth : {standin::Cloth::Green, standin::Cloth::Felt}) {
        const bool known = cloth == standin::Cloth::Green;
        SCOPED_TRACE(known ? "green" : "felt");
        Play p(3);
        Notices notices(p.w.shell);
        for (int tick = 0; tick < 6; ++tick) {
            standin::Scene scene = standin::PlayScene(3, 5, tick);
            scene.cloth = cloth;
            scene.cueTarget = Point{400, 300};
            p.Show(scene);
            const auto result = p.Tick();
            TellLearning(&notices, p.learning, p.w.state, p.w.surfaces, true);
            if (tick == 0) {
                ASSERT_TRUE(result.step.counted) << "the first tick of a table copies it";
                EXPECT_EQ(result.step.agreed, known);
            }
            if (known) {
                EXPECT_EQ(p.w.shell.notice, L"") << "tick " << tick;
            } else {
                EXPECT_EQ(p.w.shell.notice.rfind(L"提示：正在学习球桌 ", 0), 0u) << "tick " << tick;
                EXPECT_EQ(p.w.shell.noticeTooltip, kLearningAdvice);
            }
        }
    }
    // Before any copy: nothing to say of a table QJX has a picture of, the progress of one it has none of.
    TableLearning learning;
    learning.UseBase(*NativeLearnKey(3), standin::RenderTemplate(3));
    EXPECT_EQ(learning.Notice(*NativeLearnKey(3)), L"");
    EXPECT_EQ(learning.Notice(*NativeLearnKey(4)), L"提示：正在学习球桌 0%");
}

// A stored learned picture that the screen contradicts, or that the base picture makes needless, is
// dropped and its file removed, so the next start does not begin with it.
TEST(TableLearning, AStoredLearnedPictureTheScreenContradictsIsDroppedAndItsFileRemoved) {
    const int kind = 3;
    const LearnKey key = *NativeLearnKey(kind);
    const Image green = TablePicture(standin::Scene{kind, standin::Cloth::Green, std::nullopt, {}});
    const Image felt = TablePicture(standin::Scene{kind, standin::Cloth::Felt, std::nullopt, {}});
    // A ball that stood still while that picture was learned and has moved since.
    const Image withBall = TablePicture(standin::Scene{kind, standin::Cloth::Green, std::nullopt, {{300, 200, {}}}});
    struct Case {
        const char* name;
        Image stored;
        int removedAt;  // the copy whose step removes the file
    };
    const Case cases[] = {
        {"another cloth: ten copies in a row disagree", felt, kLearnDisagreeSamples},
        {"a ball since moved: the ready learner agrees with the base", withBall, kLearnMinCount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableLearning learning;
        learning.UseBase(key, green);
        learning.UseStored(key, c.stored);
        ASSERT_TRUE(learning.InUse(key));
        int removedAt = 0, changedAt = 0;
        for (int i = 1; i <= 3 * kLearnMinCount; ++i) {
            const auto step = learning.Add(kind, green);
            EXPECT_FALSE(step.save);
            if (step.removeStored) {
                EXPECT_EQ(removedAt, 0) << "removed once";
                removedAt = i;
            }
            if (step.pictureChanged && !changedAt) changedAt = i;
        }
        EXPECT_EQ(removedAt, c.removedAt);
        EXPECT_EQ(changedAt, c.removedAt) << "the base is in use again at once";
        EXPECT_FALSE(learning.InUse(key));
        EXPECT_EQ(learning.Notice(key), L"");
    }

    // A learned picture in use that the screen stops agreeing with (a game update) is dropped after ten
    // copies, and learned anew: the same number of copies later the new one is in use.
    TableLearning learning;
    learning.UseBase(key, green);
    for (int i = 0; i < kLearnMinCount; ++i) learning.Add(kind, felt);
    ASSERT_TRUE(learning.InUse(key));
    int dropped = 0;
    for (int i = 1; i <= kLearnDisagreeSamples && !dropped; ++i) {
        Image changed = felt;
        for (Colour& c : changed.pixels) c ^= 0x000100;
        const auto step = learning.Add(kind, changed);
        if (step.removeStored) dropped = i;
        if (i < kLearnDisagreeSamples) {
            EXPECT_EQ(learning.Notice(key).rfind(L"提示：正在学习球桌 ", 0), 0u);
        }
    }
    EXPECT_EQ(dropped, kLearnDisagreeSamples);
    EXPECT_FALSE(learning.InUse(key)) << "the base meanwhile";
    ASSERT_NE(learning.Learner(key), nullptr);
    EXPECT_EQ(learning.Learner(key)->PicturesSeen(), 0) << "learned from scratch";
}

// Once the picture in use agrees with the screen, one tick in kLearnSampleEvery copies the table; every
// tick copies it again after a change of table and while the picture disagrees.
TEST(TableLearning, CopiesAreRareOnceThePictureAgreesAndEveryTickAfterAChange) {
    Play p(3);
    auto copiesOver = [&](int ticks, const standin::Scene& scene) {
        p.Show(scene);
        int copies = 0;
        for (int i = 0; i < ticks; ++i) {
            TrackingTick(p.w.state, p.w.platform);
            const int before = p.w.desktop.captures;
            LearnAfterTick(p.learning, p.w.state, p.w.platform, p.w.desktop, p.screen);
            copies += p.w.desktop.captures - before;
        }
        return copies;
    };
    const standin::Scene green{3, standin::Cloth::Green, std::nullopt, {{300, 200, {}}}};
    EXPECT_EQ(copiesOver(1, green), 1) << "the first tick of a table";
    EXPECT_EQ(copiesOver(3 * kLearnSampleEvery, green), 3) << "agreed: one in " << kLearnSampleEvery;

    const standin::Scene snooker{1, standin::Cloth::Green, std::nullopt, {}};
    EXPECT_EQ(copiesOver(1, snooker), 1) << "another kind: at once";
    EXPECT_EQ(copiesOver(kLearnSampleEvery, snooker), 1);
    EXPECT_EQ(copiesOver(1, green), 1) << "and back";

    const standin::Scene felt{3, standin::Cloth::Felt, std::nullopt, {}};
    EXPECT_EQ(copiesOver(kLearnSampleEvery, felt), 1) << "the change shows at the next sample";
    EXPECT_EQ(copiesOver(5, felt), 5) << "disagreeing: every tick";
}

// On a stretched window the table is learned at the window's own size, the notice says the scale until it
// is ready, and then the locator finds balls with the learned picture through the stretched windows' tables.
TEST(TableLearning, AStretchedWindowIsLearnedAtItsSizeAndItsPictureServesTheLocator) {
    const int kind = 3, percent = 150;
    fake::World w;
    TableLearning learning;
    LearnedScaledTables scaled(learning);
    w.surfaces.scaledTables = &scaled;
    for (int i = 1; i <= 4; ++i) {
        w.surfaces.templates[i] = standin::RenderTemplate(i);
        learning.UseBase(*NativeLearnKey(i), w.surfaces.templates[i]);
    }
    w.options.trigger = TriggerMode::RightButton;
    const Point at{20, 10};
    const Image first = standin::RenderStretched(standin::PlayScene(kind, 5, 0), percent);
    const Rect game{at.x, at.y, at.x + first.width, at.y + first.height};
    w.desktop.screen = Image(game.right + 20, game.bottom + 20, 0x000000);
    w.desktop.Add(4242, kTitle, game);
    const Rect screen{0, 0, w.desktop.screen.width, w.desktop.screen.height};
    auto tick = [&](const standin::Scene& scene) {
        w.desktop.Blit(standin::RenderStretched(scene, percent), at.x, at.y);
        TrackingTick(w.state, w.platform);
        const LearnTickResult result = LearnAfterTick(learning, w.state, w.platform, w.desktop, screen);
        if (result.step.pictureChanged && result.key) scaled.Refresh(*result.key);
        return result;
    };

    const LearnTickResult firstTick = tick(standin::PlayScene(kind, 5, 0));
    ASSERT_EQ(w.state.TableKind, kind);
    ASSERT_TRUE(firstTick.key);
    const auto size = ScaledTemplateSize(kind, game.Width(), game.Height());
    ASSERT_TRUE(size);
    EXPECT_EQ(*firstTick.key, (LearnKey{kind, size->width, size->height})) << "the stretched window's own size";
    EXPECT_EQ(LearningNotice(learning, w.state, w.surfaces).rfind(L"提示：游戏窗口缩放 150%，正在学习球桌 ", 0), 0u);
    EXPECT_EQ(scaled.Find(kind, game.Width(), game.Height()), nullptr);

    int ticks = 1;
    for (; ticks <= 30 && LearningNotice(learning, w.state, w.surfaces) != L""; ++ticks) {
        standin::Scene scene = standin::PlayScene(kind, 5, ticks * 2 / 3);
        scene.cueTarget = Point{-60, -40};
        tick(scene);
    }
    ASSERT_EQ(LearningNotice(learning, w.state, w.surfaces), L"") << "ready within 30 ticks";
    std::printf("stretched kind %d at %d%%: learned after %d ticks\n", kind, percent, ticks - 1);
    const auto picture = scaled.Find(kind, game.Width(), game.Height());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, size->width);
    EXPECT_EQ(picture->height, size->height);
    EXPECT_EQ(scaled.LearnedPercent(kind, game.Width(), game.Height()), 100);

    // The playing area is the bare felt exactly as the stretch shows it.
    const Image bare = standin::RenderStretched(standin::Scene{kind, standin::Cloth::Felt, std::nullopt, {}}, percent);
    const Rect area = LearnPlayingArea(*firstTick.key);
    long wrong = 0, all = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x, ++all) wrong += picture->At(x, y) != bare.At(x, y);
    EXPECT_EQ(wrong, 0) << "of " << all << " playing-area pixels";
}

// The notice line tells the learning progress of the table in view, after the other reasons, and nothing
// once no table is in view or its picture is ready.
TEST(TableLearning, TheNoticeLineCarriesTheProgressOfTheTableInView) {
    fake::World w;
    Notices notices(w.shell);
    TableLearning learning;
    w.state.TableKind = SnookerNormal;
    w.state.GameWidth = 800;
    w.state.GameHeight = 600;
    w.state.GameScalePercent = 100;
    notices.Set(NoticeReason::HotkeysTaken, HotkeysTakenText({0x71}), kHotkeysTakenAdvice);

    TellLearning(&notices, learning, w.state, w.surfaces, true);
    EXPECT_EQ(w.shell.notice, L"提示：F2 被其他程序占用；正在学习球桌 0%");
    EXPECT_NE(w.shell.noticeTooltip.find(kLearningAdvice), std::wstring::npos);

    TellLearning(&notices, learning, w.state, w.surfaces, false);
    EXPECT_EQ(w.shell.notice, L"提示：F2 被其他程序占用") << "no game in view: nothing is being learned";

    for (int i = 0; i < kLearnMinCount; ++i) learning.Add(SnookerNormal, Flat(800, 462, 0x3C7A52));
    TellLearning(&notices, learning, w.state, w.surfaces, true);
    EXPECT_EQ(w.shell.notice, L"提示：F2 被其他程序占用") << "learned";

    w.state.GameWidth = 1200;
    w.state.GameHeight = 900;
    w.state.GameScalePercent = 150;
    TellLearning(&notices, learning, w.state, w.surfaces, true);
    EXPECT_EQ(w.shell.notice, L"提示：F2 被其他程序占用；游戏窗口缩放 150%，正在学习球桌 0%");
}

TEST(TableLearning, OnlyATickThatSeesTheTableOnTheScreenOutsideAnAimLearns) {
    struct Case {
        const char* name;
        std::function<void(Play&)> change;
        bool learns;
    };
    const Case cases[] = {
        {"the table in full view", [](Play&) {}, true},
        {"inside an aim", [](Play& p) { p.w.state.AimRunning = true; }, false},
        {"the frame covered", [](Play& p) { p.w.desktop.SetPixel(p.at.x + 10, p.at.y + 15, 0x808080); }, false},
        {"the kind probe covered after the tick",
         [](Play& p) { p.w.desktop.SetPixel(p.at.x + 400, p.at.y + 30, 0x808080); }, false},
        // The enlarged window on a scaled laptop screen can be taller than the screen: its table still fits.
        {"the window's bottom off the screen, its table on it", [](Play& p) { p.screen.bottom = p.at.y + 700; }, true},
        {"the table's bottom rail off the screen", [](Play& p) { p.screen.bottom = p.at.y + 587; }, false},
        {"the window's left off the screen", [](Play& p) { p.screen.left = p.at.x + 1; }, false},
        {"the window smaller than the table", [](Play& p) { p.w.state.GameHeight = 500; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Play p(4);
        p.Show(standin::Scene{4, standin::Cloth::Felt, std::nullopt, {}});
        TrackingTick(p.w.state, p.w.platform);
        c.change(p);
        const int before = p.w.desktop.captures;
        const auto plan = PlanLearning(p.w.state, p.w.platform, p.screen);
        EXPECT_EQ(plan.has_value(), c.learns);
        const auto result = LearnAfterTick(p.learning, p.w.state, p.w.platform, p.w.desktop, p.screen);
        EXPECT_EQ(result.step.counted, c.learns);
        EXPECT_EQ(p.w.desktop.captures - before, c.learns ? 1 : 0) << "no copy of the screen when it does not learn";
        if (plan) {
            EXPECT_EQ(plan->key, (LearnKey{4, 1024, 588}));
            EXPECT_EQ(plan->screenRect, (Rect{100, 50, 1124, 638}));
        }
    }
}

}  // namespace
}  // namespace qjx
