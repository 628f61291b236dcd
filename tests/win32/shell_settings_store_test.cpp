// The registry side of the options: what a save writes, and that nothing a user or another program may
// have left under the key can crash the restore or select something that does not exist.
#include <windows.h>
#undef Yield
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "shell/settings.h"
#include "shell/win32/settings_store.h"

namespace qjx::win32 {
namespace {

// Gives each test a store on a scratch key under HKEY_CURRENT_USER. Tests either go through store_
// or use Put and PutString to plant raw values behind its back, so Read meets data that Write
// would not have produced.
class SettingsStoreTest : public ::testing::Test {
protected:
    // The result is ignored because a test that stored nothing has no key to delete.
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, key_.c_str()); }

    // Takes the type and byte count as given, so a test can store a wrong type or a string without
    // its terminator. The key is created if absent. A failed ASSERT leaves only this helper, not
    // the calling test.
    void Put(const wchar_t* name, DWORD type, const void* data, DWORD bytes) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), bytes), ERROR_SUCCESS);
        RegCloseKey(key);
    }
    void PutString(const wchar_t* name, const std::wstring& text) {
        // The extra character is the terminator, which REG_SZ data should include in its byte
        // count.
        Put(name, REG_SZ, text.c_str(), DWORD((text.size() + 1) * sizeof(wchar_t)));
    }

    // Process id and tick count keep concurrent runs off each other's key. It must stay declared
    // before store_, which is initialised from it.
    std::wstring key_ = L"Software\\QJX-tests\\store-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                        std::to_wstring(GetTickCount());
    SettingsStore store_{key_};
};

TEST_F(SettingsStoreTest, AnAbsentKeyReadsAsNothingStored) {
    const StoredOptions s = store_.Read();
    EXPECT_FALSE(s.mzfs);
    EXPECT_FALSE(s.wtfs);
    EXPECT_FALSE(s.check);
}

TEST_F(SettingsStoreTest, WritesTheThreeStringsAndReadsThemBack) {
    ASSERT_TRUE(store_.Write(SaveOptions(OptionValues{TriggerMode::RightButton, FineTuneMode::Pockets, true, false})));
    const StoredOptions s = store_.Read();
    EXPECT_EQ(s.mzfs, L"1");
    EXPECT_EQ(s.wtfs, L"0");
    EXPECT_EQ(s.check, L"11010");
    EXPECT_EQ(RestoreOptions(s, OptionValues{}), (OptionValues{TriggerMode::RightButton, FineTuneMode::Pockets, true, false}));

    DWORD type = 0;
    DWORD bytes = 0;
    // A null buffer asks for type and size only, and RRF_RT_ANY lets any type through so that the
    // check below can report a wrong one.
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, key_.c_str(), L"Check", RRF_RT_ANY, &type, nullptr, &bytes),
              ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_SZ));
    EXPECT_EQ(bytes, 6 * sizeof(wchar_t)) << "five characters and the terminator";
}

TEST_F(SettingsStoreTest, TheTwoTableChoicesAreValuesOfTheirOwn) {
    OptionValues values{};
    values.shotPreview = true;
    ASSERT_TRUE(store_.Write(SaveOptions(values)));
    StoredOptions s = store_.Read();
    EXPECT_EQ(s.xdfs, L"0");
    EXPECT_EQ(s.ycfs, L"1");
    EXPECT_EQ(RestoreOptions(s, OptionValues{}), values);

    // Written over the previous values without clearing the key, so ycfs has to go from "1" back
    // to "0": a false option must be stored, not skipped.
    values = OptionValues{};
    values.wholeTable = true;
    ASSERT_TRUE(store_.Write(SaveOptions(values)));
    s = store_.Read();
    EXPECT_EQ(s.xdfs, L"1");
    EXPECT_EQ(s.ycfs, L"0");
    EXPECT_EQ(RestoreOptions(s, OptionValues{}), values);
}

