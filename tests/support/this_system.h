// SPDX-License-Identifier: GPL-3.0-or-later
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

// Whether files have owner, group and other permission bits. Windows has none: there the
// per-user folder the settings file lives in (%LOCALAPPDATA%) guards it with its access list,
// and Qt reports every file as readable and writable by all.
#ifdef _WIN32
inline constexpr bool kFileModes = false;
#else
inline constexpr bool kFileModes = true;
#endif
inline constexpr char kNoFileModes[] =
    "Windows has no owner/group/other file modes; the per-user folder's access list guards the "
    "settings file";

} // namespace qm::test
