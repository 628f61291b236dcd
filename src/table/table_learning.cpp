#include "table/table_learning.h"

#include <algorithm>

#include "table/bmp.h"
#include "table/templates.h"
#include "core/display_scale.h"
#include "tracking/table_classifier.h"
#include "tracking/tracking_tick.h"

namespace qjx {

std::optional<LearnKey> NativeLearnKey(int kind) {
    const auto size = TemplateSizeOf(kind);
    if (!size) return std::nullopt;
    return LearnKey{kind, size->width, size->height};
}

std::optional<LearnKey> LearnKeyFor(const AimState& state) {
    if (ValidScalePercent(state.GameScalePercent) == kUnscaledPercent) return NativeLearnKey(state.TableKind);
    const auto size = ScaledTemplateSize(state.TableKind, state.GameWidth, state.GameHeight);
    if (!size) return std::nullopt;
    return LearnKey{state.TableKind, size->width, size->height};
}

Rect LearnPlayingArea(const LearnKey& key) {
    const auto size = TemplateSizeOf(key.kind);
    if (!size) return {};
    const Rect a = LearnPlayingArea(key.kind);
    if (key.width == size->width && key.height == size->height) return a;
    // A scaled picture: the same part of it, rounded outwards.
    auto scaleDown = [](int v, int to, int from) { return int((long long)v * to / from); };
    auto scaleUp = [](int v, int to, int from) { return int(((long long)v * to + from - 1) / from); };
    return {scaleDown(a.left, key.width, size->width), scaleDown(a.top, key.height, size->height),
            scaleUp(a.right, key.width, size->width), scaleUp(a.bottom, key.height, size->height)};
}

std::wstring LearnedTableFileName(const LearnKey& key) {
    return L"table" + std::to_wstring(key.kind) + L"-" + std::to_wstring(key.width) + L"x" +
           std::to_wstring(key.height) + L".bmp";
}

std::optional<LearnKey> ParseLearnedTableFileName(std::wstring_view name) {
    auto number = [&](std::size_t& at, int& out) {
        std::size_t start = at;
        long long v = 0;
        while (at < name.size() && name[at] >= L'0' && name[at] <= L'9' && at - start < 6) v = v * 10 + (name[at++] - L'0');
        out = int(v);
        return at > start && (at == start + 1 || name[start] != L'0');
    };
    auto literal = [&](std::size_t& at, std::wstring_view text) {
        if (name.substr(at, text.size()) != text) return false;
        at += text.size();
        return true;
    };
    LearnKey key;
    std::size_t at = 0;
    if (!literal(at, L"table") || !number(at, key.kind) || !literal(at, L"-") || !number(at, key.width) ||
        !literal(at, L"x") || !number(at, key.height) || !literal(at, L".bmp") || at != name.size())
        return std::nullopt;
    if (!AimableKind(std::uint8_t(key.kind)) || key.kind > 4 || key.width <= 0 || key.height <= 0) return std::nullopt;
    return key;
}

std::optional<Image> DecodeLearnedTable(const LearnKey& key, std::span<const std::uint8_t> bytes) {
    auto image = DecodeBmp24(bytes);
    if (!image || image->width != key.width || image->height != key.height ||
        image->pixels.size() != std::size_t(key.width) * std::size_t(key.height))
        return std::nullopt;
    return image;
}

std::wstring LearningProgressText(int percent) {
    return L"提示：正在学习球桌 " + std::to_wstring(percent) + L"%";
}

bool TableLearning::Agrees(const Image& learned, const Image& base, const Rect& area) {
    if (learned.width != base.width || learned.height != base.height || learned.pixels.size() != base.pixels.size())
        return false;
    std::size_t same = 0, all = 0;
    for (int y = std::max(area.top, 0); y < std::min(area.bottom, learned.height); ++y)
        for (int x = std::max(area.left, 0); x < std::min(area.right, learned.width); ++x, ++all)
            same += learned.At(x, y) == base.At(x, y);
    return all > 0 && same * 100 >= all * std::size_t(kLearnAgreePercent);
}

void TableLearning::UseBase(const LearnKey& key, Image picture) { entries_[key].base = std::move(picture); }

namespace {
std::uint64_t Digest(const std::vector<Colour>& pixels) {
    std::uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (Colour c : pixels) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}
}  // namespace

TableLearning::Step TableLearning::Add(int kind, const Image& picture) {
    Step step;
    if (kind < 1 || kind > 4 || picture.width <= 0 || picture.height <= 0) return step;
    const LearnKey key{kind, picture.width, picture.height};
    Entry& e = entries_[key];
    if (!e.learner) e.learner.emplace(key.width, key.height, LearnPlayingArea(key));
    step.counted = e.learner->Update(picture);
    if (!step.counted || !e.learner->Ready()) return step;
    Image now = e.learner->Picture();
    const std::uint64_t digest = Digest(now.pixels);
    if (e.learnedDigest == digest) return step;
    // Whether the locator's picture changes: a new learned picture in use, or a learned or stored one
    // giving way to the base.
    const bool otherInUse = e.learnedDigest ? e.learnedDiffers : e.stored.has_value();
    e.learnedDigest = digest;
    e.stored.reset();
    e.learnedDiffers = !e.base || !Agrees(now, *e.base, LearnPlayingArea(key));
    step.pictureChanged = e.learnedDiffers || otherInUse;
    if (e.learnedDiffers) {
        const int seen = e.learner->PicturesSeen();
        if (e.savedAt < 0 || seen - e.savedAt >= kLearnSaveEvery) {
            step.save = true;
            e.savedAt = seen;
        }
        step.learned = std::move(now);
    }
    return step;
}

void TableLearning::UseStored(const LearnKey& key, Image picture) {
    Entry& e = entries_[key];
    if (!e.learnedDigest) e.stored = std::move(picture);
}

std::optional<Image> TableLearning::InUse(const LearnKey& key) const {
    const auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    const Entry& e = it->second;
    if (e.learnedDigest) return e.learnedDiffers ? std::optional<Image>(e.learner->Picture()) : std::nullopt;
    return e.stored;
}

const Image* TableLearning::Base(const LearnKey& key) const {
    const auto it = entries_.find(key);
    return it != entries_.end() && it->second.base ? &*it->second.base : nullptr;
}

std::optional<Image> TableLearning::Learned(const LearnKey& key) const {
    const auto it = entries_.find(key);
    if (it == entries_.end() || !it->second.learnedDigest) return std::nullopt;
    return it->second.learner->Picture();
}

const TableLearner* TableLearning::Learner(const LearnKey& key) const {
    const auto it = entries_.find(key);
    return it != entries_.end() && it->second.learner ? &*it->second.learner : nullptr;
}

std::wstring TableLearning::Notice(const LearnKey& key) const {
    if (key.kind < 1 || key.kind > 4) return {};
    const auto it = entries_.find(key);
    if (it != entries_.end() && (it->second.learnedDigest || it->second.stored)) return {};
    const TableLearner* learner = Learner(key);
    return LearningProgressText(learner ? learner->SettledPercent() : 0);
}

void TableLearning::Clear() { entries_.clear(); }

std::vector<LearnKey> TableLearning::Keys() const {
    std::vector<LearnKey> keys;
    for (const auto& entry : entries_) keys.push_back(entry.first);
    return keys;
}

std::size_t TableLearning::MemoryBytes() const {
    std::size_t bytes = sizeof(*this);
    for (const auto& [key, e] : entries_) {
        bytes += sizeof(e);
        if (e.learner) bytes += e.learner->MemoryBytes();
        if (e.base) bytes += e.base->pixels.capacity() * sizeof(Colour);
        if (e.stored) bytes += e.stored->pixels.capacity() * sizeof(Colour);
    }
    return bytes;
}

std::optional<LearnCapture> PlanLearning(const AimState& state, Platform& platform, const Rect& screen) {
    // A tick inside an aim (in one of the locate's yields) must not change the picture being compared with.
    if (state.AimRunning || !AimableKind(state.TableKind)) return std::nullopt;
    const auto key = LearnKeyFor(state);
    if (!key) return std::nullopt;
    // The kind the tick kept may be from an earlier tick: the screen must show it now.
    if (!TableShownNow(state, platform)) return std::nullopt;
    const Rect window{state.GameLeft, state.GameTop, state.GameLeft + state.GameWidth, state.GameTop + state.GameHeight};
    if (state.GameWidth < key->width || state.GameHeight < key->height) return std::nullopt;
    if (window.left < screen.left || window.top < screen.top || window.right > screen.right || window.bottom > screen.bottom)
        return std::nullopt;
    return LearnCapture{*key, Rect{window.left, window.top, window.left + key->width, window.top + key->height}};
}

LearnTickResult LearnAfterTick(TableLearning& learning, const AimState& state, Platform& platform,
                               ScreenCapture& capture, const Rect& screen) {
    LearnTickResult result;
    const auto plan = PlanLearning(state, platform, screen);
    if (!plan) return result;
    Image picture;
    if (!capture.Capture(plan->screenRect, picture)) return result;
    result.key = plan->key;
    result.step = learning.Add(plan->key.kind, picture);
    if (result.step.pictureChanged && NativeLearnKey(plan->key.kind) == plan->key) {
        if (result.step.learned) platform.surfaces.templates[plan->key.kind] = *result.step.learned;
        else if (const Image* base = learning.Base(plan->key)) platform.surfaces.templates[plan->key.kind] = *base;
    }
    return result;
}

std::wstring LearningNotice(const TableLearning& learning, const AimState& state, Surfaces& surfaces) {
    if (ValidScalePercent(state.GameScalePercent) != kUnscaledPercent)
        return ScaledWindowNotice(state, surfaces).value_or(std::wstring());
    const auto key = LearnKeyFor(state);
    return key ? learning.Notice(*key) : std::wstring();
}

const wchar_t kLearningAdvice[] =
    L"QJX 正在从游戏画面学习空球桌的样子：请照常打球，并把 QJX 的窗口放在游戏窗口旁边。学好之前可能找不到球；"
    L"想立即使用，可在空球桌时运行 QJX.exe --capture-template。";

void TellLearning(Notices* notices, const TableLearning& learning, const AimState& state, Surfaces& surfaces,
                  bool tableInView) {
    if (!notices) return;
    std::wstring text = tableInView ? LearningNotice(learning, state, surfaces) : std::wstring();
    // The notice line puts its own prefix before all its reasons.
    const std::wstring_view prefix = kNoticePrefix;
    if (text.compare(0, prefix.size(), prefix) == 0) text.erase(0, prefix.size());
    notices->Set(NoticeReason::Learning, std::move(text), kLearningAdvice);
}

void LearnedScaledTables::Refresh(const LearnKey& key) {
    auto picture = learning_.InUse(key);
    if (picture) inUse_[key] = std::make_shared<const Image>(std::move(*picture));
    else inUse_.erase(key);
}

std::shared_ptr<const Image> LearnedScaledTables::Find(int kind, int width, int height) {
    const auto size = ScaledTemplateSize(kind, width, height);
    if (!size) return nullptr;
    const auto it = inUse_.find(LearnKey{kind, size->width, size->height});
    return it != inUse_.end() ? it->second : nullptr;
}

int LearnedScaledTables::LearnedPercent(int kind, int width, int height) {
    const auto size = ScaledTemplateSize(kind, width, height);
    if (!size) return 0;
    const TableLearner* learner = learning_.Learner(LearnKey{kind, size->width, size->height});
    return learner ? learner->SettledPercent() : 0;
}

}  // namespace qjx
