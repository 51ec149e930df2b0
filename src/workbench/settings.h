#pragma once

#include <QString>
#include <QStringList>

namespace qm {

enum class CredentialSet { Effects, Handwriting, Recognition, Painting, Sdk };

// Read once at start from an INI file; nothing changes them while the program runs.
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

    QString authhost; // token address of the effects set, derived at load
    QString filePath; // where these settings live, named in every message about them

    // QUILLMERE_CONFIG when set, else quillmere.ini in the user's configuration folder.
    static QString defaultPath();
    // Reads the file; a missing file is created as a template with every key empty, readable
    // and writable by its owner only.
    static Settings load(const QString& path);

    QString apiKeyName(CredentialSet set) const;
    QString secretKeyName(CredentialSet set) const;
    QString apiKey(CredentialSet set) const;
    QString secretKey(CredentialSet set) const;
    // bdhost + "/oauth/2.0/token?grant_type=client_credentials&client_id=..&client_secret=.."
    QString tokenAddress(CredentialSet set) const;
    // The value of a setting by its name (for the checks below).
    QString value(const QString& name) const;
};

// Every key of the file, in the template's order.
QStringList settingNames();

// What is wrong with a setting for use, or empty text when it is fine. Addresses must be https
// (http only for loopback hosts); keys letters and digits, since they travel unescaped.
QString settingProblem(const Settings& settings, const QString& name);

} // namespace qm
