#pragma once
// Which running program is QJX. A browser saves a second download as "QJX (1).exe", so the file name alone
// does not tell: the version resource does (its product name). QJX before 1.1.0 carried no version
// resource; such a program is known by its file name, the one QJX's resource names as its original.
#include <string>
#include <string_view>

namespace qjx {

struct ProgramIdentity {
    std::wstring fileName;      // the program file's name, "QJX (1).exe"; empty when the system does not tell
    std::wstring productName;   // the version resource's product name, "QJX"; empty without a resource
    std::wstring originalName;  // the version resource's original file name, "QJX.exe"
};

// File names on Windows do not tell case apart; an empty name is nobody's.
bool SameFileName(std::wstring_view a, std::wstring_view b);

// True when `a` and `b` are the same program, whatever their files are called: both name the same product,
// or one names none and its file is called as the other's resource says the program's file is, or neither
// names one and their files are called alike.
bool SameProgram(const ProgramIdentity& a, const ProgramIdentity& b);

}  // namespace qjx
