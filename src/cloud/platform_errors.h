// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "failures/platform_answer.h"
#include "net/http_client.h"
#include "net/json_value.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// What the platform's error replies mean: one table of the platform's codes, each with what it
// means for the person (worded with the other failures) and the one recovery the program may try
// on its own.
namespace qm::platform {

enum class Recovery {
    None,
    NewToken,     // fetch a new token and send once more
    BackOff,      // wait 1 s, 2 s, 4 s and send again, three times at most
    OnceMoreLater // wait 2 s and send once more
};

struct ErrorMeaning
{
    QStringList codes;    // error_code (a number) or error (a word), as the reply spells it
    QString textContains; // empty, or a piece of the platform's own text that picks this row
    PlatformMeaning meaning;
    Recovery recovery = Recovery::None;
    bool pointsToSettings = false; // the keys are at fault: the settings dialog is where to go
};

// Looked up top to bottom; a row with textContains wins over the plain row of the same code.
const std::vector<ErrorMeaning>& errorTable();

struct PlatformError
{
    PlatformAnswer answer;
    const ErrorMeaning* row = nullptr; // null: a code the table does not know
};

// nullopt when the reply carries no error code, or the code 0. sentFields names the form fields
// we sent, so a parameter error can name the one the platform complained about.
std::optional<PlatformError> errorIn(const net::JsonValue& reply,
                                     const QStringList& sentFields = {});

// The host of a service address, for a reply that is no JSON where JSON was expected.
QString hostOf(const QByteArray& url);

// Masks client_id, client_secret and access_token values in text shown to the user.
QString withoutCredentials(QString text);

} // namespace qm::platform
