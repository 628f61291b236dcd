#include "standin/render/scene_args.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace qjx::standin {
namespace {

// Succeeds only if the number fills the whole text: "12px" fails because p stops before end, and a
// leading plus or space fails too. A value beyond int's range is reported through ec and leaves
// `out` as it was.
bool ParseInt(std::string_view s, int& out) {
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

// A decimal such as 300 or 300.25 (no exponent, no sign but a leading minus).
bool ParseDecimal(std::string_view s, double& out) {
    // The length limit bounds the text before anything is scanned. The loop then admits only
    // digits, one dot and a leading minus, which keeps out forms strtod would accept, such as
    // "inf", "1e5" or "0x10".
    if (s.empty() || s.size() > 24) return false;
    bool digits = false, dot = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') digits = true;
        else if (c == '.' && !dot) dot = true;
        else if (!(c == '-' && i == 0)) return false;
    }
    // Rejects "-", "." and "-.", while "5." and ".5" pass. strtod needs a terminated string and a
    // string_view need not have a terminator, hence the copy.
    if (!digits) return false;
    out = std::strtod(std::string(s).c_str(), nullptr);
    return true;
}

// A ball's position: a whole pixel and the fraction beyond it, 0 up to below 1.
bool ParsePosition(std::string_view s, int& whole, double& fraction) {
    double v = 0.0;
    // The bound also keeps the conversion to int below within range.
    if (!ParseDecimal(s, v) || std::abs(v) > 100000.0) return false;
    // Floor rather than truncation, so the fraction is counted upwards for negative positions too:
    // -0.25 becomes whole -1 and fraction 0.75.
    whole = int(std::floor(v));
    fraction = v - whole;
    return true;
}

// Joins what ParsePosition split. Whole values print as plain integers; others get the fewest
// significant digits that survive a round trip. For 300.25, four digits or fewer give a different
// number and five give "300.25".
std::string Decimal(int whole, double fraction) {
    if (fraction == 0.0) return std::to_string(whole);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", whole + fraction);
    // The shortest form that reads back the same value.
    for (int digits = 1; digits <= 17; ++digits) {
        char shorter[40];
        std::snprintf(shorter, sizeof shorter, "%.*g", digits, whole + fraction);
        if (std::strtod(shorter, nullptr) == whole + fraction) return shorter;
    }
    // Seventeen significant digits are enough to restore any double, so this text is a valid
    // answer even if the loop found none.
    return buf;
}

bool ParseColour(std::string_view s, Colour& out) {
    // from_chars does not accept a 0x prefix in base 16, so it is removed first. A bare "0x" keeps
    // its prefix and fails at the 'x'.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s.remove_prefix(2);
    // Six hex digits at most keep the value within 24 bits, so the parse cannot overflow.
    if (s.empty() || s.size() > 6) return false;
    unsigned value = 0;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, value, 16);
    if (ec != std::errc() || p != end) return false;
    out = Colour(value);
    return true;
}

// Empty pieces are kept, so "1,,2" gives three parts and an empty text gives one; callers can
// therefore check the exact count. The parts are views into `s` and must not outlive its
// characters.
std::vector<std::string_view> SplitCommas(std::string_view s) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = s.find(',', start);
        parts.push_back(s.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) return parts;
        start = comma + 1;
    }
}

// `out` must have room for `count` values. A failure midway leaves the earlier ones written, so
// callers parse into local arrays and copy from them only on success.
bool ParseInts(std::string_view s, std::size_t count, int* out) {
    const auto parts = SplitCommas(s);
    if (parts.size() != count) return false;
    for (std::size_t i = 0; i < count; ++i)
        if (!ParseInt(parts[i], out[i])) return false;
    return true;
}

// Always six digits; the mask drops bits above the 24 that ParseColour can read back.
std::string Hex(Colour c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%06X", unsigned(c & 0xFFFFFF));
    return buf;
}

}  // namespace

// Works in integers throughout, so no rounding is involved: "1.25" gives 100, then 120, then 125,
// and "1.5" gives 150. "1." is refused, and a second dot ends up in the fraction, where it fails
// as a non-digit.
std::optional<int> ParseScalePercent(std::string_view text) {
    const std::size_t dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    const std::string_view fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    if (whole.empty() || whole.size() > 1 || fraction.size() > 2 || (dot != std::string_view::npos && fraction.empty()))
        return std::nullopt;
    int percent = 0;
    for (const char c : whole) {
        if (c < '0' || c > '9') return std::nullopt;
        percent = percent * 10 + (c - '0');
    }
    percent *= 100;
    int place = 10;
    for (const char c : fraction) {
        if (c < '0' || c > '9') return std::nullopt;
        percent += (c - '0') * place;
        place /= 10;
    }
    // The single whole digit still allows 0 to 9, and "4.01" gives 401, so the range is checked on
    // the finished percentage.
    if (percent < 100 || percent > 400) return std::nullopt;
    return percent;
}

