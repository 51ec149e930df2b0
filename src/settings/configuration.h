// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/secret_store.h"
#include "settings/settings.h"

#include <QFileDevice>
#include <QHash>
#include <QString>
#include <functional>

namespace qm {

// Default: nothing gave the setting, and it holds the address the service publishes.
enum class SettingSource { None, File, Store, Environment, Default };

// Where each setting comes from and where an edit goes. Strongest first: an environment variable
// QUILLMERE_<name> (for scripted and headless use), the system's credential store (secrets only),
// the settings file. Secrets left in the file by an earlier version move into the store on the
// first start that has one. Without a store they stay in the file, which is owner-only.
class Configuration
{
public:
    // The value of an environment variable, empty when unset.
    using Environment = std::function<QString(const QString& variable)>;

    enum class StoreState {
        Available,
        Refused, // a store exists but would not open (locked, access denied): never the file
        Absent,  // no store on this machine: secrets live in the settings file
    };

    // Changes a file's permission bits; true when it did. Tests stand in for a file system that
    // refuses.
    using PermissionChanger = std::function<bool(const QString& path, QFileDevice::Permissions)>;

    // store may be null: no store. environment defaults to the process's own.
    Configuration(const QString& filePath, SecretStore* store, Environment environment = {});
    void setPermissionChanger(PermissionChanger changer)
    {
        changePermissions_ = std::move(changer);
    }

    // Reads every source; a missing file is created as an owner-only template first.
    Settings load();

    StoreState storeState() const { return storeState_; }
    // The store's own name for people; empty without one.
    QString storeName() const { return store_ ? store_->name() : QString(); }
    QString storeProblem() const { return storeProblem_; } // the store's own words, no secret
    SettingSource sourceOf(const QString& name) const { return sources_.value(name); }
    QString filePath() const { return filePath_; }
    // For the status line, once at start: the settings file held keys others could read and was
    // made owner-only; or no key at all is set, so the local effects are what works. Empty text
    // when there is nothing to say.
    QString startNotice() const { return startNotice_; }
    // Why the program must not start with these settings (a setting no operation could use, such
    // as a timeout out of range), naming the setting and where it was given; or empty text.
    QString startRefusal() const { return startRefusal_; }
    // Why others can still read the keys in the settings file (it could not be made owner-only),
    // or empty text.
    QString fileExposure() const { return fileExposure_; }
    static QString environmentVariable(const QString& name);

    // Writes the given values, skipping those an environment variable overrides: secrets to the
    // store (to the file only when there is no store), the rest to the file. Each value that was
    // written is applied to settings. Returns what failed, one line per setting, or empty text.
    QString save(const QHash<QString, QString>& values, Settings& settings);

private:
    void guardFile();
    void noticeLocalEffects();
    void refuseUnusable(const Settings& s);
    void readStore(QHash<QString, QString>& stored);
    void moveFileSecretsToStore(QHash<QString, QString>& stored);
    QString writeFile(const QHash<QString, QString>& values, const QStringList& removals);

    QString filePath_;
    SecretStore* store_;
    Environment environment_;
    StoreState storeState_ = StoreState::Absent;
    QString storeProblem_;
    QString startNotice_;
    QString startRefusal_;
    QString fileExposure_;
    PermissionChanger changePermissions_;
    QHash<QString, SettingSource> sources_;
};

} // namespace qm
