// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "net/http_client.h"
#include "net/json_value.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// What the platform's error replies and the network's failures mean to the person at the window:
// one table of the platform's codes, each with a sentence that says what happened and what to do,
// and the one recovery the program may try on its own.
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
    QString sentence;
    Recovery recovery = Recovery::None;
    bool pointsToSettings = false; // the keys are at fault: the settings dialog is where to go
};

// Looked up top to bottom; a row with textContains wins over the plain row of the same code.
const std::vector<ErrorMeaning>& errorTable();

struct PlatformError
{
    QString code;         // as the reply gave it
    QString platformText; // error_msg or error_description, credentials masked
    QString logId;        // what the platform's support asks for; empty when the reply has none
    const ErrorMeaning* meaning = nullptr; // null: a code the table does not know
};

// nullopt when the reply carries no error code, or the code 0.
std::optional<PlatformError> errorIn(const net::JsonValue& reply);

// Our sentence, then the details: the code, the platform's own text when the code is not in the
// table, the log_id. sentFields names the form fields we sent, so a parameter error can name the
// one the platform complained about.
QString explain(const PlatformError& error, const QStringList& sentFields = {});

// A reply that is no JSON where JSON was expected.
QString explainNotJson(const QByteArray& url, int status);

// Masks client_id, client_secret and access_token values in text shown to the user.
QString withoutCredentials(QString text);

} // namespace qm::platform