// There is no quoting, so a token cannot contain white space. A '#' also ends the token it
// touches: "--sprite#x" yields "--sprite".
std::vector<std::string> SplitTokens(std::string_view text) {
    std::vector<std::string> tokens;
    std::string current;
    bool comment = false;
    for (const char ch : text) {
        // Cleared before the skip below, so the line end itself is handled as white space and the
        // next line is read normally.
        if (ch == '\n' || ch == '\r') comment = false;
        if (comment) continue;
        if (ch == '#') {
            comment = true;
        } else if (ch != ' ' && ch != '\t' && ch != '\n' && ch != '\r') {
            current += ch;
            continue;
        }
        if (!current.empty()) tokens.push_back(std::move(current));
        // A moved-from string has an unspecified value; clear makes it empty for the next token.
        current.clear();
    }
    if (!current.empty()) tokens.push_back(std::move(current));
    return tokens;
}

// Later tokens override earlier ones, except that balls and scene files accumulate. It stops at
// the first error, and tokens before that one have already taken effect; a caller that needs all
// or nothing must pass a copy, as ApplySceneLine does.
std::optional<std::string> ApplyTokens(const std::vector<std::string>& tokens, LaunchOptions& options,
                                       bool runtime) {
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::string& name = tokens[i];
        const bool hasValue = i + 1 < tokens.size();
        const std::string_view value = hasValue ? std::string_view(tokens[i + 1]) : std::string_view();
        auto bad = [&](const char* what) { return name + ": " + what; };

        // Takes everything after it unparsed, so options meant for this process must come before
        // --send. The list may be empty.
        if (name == "--send") {
            if (runtime) return bad("not here");
            options.send = true;
            options.sendTokens.assign(tokens.begin() + std::ptrdiff_t(i) + 1, tokens.end());
            return std::nullopt;
        }
        if (name == "--sprite") {
            options.scene.style = BallStyle::Sprite;
            continue;
        }
        // Options without a value are dealt with before the value check, otherwise a final "--aux"
        // would be refused.
        if (name == "--minimized" || name == "--aux" || name == "--close" || name == "--reload") {
            if (runtime) return bad("only on the command line");
            (name == "--minimized" ? options.minimized
             : name == "--aux"     ? options.aux
             : name == "--close"   ? options.close
                                   : options.reload) = true;
            continue;
        }
        if (!hasValue) return bad("needs a value");
        // Steps over the value so that the loop does not read it as an option. `name` still refers
        // to the option's own token, so error texts stay right.
        ++i;
        if (name == "--kind") {
            int kind = 0;
            if (!ParseInt(value, kind) || kind < 1 || kind > 4) return bad("expects 1, 2, 3 or 4");
            options.scene.kind = kind;
        } else if (name == "--ball") {
            const auto parts = SplitCommas(value);
            Ball ball;
            // The count is tested first, since the position parsers index parts[0] and parts[1].
            if (parts.size() < 2 || parts.size() > 3 || !ParsePosition(parts[0], ball.x, ball.fx) ||
                !ParsePosition(parts[1], ball.y, ball.fy))
                return bad("expects X,Y or X,Y,0xBBGGRR");
            if (parts.size() == 3) {
                Colour c = 0;
                if (!ParseColour(parts[2], c)) return bad("expects X,Y or X,Y,0xBBGGRR");
                ball.colour = c;
            }
            options.scene.balls.push_back(ball);
        } else if (name == "--stripe") {
            const auto parts = SplitCommas(value);
            Ball ball;
            Colour c = 0;
            if (parts.size() != 3 || !ParsePosition(parts[0], ball.x, ball.fx) ||
                !ParsePosition(parts[1], ball.y, ball.fy) || !ParseColour(parts[2], c))
                return bad("expects X,Y,0xBBGGRR");
            ball.colour = c;
            ball.striped = true;
            options.scene.balls.push_back(ball);
        } else if (name == "--shadow") {
            const auto parts = SplitCommas(value);
            Shadow shadow;
            // The limit is on the offset's length, not on each axis: 3,-2.5 (about 3.9) passes and
            // 3,3 (about 4.24) does not. Without a third part, Shadow's default percentage stays.
            if (parts.size() < 2 || parts.size() > 3 || !ParseDecimal(parts[0], shadow.dx) ||
                !ParseDecimal(parts[1], shadow.dy) || std::hypot(shadow.dx, shadow.dy) > 4.0 ||
                (parts.size() == 3 && (!ParseInt(parts[2], shadow.percent) || shadow.percent < 60 || shadow.percent > 85)))
                return bad("expects DX,DY or DX,DY,PERCENT: an offset up to 4 pixels, 60 to 85 %");
            options.scene.shadow = shadow;
        } else if (name == "--cue") {
            int xy[2];
            if (!ParseInts(value, 2, xy)) return bad("expects X,Y");
            options.scene.cueTarget = Point{xy[0], xy[1]};
        } else if (name == "--cloth") {
            if (value == "green") options.scene.cloth = Cloth::Green;
            else if (value == "nongreen") options.scene.cloth = Cloth::NonGreen;
            else if (value == "unknown") options.scene.cloth = Cloth::Unknown;
            else if (value == "felt") options.scene.cloth = Cloth::Felt;
            else return bad("expects green, nongreen, unknown or felt");
        } else if (name == "--probe") {
            Colour c = 0;
            if (!ParseColour(value, c)) return bad("expects 0xBBGGRR");
            options.scene.probe = c;
        } else if (name == "--at") {
            int xy[2];
            if (!ParseInts(value, 2, xy)) return bad("expects X,Y");
            options.at = Point{xy[0], xy[1]};
        } else if (name == "--blocker") {
            if (runtime) return bad("only on the command line");
            int v[4];
            if (!ParseInts(value, 4, v) || v[2] <= 0 || v[3] <= 0) return bad("expects X,Y,W,H with W, H > 0");
            // Width and height become right and bottom edges: 10,20,300,200 is stored as
            // 10,20,310,220.
            options.blocker = Rect{v[0], v[1], v[0] + v[2], v[1] + v[3]};
        } else if (name == "--play") {
            if (runtime) return bad("only on the command line");
            int seed = 0;
            if (!ParseInt(value, seed) || seed < 0) return bad("expects a seed 0 or more");
            options.playSeed = std::uint32_t(seed);
            // Replaces a cloth chosen earlier; a --cloth after --play still wins.
            options.scene.cloth = Cloth::Felt;
        } else if (name == "--step-ms") {
            if (runtime) return bad("only on the command line");
            int ms = 0;
            // The minimum equals kPlayTimerMs, the period of the timer that moves the game on.
            if (!ParseInt(value, ms) || ms < 100) return bad("expects milliseconds, 100 or more");
            options.playStepMs = ms;
        } else if (name == "--play-log") {
            if (runtime) return bad("only on the command line");
            options.playLog = std::string(value);
        } else if (name == "--scale") {
            if (runtime) return bad("only on the command line");
            const auto percent = ParseScalePercent(value);
            if (!percent) return bad("expects a scale from 1 to 4, such as 1.25");
            options.scalePercent = *percent;
        } else if (name == "--scene") {
            if (runtime) return bad("only on the command line");
            // Only the name is recorded here; LoadSceneFiles does the reading.
            options.sceneFiles.emplace_back(value);
        } else {
            return name + ": unknown option";
        }
    }
    return std::nullopt;
}

