#pragma once
// The four bare-table pictures: built into the program, each replaceable by a file of its kind beside it.
#include <windows.h>
// winbase.h still defines Yield() as an empty macro from 16-bit Windows; it would erase MessagePump::Yield.
#undef Yield

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <tuple>
#include <string>
#include <vector>

#include "platform/ports.h"

namespace qjx::win32 {

// A file is never read past this size: a template is a few megabytes at most.
inline constexpr std::uint64_t kMaxTemplateFileBytes = 16u * 1024u * 1024u;

// The whole file, or nothing when it is missing, unreadable or larger than `cap`.
std::optional<std::vector<std::uint8_t>> ReadSmallFile(const std::wstring& path, std::uint64_t cap);

// Writes `bytes` to a temporary file in the same folder, then puts it in place of `path` in one step:
// a failure at any point leaves whatever `path` held before and no temporary file behind.
bool WriteFileReplacing(const std::wstring& path, std::span<const std::uint8_t> bytes);

// The folder of the running program (of `module`), ending in a backslash.
std::wstring ModuleFolder(HMODULE module);

// Fills templates[1..4]: kind k from the RCDATA resource `firstResourceId` + k - 1 of `module`, replaced
// by `folder`\templates\table<k>.bmp when that file decodes as a template of kind k. A resource or file
// that does not decode leaves the slot as it was.
void LoadTemplates(HMODULE module, int firstResourceId, const std::wstring& folder, Surfaces& surfaces);

// The pictures of stretched game windows saved with --capture-template beside the program,
// `folder`\templates\table<k>_<W>x<H>.bmp. A picture is read when first asked for, so one saved while
// the aimer runs is used at once, and read again when its file changes; each file is looked at no more
// than once a second, however often a picture is asked for. `next` (the table learner) answers for a
// kind and size without a file, and tells how far it has learned.
class ScaledTemplateFiles final : public qjx::ScaledTables {
public:
    explicit ScaledTemplateFiles(std::wstring folder, qjx::ScaledTables* next = nullptr)
        : folder_(std::move(folder)), next_(next) {}
    std::shared_ptr<const Image> Find(int kind, int width, int height) override;
    int LearnedPercent(int kind, int width, int height) override;

private:
    struct Entry {
        std::shared_ptr<const Image> picture;
        FILETIME written{};
        bool exists = false;
        bool looked = false;
        ULONGLONG lookedAt = 0;
    };
    std::wstring folder_;
    qjx::ScaledTables* next_;
    std::map<std::tuple<int, int, int>, Entry> entries_;
};

}  // namespace qjx::win32
