#pragma once

#ifdef _WIN32
#include <windows.h>
#endif

namespace qm::test {

// Whether this Windows program runs under Wine rather than on Windows itself: a few checks say
// something about Windows' own parts (its fonts) that Wine does not have.
inline bool underWine()
{
#ifdef _WIN32
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
#else
    return false;
#endif
}

} // namespace qm::test
