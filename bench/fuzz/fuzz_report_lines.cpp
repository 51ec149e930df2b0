// SPDX-License-Identifier: GPL-3.0-or-later
// The recognition report: the three replacements, in their order, on any reply text; checked
// against the same replacements done on plain UTF-16 strings.
#include "cloud/recognition.h"

#include <QString>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void replaceAll(std::u16string& s, const std::u16string& from, const std::u16string& to)
{
    for (std::size_t at = s.find(from); at != std::u16string::npos;
         at = s.find(from, at + to.size())) {
        s.replace(at, from.size(), to);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString reply = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString report = qm::cloud::reportLines(reply);
    std::u16string expected = reply.toStdU16String();
    replaceAll(expected, u"[{", u"\n");
    replaceAll(expected, u"},{", u"\n");
    replaceAll(expected, u"}],", u"\n");
    if (report.toStdU16String() != expected) {
        std::abort();
    }
    return 0;
}
