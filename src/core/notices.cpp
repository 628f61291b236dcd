/*
 * Keeps one text and advice pair per reason, joins the pairs that are set into a notice line and a
 * tooltip, and hands both to the shell when they change. The Tell functions turn what start-up,
 * hotkey registration and the rights lookup found into Set or Clear calls, and Set is the way into
 * the entries. CursorMoveRefused and GameHasHigherRights only judge the values passed to them and
 * change no notice.
 */
#include "core/notices.h"

#include <algorithm>

namespace qjx {

const wchar_t kHotkeysTakenAdvice[] =
    L"另一个程序已经占用了这些按键，QJX 收不到它们，其余按键照常可用。请关闭占用按键的程序，再重新启动 QJX。";
const wchar_t kHookMissingText[] = L"鼠标钩子未能安装，右键瞄准和左键清除不起作用";
const wchar_t kHookMissingAdvice[] =
    L"系统没有让 QJX 监视鼠标：请重新启动 QJX；若仍如此，请检查安全软件是否阻止了 QJX。F2-F9 和自动方式不受影响。";
const wchar_t kGameElevatedText[] = L"游戏以管理员身份运行，请以管理员身份运行 QJX";
const wchar_t kGameElevatedAdvice[] =
    L"游戏窗口在前台时，Windows 不让权限较低的 QJX 收到鼠标点击，也不让它移动鼠标。请右键点击 QJX.exe，选择“以管理员身份运行”。";
const wchar_t kCursorRefusedText[] = L"系统拒绝移动鼠标";
const wchar_t kCursorRefusedAdvice[] =
    L"QJX 没能把鼠标放到接触点上：前台程序的权限比 QJX 高，或安全软件阻止了移动鼠标。请以管理员身份运行 QJX。";
const wchar_t kNoShotText[] = L"没有进球路线";
const wchar_t kNoShotAdvice[] =
    L"其他球挡住了这颗球去每个袋口的路线，或挡住了母球，翻袋和借库（母球先撞库）也不行，连解球路线也没有：请换一颗目标球。左键单击或 F4 清除。";
const wchar_t kWayOutAdvice[] =
    L"这颗球打不进任何袋口。白线是解球路线：母球沿着它先碰到这颗球，不先碰别的球。左键单击或 F4 清除。";

void Notices::Set(NoticeReason reason, std::wstring text, std::wstring advice) {
    Entry& e = entries_[Index(reason)];
    // Advice without a text is dropped, so clearing a reason that is already clear compares equal
    // below and publishes nothing.
    if (text.empty()) advice.clear();
    if (e.text == text && e.advice == advice) return;
    e.text = std::move(text);
    e.advice = std::move(advice);
    Publish();
}

std::wstring Notices::Text() const {
    std::wstring out;
    for (const Entry& e : entries_) {
        if (e.text.empty()) continue;
        // The prefix goes in front of the first text found, whichever reason that is; later ones
        // get the separator.
        out += out.empty() ? kNoticePrefix : L"；";
        out += e.text;
    }
    return out;
}

std::wstring Notices::Tooltip() const {
    std::wstring out;
    for (const Entry& e : entries_) {
        if (e.text.empty() || e.advice.empty()) continue;
        if (!out.empty()) out += L"\r\n";
        out += e.advice;
    }
    return out;
}

// The remembered id starts out empty rather than 0, so even a first call with 0 returns true. Ids
// 0, 7, 7, 0 give true, true, false, true.
bool Notices::NewGameProcess(std::uint32_t gameProcessId) {
    if (rightsCheckedFor_ == gameProcessId) return false;
    rightsCheckedFor_ = gameProcessId;
    return true;
}

void Notices::Publish() {
    std::wstring text = Text(), tooltip = Tooltip();
    if (text == shownText_ && tooltip == shownTooltip_) return;
    shownText_ = std::move(text);
    shownTooltip_ = std::move(tooltip);
    if (shell_) shell_->SetNotice(shownText_, shownTooltip_);
}

std::wstring HotkeysTakenText(const std::vector<int>& virtualKeys) {
    std::vector<int> keys = virtualKeys;
    std::sort(keys.begin(), keys.end());
    // unique removes only neighbouring duplicates, so the sort must come first. Codes 0x75, 0x71,
    // 0x75 become 0x71, 0x75 and read F2 and F6.
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    std::wstring out;
    for (int vk : keys) {
        if (vk < 0x70 || vk > 0x87) continue;  // F1..F24
        if (!out.empty()) out += L"、";
        out += L"F" + std::to_wstring(vk - 0x70 + 1);
    }
    if (out.empty()) return {};
    return out + L" 被其他程序占用";
}

void TellHotkeysTaken(Notices& notices, const std::vector<int>& hotkeysTaken) {
    const std::wstring keys = HotkeysTakenText(hotkeysTaken);
    notices.Set(NoticeReason::HotkeysTaken, keys, keys.empty() ? L"" : kHotkeysTakenAdvice);
}

void TellStartup(Notices& notices, std::uintptr_t hookHandle, const std::vector<int>& hotkeysTaken) {
    TellHotkeysTaken(notices, hotkeysTaken);
    if (hookHandle == 0)
        notices.Set(NoticeReason::HookMissing, kHookMissingText, kHookMissingAdvice);
    else
        notices.Clear(NoticeReason::HookMissing);
}

bool GameHasHigherRights(const Desktop::ProcessReach& game, std::optional<std::uint32_t> ownIntegrity) {
    if (!game.opened || !game.tokenOpened) return true;  // not for QJX to query
    // Equal levels are not higher, and a level missing on either side gives false.
    return game.integrity && ownIntegrity && *game.integrity > *ownIntegrity;
}

void TellGameRights(Notices* notices, Desktop& desktop, std::uint32_t gameProcessId) {
    // The id is recorded before the lookup, so the verdict stands until a different id arrives,
    // and id 0 then clears the notice.
    if (!notices || !notices->NewGameProcess(gameProcessId)) return;
    if (gameProcessId != 0 && GameHasHigherRights(desktop.ReachOfProcess(gameProcessId), desktop.OwnIntegrity()))
        notices->Set(NoticeReason::GameElevated, kGameElevatedText, kGameElevatedAdvice);
    else
        notices->Clear(NoticeReason::GameElevated);
}

bool CursorMoveRefused(bool setAccepted, Point wanted, Point now, const Rect& bounds) {
    if (!setAccepted) return true;
    Point expected = wanted;
    // An empty rectangle skips the clamp, whose upper limit would otherwise fall below its lower
    // one. With bounds 0 to 1920, a wanted x of 2000 is expected at 1919.
    if (bounds.right > bounds.left && bounds.bottom > bounds.top) {
        expected.x = std::clamp(wanted.x, bounds.left, bounds.right - 1);
        expected.y = std::clamp(wanted.y, bounds.top, bounds.bottom - 1);
    }
    return now != expected;
}

}  // namespace qjx
