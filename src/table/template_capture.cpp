/*
 * Serves the command that captures a table template: it finds the argument, waits for a recognised
 * table, plans the part of the screen to copy, names the file and words the outcome. WaitForTable
 * has to run first, since it leaves in the AimState the kind and window position that
 * PlanTemplateCrop reads; the path is then made from that plan. Copying the screen and writing the
 * file are left to the caller, and a CaptureFailure carries the reason for stopping to
 * CaptureMessage.
 */
#include "table/template_capture.h"

#include "table/templates.h"
#include "tracking/tracking_tick.h"

namespace qjx {

bool HasCaptureTemplateArgument(std::wstring_view line) { return HasArgument(line, kCaptureTemplateArgument); }

// Splits the line at blanks outside quotes, drops the quotes and compares whole words exactly, so
// "--forget-tables-now" does not match "--forget-tables". A blank inside a quoted program path
// does not split it, and an unclosed quote joins the rest of the line into one word.
bool HasArgument(std::wstring_view line, std::wstring_view argument) {
    std::wstring word;
    bool quoted = false, inWord = false;
    auto finish = [&]() {
        const bool match = inWord && word == argument;
        word.clear();
        inWord = false;
        return match;
    };
    for (wchar_t c : line) {
        // A quote starts a word even with nothing inside, so "" is an empty word, while a run of
        // blanks gives none.
        if (c == L'"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == L' ' || c == L'\t' || c == L'\r' || c == L'\n')) {
            if (finish()) return true;
        } else {
            word += c;
            inWord = true;
        }
    }
    // The last word has no blank after it and is tested here.
    return finish();
}

int CaptureWaitSeconds(const std::optional<std::wstring>& text) {
    // At most six digits keeps the sum below within an int.
    if (!text || text->empty() || text->size() > 6) return kCaptureWaitSeconds;
    int value = 0;
    for (wchar_t c : *text) {
        if (c < L'0' || c > L'9') return kCaptureWaitSeconds;
        value = value * 10 + int(c - L'0');
    }
    // A value over the limit gives the default, not the limit. Zero is accepted and means a single
    // look.
    return value > kCaptureWaitLimitSeconds ? kCaptureWaitSeconds : value;
}

// Only the sleeps are counted, so slow ticks make the real wait longer. The first look comes
// before the budget is tested, so zero or a negative wait still looks once. If the tick were 500
// ms, two seconds would give five looks, at 0, 500, 1000, 1500 and 2000.
CaptureFailure WaitForTable(AimState& state, Platform& platform, int waitSeconds,
                            const std::function<void(int)>& sleep) {
    const long long budget = (long long)(waitSeconds < 0 ? 0 : waitSeconds) * 1000;
    for (long long waited = 0;; waited += kCaptureTickMilliseconds) {
        // Only this tick's verdict counts: a kind left from an earlier tick may be a table gone since.
        state.TableKind = NoTable;
        TrackingTick(state, platform);
        if (AimableKind(state.TableKind)) return CaptureFailure::None;
        // Tested before sleeping, so no sleep is spent that no look would follow.
        if (waited + kCaptureTickMilliseconds > budget) break;
        sleep(kCaptureTickMilliseconds);
    }
    // Tells the two failures apart by the process the last tick left in the state.
    return state.GameProcessId == 0 ? CaptureFailure::NoGameWindow : CaptureFailure::NoTable;
}

TemplateCropPlan PlanTemplateCrop(const AimState& state, const Rect& screen) {
    TemplateCropPlan plan;
    plan.kind = state.TableKind;
    plan.scalePercent = ValidScalePercent(state.GameScalePercent);
    plan.windowWidth = state.GameWidth;
    plan.windowHeight = state.GameHeight;
    const auto size = plan.scalePercent == kUnscaledPercent
                          ? TemplateSizeOf(plan.kind)
                          : ScaledTemplateSize(plan.kind, state.GameWidth, state.GameHeight);
    // The rectangle is not filled in on this path; the later failures leave it set.
    if (!size) {
        plan.failure = CaptureFailure::NoTable;
        return plan;
    }
    plan.screenRect = {state.GameLeft, state.GameTop, state.GameLeft + size->width, state.GameTop + size->height};
    // Size is tested first, so a window both too small and partly off the screen is reported as
    // too small. Only the template's part has to be on the screen, and an edge equal to the
    // screen's still fits.
    if (state.GameWidth < size->width || state.GameHeight < size->height)
        plan.failure = CaptureFailure::WindowTooSmall;
    else if (plan.screenRect.left < screen.left || plan.screenRect.top < screen.top ||
             plan.screenRect.right > screen.right || plan.screenRect.bottom > screen.bottom)
        plan.failure = CaptureFailure::OffScreen;
    return plan;
}

std::wstring TemplateRelativePath(int kind) { return L"templates\\table" + std::to_wstring(kind) + L".bmp"; }

// Kind 2 in a 1600 by 900 window gives table2_1600x900.bmp, so each window size has a file of its
// own. The underscore also sets it apart from learned pictures, which have a hyphen there.
std::wstring ScaledTemplateRelativePath(int kind, int width, int height) {
    return L"templates\\table" + std::to_wstring(kind) + L"_" + std::to_wstring(width) + L"x" +
           std::to_wstring(height) + L".bmp";
}

std::wstring PlannedTemplatePath(const TemplateCropPlan& plan) {
    if (plan.scalePercent == kUnscaledPercent) return TemplateRelativePath(plan.kind);
    // Named after the whole window's size, which is what a running aimer looks the picture up by.
    return ScaledTemplateRelativePath(plan.kind, plan.windowWidth, plan.windowHeight);
}

// The wait should be the one given to WaitForTable, as the text quotes it. The path is used only
// for success and for a failed write.
std::wstring CaptureMessage(CaptureFailure failure, int kind, const std::wstring& path, int waitSeconds,
                            int scalePercent) {
    const auto size = TemplateSizeOf(kind);
    const std::wstring dimensions =
        size ? std::to_wstring(size->width) + L"×" + std::to_wstring(size->height) : std::wstring();
    switch (failure) {
        case CaptureFailure::None:
            if (ValidScalePercent(scalePercent) != kUnscaledPercent)
                return L"已保存球桌模板（游戏窗口缩放 " + std::to_wstring(scalePercent) + L"%）：\n" + path +
                       L"\n正在运行的瞄准器会立即使用它。";
            return L"已保存球桌模板：\n" + path + L"\n重新启动瞄准器后生效。";
        case CaptureFailure::NoGameWindow:
            return L"未找到游戏窗口，未保存球桌模板。\n请先打开游戏，再运行一次。";
        case CaptureFailure::NoTable:
            return std::to_wstring(waitSeconds) + L"秒内未能识别球桌，未保存球桌模板。\n请打开一张空球桌，再运行一次。";
        case CaptureFailure::WindowTooSmall:
            return L"游戏窗口小于球桌模板（" + dimensions + L"），未保存球桌模板。";
        case CaptureFailure::OffScreen:
            return L"游戏窗口有一部分在屏幕之外，未保存球桌模板。\n请把游戏窗口完整移到屏幕内，再运行一次。";
        case CaptureFailure::ScreenUnread:
            return L"无法读取屏幕，未保存球桌模板。";
        case CaptureFailure::WriteFailed:
            return L"无法写入文件，未保存球桌模板：\n" + path;
    }
    return {};
}

}  // namespace qjx