// No two flag columns match across the rows, so mixing up two value names fails in at least one
// row.
TEST_F(SettingsStoreTest, TheKeysOnlyInTheGameAreAValueOfTheirOwn) {
    struct Case {
        bool wholeTable, preview, keys;
        const wchar_t *xdfs, *ycfs, *rjfs;
    } cases[] = {
        {false, false, true, L"0", L"0", L"1"},
        {true, true, false, L"1", L"1", L"0"},
        {false, true, true, L"0", L"1", L"1"},
    };
    for (const Case& c : cases) {
        OptionValues values{};
        values.wholeTable = c.wholeTable;
        values.shotPreview = c.preview;
        values.keysOnlyInGame = c.keys;
        ASSERT_TRUE(store_.Write(SaveOptions(values)));
        const StoredOptions s = store_.Read();
        EXPECT_EQ(s.xdfs, c.xdfs);
        EXPECT_EQ(s.ycfs, c.ycfs);
        EXPECT_EQ(s.rjfs, c.rjfs);
        EXPECT_EQ(RestoreOptions(s, OptionValues{}), values);
    }
}

TEST_F(SettingsStoreTest, TheProgramsKeyIsTheDefault) {
    EXPECT_EQ(SettingsStore{}.KeyPath(), L"Software\\沃岚软件\\沃岚台球助手");
}

TEST_F(SettingsStoreTest, AStringStoredWithoutItsTerminatorStillReads) {
    // Two bytes hold just the character "2"; the registry keeps the data as given, with no
    // terminator.
    Put(L"mzfs", REG_SZ, L"2", sizeof(wchar_t));
    EXPECT_EQ(store_.Read().mzfs, L"2");
}

// Each row plants something unusable, and the restore must then equal the initial options it was
// handed.
TEST_F(SettingsStoreTest, UnusableValuesKeepTheInitialOptions) {
    // With its terminator this comes to 200,002 bytes, far beyond the one or five characters a
    // save writes.
    const std::wstring huge(100000, L'1');
    const DWORD number = 1;
    struct Case {
        const char* name;
        std::function<void()> store;
    };
    const Case cases[] = {
        {"mzfs of another type", [&] { Put(L"mzfs", REG_DWORD, &number, sizeof number); }},
        {"mzfs as an expandable string", [&] { Put(L"mzfs", REG_EXPAND_SZ, L"1", 2 * sizeof(wchar_t)); }},
        {"mzfs of absurd length", [&] { PutString(L"mzfs", huge); }},
        {"mzfs out of range", [&] { PutString(L"mzfs", L"7"); }},
        {"mzfs not a number", [&] { PutString(L"mzfs", L"x"); }},
        {"wtfs out of range, Check too short", [&] {
             // "0" is a usable mzfs that restores to the initial choice, so the row turns on wtfs
             // and Check.
             PutString(L"mzfs", L"0");
             PutString(L"wtfs", L"5");
             PutString(L"Check", L"10");
         }},
        {"Check of absurd length", [&] {
             PutString(L"mzfs", L"0");
             PutString(L"Check", L"1" + huge);
         }},
        {"Check of another type", [&] {
             PutString(L"mzfs", L"0");
             // Five narrow characters make an odd byte count, which is not a whole number of
             // wchar_t.
             Put(L"Check", REG_BINARY, "10010", 5);
         }},
        {"Check with letters", [&] {
             PutString(L"mzfs", L"0");
             // Five characters is the proper length, so only the letters make it unusable.
             PutString(L"Check", L"1ab10");
         }},
    };
    for (const auto& c : cases) {
        // Clears what the previous row stored; otherwise a leftover Check or wtfs could decide
        // this row's result.
        RegDeleteTreeW(HKEY_CURRENT_USER, key_.c_str());
        c.store();
        EXPECT_EQ(RestoreOptions(store_.Read(), OptionValues{}), OptionValues{}) << c.name;
    }
}

}  // namespace
}  // namespace qjx::win32