std::optional<std::string> ApplySceneLine(std::string_view line, LaunchOptions& options) {
    LaunchOptions next = options;
    // Only the table kind survives from the old scene. Settings outside the scene, such as the
    // position, carry over unless the line changes them.
    next.scene = Scene{options.scene.kind, Cloth::Green, std::nullopt, {}};
    if (auto error = ApplyTokens(SplitTokens(line), next, true)) return error;
    options = std::move(next);
    return std::nullopt;
}

// Green cloth is not written, so the reader must start from a green scene, as ApplySceneLine does.
// Balls keep their order because the first is the cue ball.
std::string FormatScene(const Scene& scene) {
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about "literal" + std::string.
    std::string out = "--kind ";
    out += std::to_string(scene.kind);
    if (scene.style == BallStyle::Sprite) out += " --sprite";
    if (scene.shadow) {
        out += " --shadow ";
        // Splits the offset the way Decimal expects: -1.5 is passed as -2 and 0.5 and comes out as
        // "-1.5".
        out += Decimal(int(std::floor(scene.shadow->dx)), scene.shadow->dx - std::floor(scene.shadow->dx));
        out += ',';
        out += Decimal(int(std::floor(scene.shadow->dy)), scene.shadow->dy - std::floor(scene.shadow->dy));
        out += ',';
        out += std::to_string(scene.shadow->percent);
    }
    if (scene.cloth == Cloth::NonGreen) out += " --cloth nongreen";
    if (scene.cloth == Cloth::Unknown) out += " --cloth unknown";
    if (scene.cloth == Cloth::Felt) out += " --cloth felt";
    if (scene.probe) {
        out += " --probe ";
        out += Hex(*scene.probe);
    }
    for (const Ball& b : scene.balls) {
        // A striped ball always has its band's colour: the renderer gives one to a ball without.
        const bool stripe = b.striped && b.colour;
        out += stripe ? " --stripe " : " --ball ";
        out += Decimal(b.x, b.fx);
        out += ',';
        out += Decimal(b.y, b.fy);
        if (b.colour) {
            out += ',';
            out += Hex(*b.colour);
        }
    }
    if (scene.cueTarget) {
        out += " --cue ";
        out += std::to_string(scene.cueTarget->x);
        out += ',';
        out += std::to_string(scene.cueTarget->y);
    }
    return out;
}

}  // namespace qjx::standin
