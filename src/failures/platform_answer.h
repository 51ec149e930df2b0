// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace qm {

// What a platform's error code means for the person at the window. The cloud layer reads the
// codes (its table also says which the program may recover from on its own); the words for each
// meaning are made with every other failure's (platform_words).
enum class PlatformMeaning {
    Unknown, // a code the table does not know: the platform's own text is shown
    UnknownApiKey,
    WrongSecretKey,
    KeysRefused,
    TooFrequent,
    DailyQuotaUsed,
    TotalQuotaUsed,
    ServiceNotOpened,
    ApplicationFault,
    TokenInvalid,
    BadParameter,
    EmptyPicture,
    FormatUnsupported,
    SizeUnsupported,
    PlatformInternal,
    NothingRecognised,
};

// A platform's error reply as the cloud layer read it.
struct PlatformAnswer
{
    PlatformMeaning meaning = PlatformMeaning::Unknown;
    QString code;         // as the reply gave it
    QString platformText; // error_msg or error_description, credentials masked
    QString logId;        // what the platform's support asks for; empty when the reply has none
    QString namedField;   // a field we sent that the platform's text names, for a parameter error
};

// Our sentence, then the details: the code, the platform's own text when the meaning is unknown,
// the log_id.
QString platformSentence(const PlatformAnswer& answer);

} // namespace qm
