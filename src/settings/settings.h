// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace qm {

enum class CredentialSet { Effects, Handwriting, Recognition, Painting, Sdk };

// Read at start (see Configuration for where each value comes from); only the settings dialog
// changes them, between operations.
struct Settings
{
    QString bdhost;
    QString kthost;
    QString wxpage;
    QString API_KEYtx, SECRET_KEYtx;
    QString API_KEYsx, SECRET_KEYsx;
    QString API_KEYdw, SECRET_KEYdw;
    QString API_KEY, SECRET_KEY;
    QString API_KEYwx, SECRET_KEYwx;
    QString API_KEYkt;
    int timeout_seconds = 60;
    QString rejectedTimeout; // a timeout_seconds outside 1 to 3600 as written, refused at start
    QString engine;  // where the effects that have a local form run: auto (empty), cloud, local
    QString enlarge; // how 无损放大 runs locally: quality (empty), fast, plain

    QString authhost; // token address of the effects set, derived at load
    QString filePath; // where these settings live, named in every message about them

    // QUILLMERE_CONFIG when set, else quillmere.ini in the user's configuration folder.
    static QString defaultPath();

    QString apiKeyName(CredentialSet set) const;
    QString secretKeyName(CredentialSet set) const;
    QString apiKey(CredentialSet set) const;
    QString secretKey(CredentialSet set) const;
    // bdhost + "/oauth/2.0/token?grant_type=client_credentials&client_id=..&client_secret=.."
    QString tokenAddress(CredentialSet set) const;
    // The value of a setting by its name (for the checks below).
    QString value(const QString& name) const;
    // Sets one by its name; a timeout that is not a whole number of seconds from 1 to 3600 keeps
    // the default and is recorded in rejectedTimeout. Call derive() after the last one.
    void set(const QString& name, const QString& value);
    // The values computed from others: authhost.
    void derive();
};

// Every setting, in the template's order.
QStringList settingNames();

// What a setting is when no source gives it: the address the service publishes for everyone,
// or empty text. Never written to the settings file, so a later published change reaches all.
QString settingDefault(const QString& name);

// The longest time a request may stay silent: a larger one would not fit the network stack's
// milliseconds, and nobody waits an hour for a picture.
inline constexpr int kMaxTimeoutSeconds = 3600;

// The API keys and secret keys: they belong in the credential store, never on screen.
bool isSecretSetting(const QString& name);

// What is wrong with a setting for use, or empty text when it is fine. Addresses must be https
// (http only for loopback hosts); keys letters and digits, since they travel unescaped.
QString settingProblem(const Settings& settings, const QString& name);

} // namespace qm
