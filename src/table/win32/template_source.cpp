/*
 * Finds the bare-table pictures and moves files whole between disk and memory. LoadTemplates fills
 * the surfaces in one pass, from the module's resources and then from files, and the decoders keep
 * a picture of the wrong size out of a slot. ScaledTemplateFiles answers on demand instead, with
 * one cache entry per kind and window size, and turns to the next source when it has no picture.
 * Both read through ReadSmallFile; WriteFileReplacing is the counterpart for saving.
 */
#include "table/win32/template_source.h"

#include <algorithm>
#include <span>

#include "table/template_capture.h"
#include "table/templates.h"
#include "platform/win32/handles.h"

namespace qjx::win32 {

std::optional<std::vector<std::uint8_t>> ReadSmallFile(const std::wstring& path, std::uint64_t cap) {
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    // CreateFileW fails with INVALID_HANDLE_VALUE, not null: nothing to close then.
    if (file.get() == INVALID_HANDLE_VALUE) {
        file.release();
        return std::nullopt;
    }
    LARGE_INTEGER size{};
    // Checked before the buffer is allocated, so an oversized file costs no memory. An empty file
    // passes and yields an empty vector, not nothing.
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0 || std::uint64_t(size.QuadPart) > cap)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size.QuadPart));
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD got = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
        // A successful read of 0 bytes means the file ended before its measured size; without this
        // test the loop would never end.
        if (!ReadFile(file.get(), bytes.data() + done, want, &got, nullptr) || got == 0) return std::nullopt;
        done += got;
    }
    return bytes;
}

std::wstring ModuleFolder(HMODULE module) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return L"";
        // A truncated path returns the full buffer size, so only a smaller n is a whole path. The
        // buffer doubles from 260 up to 33280 before the search gives up.
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        if (path.size() >= 32768) return L"";
        path.resize(path.size() * 2);  // a truncated path: try again with more room
    }
    const auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? L"" : path.substr(0, slash + 1);
}

namespace {
std::optional<std::span<const std::uint8_t>> Resource(HMODULE module, int id) {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), RT_RCDATA);
    if (!found) return std::nullopt;
    HGLOBAL loaded = LoadResource(module, found);  // resource memory lives as long as the module
    const DWORD size = SizeofResource(module, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data || size == 0) return std::nullopt;
    return std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(data), size);
}
}  // namespace

bool WriteFileReplacing(const std::wstring& path, std::span<const std::uint8_t> bytes) {
    const std::wstring temporary = path + L".part";
    bool written = false;
    {
        UniqueHandle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        // CreateFileW fails with INVALID_HANDLE_VALUE, not null: nothing to close then.
        if (file.get() == INVALID_HANDLE_VALUE) {
            file.release();
            return false;
        }
        written = true;
        std::size_t done = 0;
        while (written && done < bytes.size()) {
            DWORD put = 0;
            const DWORD want = DWORD(std::min<std::size_t>(bytes.size() - done, 1u << 20));
            written = WriteFile(file.get(), bytes.data() + done, want, &put, nullptr) && put == want;
            done += put;
        }
        written = written && FlushFileBuffers(file.get());
    }
    // The block above has closed the file by now; it was opened without sharing, so the move would
    // fail while the handle was open.
    if (written && MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    DeleteFileW(temporary.c_str());
    return false;
}


void LoadTemplates(HMODULE module, int firstResourceId, const std::wstring& folder, Surfaces& surfaces) {
    for (int kind = 1; kind <= 4; ++kind) {
        // The resource goes first so that a file that decodes overwrites it. With a
        // firstResourceId of 100, kind 3 reads resource 102.
        if (auto bytes = Resource(module, firstResourceId + kind - 1))
            if (auto image = DecodeTemplate(kind, *bytes)) surfaces.templates[kind] = std::move(*image);
        if (folder.empty()) continue;
        const std::wstring path = folder + L"templates\\table" + std::to_wstring(kind) + L".bmp";
        if (auto bytes = ReadSmallFile(path, kMaxTemplateFileBytes))
            if (auto image = DecodeTemplate(kind, *bytes)) surfaces.templates[kind] = std::move(*image);
    }
}

std::shared_ptr<const Image> ScaledTemplateFiles::Find(int kind, int width, int height) {
    if (folder_.empty() || !ScaledTemplateSize(kind, width, height)) return next_ ? next_->Find(kind, width, height) : nullptr;
    Entry& e = entries_[{kind, width, height}];
    const ULONGLONG now = GetTickCount64();
    // After a look at tick 5000, a call at 5900 uses the cached entry and one at 6000 looks at the
    // disk again.
    if (!e.looked || now - e.lookedAt >= 1000) {
        e.looked = true;
        e.lookedAt = now;
        const std::wstring path = folder_ + ScaledTemplateRelativePath(kind, width, height);
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
            // A missing file is remembered with its look time too, so it is also checked at most
            // once a second. Clearing exists makes a file that returns be read even if its write
            // time is unchanged.
            e = Entry{nullptr, FILETIME{}, false, true, now};
        } else if (!e.exists || CompareFileTime(&data.ftLastWriteTime, &e.written) != 0) {
            e.exists = true;
            // The time is taken before the contents are read, so a change during the read shows as
            // a different time at a later look.
            e.written = data.ftLastWriteTime;
            e.picture = nullptr;
            if (auto bytes = ReadSmallFile(path, kMaxTemplateFileBytes))
                if (auto image = DecodeScaledTemplate(kind, width, height, *bytes))
                    e.picture = std::make_shared<const Image>(std::move(*image));
        }
    }
    if (e.picture) return e.picture;
    return next_ ? next_->Find(kind, width, height) : nullptr;
}

// Files hold finished pictures, so progress comes only from the next source.
int ScaledTemplateFiles::LearnedPercent(int kind, int width, int height) {
    return next_ ? next_->LearnedPercent(kind, width, height) : 0;
}

}  // namespace qjx::win32
