#pragma once

#include "workbench/secret_store.h"
#include "workbench/settings.h"

#include <QHash>
#include <QString>
#include <functional>

namespace qm {

enum class SettingSource { None, File, Store, Environment };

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

    // store may be null: no store. environment defaults to the process's own.
    Configuration(QString filePath, SecretStore* store, Environment environment = {});

    // Reads every source; a missing file is created as an owner-only template first.
    Settings load();

    StoreState storeState() const { return storeState_; }
    QString storeProblem() const { return storeProblem_; } // the store's own words, no secret
    SettingSource sourceOf(const QString& name) const { return sources_.value(name); }
    QString filePath() const { return filePath_; }
    // For the status line, once: the settings file held keys others could read and was made
    // owner-only at this start. Empty text when there was nothing to mend.
    QString startNotice() const { return startNotice_; }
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
    void readStore(QHash<QString, QString>& stored);
    void moveFileSecretsToStore(QHash<QString, QString>& stored);
    QString writeFile(const QHash<QString, QString>& values, const QStringList& removals);

    QString filePath_;
    SecretStore* store_;
    Environment environment_;
    StoreState storeState_ = StoreState::Absent;
    QString storeProblem_;
    QString startNotice_;
    QString fileExposure_;
    QHash<QString, SettingSource> sources_;
};

} // namespace qm
