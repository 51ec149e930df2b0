// SPDX-License-Identifier: GPL-3.0-or-later
#include "outside_store.h"
#include "settings/configuration.h"
#include "settings/keychain_store.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Runs against the real store: KeychainPresent inside a private session with a keyring daemon
// (with_keyring.sh) or in Windows' Credential Manager, KeychainAbsent where no session bus can
// be reached.
namespace qm {
namespace {

// Exercises KeychainStore against the system's own credential store, first alone and then beneath
// Configuration. What was written is also looked up by a second route outside the class, so a
// store that agreed only with itself would not pass. The tests share this service name, and the
// two that need a working store remove their entry at the end. The last test expects the keys to
// remain in the settings file when no store can be reached.
const QString kService = QStringLiteral("QuillmereTest");

QString lookedUpFromOutside(const QString& name)
{
    return test::lookedUpFromOutside(kService, name);
}

TEST(KeychainPresent, KeepsReadsAndForgetsAnEntry)
{
    KeychainStore store(kService);
    const QString name = QStringLiteral("SECRET_KEYtx");
    // Missing means the store answered and holds no such entry, unlike Failed. An entry left by a
    // run that stopped before the removal below would break this.
    EXPECT_EQ(store.read(name).status, SecretStore::Read::Missing);
    const SecretStore::Change written = store.write(name, QStringLiteral("s3cretValue"));
    ASSERT_TRUE(written.done) << written.error.toStdString();
    const SecretStore::Read read = store.read(name);
    EXPECT_EQ(read.status, SecretStore::Read::Found);
    EXPECT_EQ(read.value, QStringLiteral("s3cretValue"));
    EXPECT_EQ(lookedUpFromOutside(name), QStringLiteral("s3cretValue"));
    EXPECT_TRUE(store.remove(name).done);
    EXPECT_EQ(store.read(name).status, SecretStore::Read::Missing);
    EXPECT_TRUE(store.remove(name).done); // removing what is gone is no error
}

TEST(KeychainPresent, SettingsFileKeysMoveIntoTheRealStore)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quillmere.ini"));
    {
        // QSettings writes its pending changes when it is destroyed, so this scope must close
        // before Configuration opens the same path.
        QSettings ini(path, QSettings::IniFormat);
        ini.setValue(QStringLiteral("bdhost"), QStringLiteral("https://aip.example.com"));
        ini.setValue(QStringLiteral("API_KEYdw"), QStringLiteral("movedKey1"));
    }
    KeychainStore store(kService);
    // The last argument answers every name with an empty string, so the expected key can come only
    // from the file or the store.
    Configuration configuration(path, &store, [](const QString&) { return QString(); });
    const Settings s = configuration.load();
    EXPECT_EQ(configuration.storeState(), Configuration::StoreState::Available);
    EXPECT_EQ(s.API_KEYdw, QStringLiteral("movedKey1"));
    EXPECT_EQ(lookedUpFromOutside(QStringLiteral("API_KEYdw")), QStringLiteral("movedKey1"));
    // The key must be moved, not copied: after load() it is gone from the file.
    EXPECT_FALSE(QSettings(path, QSettings::IniFormat).contains(QStringLiteral("API_KEYdw")));
    store.remove(QStringLiteral("API_KEYdw"));
}

TEST(KeychainAbsent, NoSessionBusMeansNoStoreAndTheKeysStayInTheFile)
{
    if (!test::storeCanBeAbsent()) {
        GTEST_SKIP() << "Windows always has its Credential Manager: no session to take it from";
    }
    KeychainStore store(kService);
    const SecretStore::Read read = store.read(QStringLiteral("API_KEYtx"));
    EXPECT_EQ(read.status, SecretStore::Read::Failed);
    EXPECT_FALSE(read.refused);
    EXPECT_FALSE(read.error.isEmpty());

    QTemporaryDir dir;
    Configuration configuration(dir.filePath(QStringLiteral("q.ini")), &store,
                                [](const QString&) { return QString(); });
    configuration.load();
    EXPECT_EQ(configuration.storeState(), Configuration::StoreState::Absent);
    // The file did not exist before load(), so load() itself must have written this entry.
    // contains() asks only whether the key is present, so an empty value passes too.
    EXPECT_TRUE(QSettings(configuration.filePath(), QSettings::IniFormat)
                    .contains(QStringLiteral("SECRET_KEYtx")));
}

} // namespace
} // namespace qm
