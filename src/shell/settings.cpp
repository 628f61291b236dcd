/*
 * Converts option strings to option values and back, without touching the store itself.
 * RestoreOptions overwrites a copy of the current values step by step, so an unusable digit leaves
 * its option alone, while the four on/off flags fall to false on anything but "1". SaveOptions
 * puts its digits where RestoreOptions looks for them.
 */
#include "shell/settings.h"

namespace qjx {
namespace {

// One decimal digit within [0, limit], or nothing.
std::optional<int> Digit(std::wstring_view text, int limit) {
    if (text.size() != 1 || text[0] < L'0' || text[0] > L'9') return std::nullopt;
    const int v = text[0] - L'0';
    if (v > limit) return std::nullopt;
    return v;
}

}  // namespace

OptionValues RestoreOptions(const StoredOptions& stored, OptionValues current) {
    // New values beside the old ones: a store written before they existed leaves the options off.
    current.wholeTable = stored.xdfs && *stored.xdfs == L"1";
    current.shotPreview = stored.ycfs && *stored.ycfs == L"1";
    current.keysOnlyInGame = stored.rjfs && *stored.rjfs == L"1";
    current.ballOnRules = stored.gzfs && *stored.gzfs == L"1";
    // The four flags above are already set here: with nothing stored they come back false, the
    // other options unchanged.
    if (!stored.mzfs || stored.mzfs->empty()) return current;
    // The limit keeps the cast within 0 to 2; "3" or "12" leaves the trigger as it was.
    if (auto v = Digit(*stored.mzfs, 2)) current.trigger = static_cast<TriggerMode>(*v);

    // An absent or empty "wtfs" reads as the number 0.
    const std::wstring wtfs = stored.wtfs.value_or(L"");
    if (wtfs.empty()) {
        current.fineTune = FineTuneMode::Pockets;
    } else if (auto v = Digit(wtfs, 1)) {
        current.fineTune = static_cast<FineTuneMode>(*v);
    }

    if (stored.check && stored.check->size() >= 3 && stored.check->size() <= kMaxStoredLength) {
        const std::wstring& c = *stored.check;
        auto guides = Digit(std::wstring_view(c).substr(1, 1), 1);
        auto cursor = Digit(std::wstring_view(c).substr(2, 1), 1);
        // Both digits or neither: "1x1" changes nothing, though its last digit is valid.
        if (guides && cursor) {
            current.drawGuides = *guides == 1;
            current.placeCursor = *cursor == 1;
        }
    }
    return current;
}

SavedOptions SaveOptions(const OptionValues& v) {
    SavedOptions out;
    out.mzfs = std::to_wstring(static_cast<int>(v.trigger));
    out.wtfs = std::to_wstring(static_cast<int>(v.fineTune));
    // Guides off and cursor on give "10110"; restoring reads only the second and third characters.
    out.check = L"1";
    out.check += v.drawGuides ? L'1' : L'0';
    out.check += v.placeCursor ? L'1' : L'0';
    out.check += L"10";
    out.xdfs = v.wholeTable ? L"1" : L"0";
    out.ycfs = v.shotPreview ? L"1" : L"0";
    out.rjfs = v.keysOnlyInGame ? L"1" : L"0";
    out.gzfs = v.ballOnRules ? L"1" : L"0";
    return out;
}

}  // namespace qjx
