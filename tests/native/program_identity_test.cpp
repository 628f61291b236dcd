// Which running program a later start takes for QJX: by the product its version resource names, and a QJX
// from before the resource by its file name.
#include <gtest/gtest.h>

#include "shell/program_identity.h"

namespace qjx {
namespace {

const ProgramIdentity kQjx{L"QJX.exe", L"QJX", L"QJX.exe"};
const ProgramIdentity kSecondDownload{L"QJX (1).exe", L"QJX", L"QJX.exe"};
const ProgramIdentity kRenamed{L"aim.EXE", L"QJX", L"QJX.exe"};
const ProgramIdentity kBefore110{L"QJX.exe", L"", L""};  // no version resource yet
const ProgramIdentity kBefore110Lower{L"qjx.exe", L"", L""};
const ProgramIdentity kBefore110Renamed{L"QJX (1).exe", L"", L""};
const ProgramIdentity kOtherProduct{L"QJX.exe", L"Notepad", L"notepad.exe"};
const ProgramIdentity kOtherPlain{L"game.exe", L"", L""};
const ProgramIdentity kUntold{L"", L"", L""};  // the system told nothing of it

TEST(ProgramIdentity, QjxIsKnownByItsProductWhateverItsFileIsCalled) {
    struct Case {
        const char* what;
        ProgramIdentity a, b;
        bool same;
    };
    const Case cases[] = {
        {"the same program", kQjx, kQjx, true},
        {"a second download", kSecondDownload, kQjx, true},
        {"a renamed copy", kRenamed, kSecondDownload, true},
        {"a QJX before 1.1.0 beside a later one", kBefore110, kSecondDownload, true},
        {"... in either order", kSecondDownload, kBefore110, true},
        {"... its name in another case", kBefore110Lower, kRenamed, true},
        {"two QJX before 1.1.0", kBefore110, kBefore110Lower, true},
        {"a renamed QJX before 1.1.0 is known by nothing", kBefore110Renamed, kQjx, false},
        {"another product under QJX's file name", kOtherProduct, kQjx, false},
        {"another product beside a QJX before 1.1.0", kOtherProduct, kBefore110, false},
        {"another program without a resource", kOtherPlain, kQjx, false},
        {"a program the system told nothing of", kUntold, kQjx, false},
        {"two the system told nothing of", kUntold, kUntold, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SameProgram(c.a, c.b), c.same);
        EXPECT_EQ(SameProgram(c.b, c.a), c.same) << "either start may ask";
    }
}

}  // namespace
}  // namespace qjx
