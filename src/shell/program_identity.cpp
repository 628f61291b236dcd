#include "shell/program_identity.h"

#include <cwctype>

namespace qjx {

bool SameFileName(std::wstring_view a, std::wstring_view b) {
    if (a.empty() || a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::towupper(std::wint_t(a[i])) != std::towupper(std::wint_t(b[i]))) return false;
    return true;
}

namespace {

// `old` carries no version resource: it is `named`'s program if its file is called as `named`'s resource
// says the program's file is. (`named`'s own file name says nothing: another product may be called so.)
bool KnownByName(const ProgramIdentity& old, const ProgramIdentity& named) {
    return SameFileName(old.fileName, named.originalName);
}

}  // namespace

bool SameProgram(const ProgramIdentity& a, const ProgramIdentity& b) {
    if (!a.productName.empty() && !b.productName.empty()) return a.productName == b.productName;
    if (a.productName.empty() && b.productName.empty()) return SameFileName(a.fileName, b.fileName);
    return a.productName.empty() ? KnownByName(a, b) : KnownByName(b, a);
}

}  // namespace qjx
