// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/configuration.h"
#include "support/fake_secret_store.h"
#include "support/this_system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qm {
namespace {

using test::FakeSecretStore;

// Checks where Configuration takes each setting from (environment, secret store, ini file or
// built-in default) and where it writes changes back. A test prepares these sources through the
// fixture, builds a Configuration over them and calls load, then compares the returned Settings,
// the reported source, the file and the fake store. Saving takes the Settings of an earlier load
// and updates them in place. File, store and environment outlive the Configuration objects, so a
// second object on the same path plays the next start of the program.
constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ReadUser | QFileDevice::WriteUser;

// The bits are checked where they exist (test::kFileModes); a test about them alone is skipped.
void expectOwnerOnly(const QString& path)
{
    if (test::kFileModes) {
        // Qt reports the current user's access beside the owner's, so the expected value needs
        // both pairs of bits. The comparison is exact: a single group or other bit makes it fail.
        EXPECT_EQ(QFile::permissions(path), kOwnerOnly);
    }
}

// Googletest builds a new fixture for each test, so no file, key or variable passes from one test
// to another. Within a test they do persist, which is why the loops below remove the file at the
// top of a round.
struct ConfigFixture : ::testing::Test
{
    QTemporaryDir dir;
    // Uses dir, so dir has to stay declared above it: members are initialised in the order of
    // declaration.
    QString path = dir.filePath(QStringLiteral("quillmere.ini"));
    FakeSecretStore store;
    QHash<QString, QString> environment;

    // A null store stands for a system without one. The lookup reads the environment map at the
    // moment it is called and returns an empty string for a variable that is not there, so unset
    // and empty look alike to Configuration. It captures this, so the result must not outlive the
    // fixture.
    Configuration configuration(SecretStore* s)
    {
        return Configuration(
            path, s, [this](const QString& variable) { return environment.value(variable); });
    }
    // Adds to a file that is already there: keys not named in values stay. The QSettings
    // destructor writes the changes out, so the file is complete when this returns.
    void writeFile(const QHash<QString, QString>& values)
    {
        QSettings ini(path, QSettings::IniFormat);
        for (auto it = values.begin(); it != values.end(); ++it) {
            ini.setValue(it.key(), it.value());
        }
    }
    QStringList fileKeys() const { return QSettings(path, QSettings::IniFormat).allKeys(); }
    // An absent key and an empty one both read as an empty string here. A test that has to tell
    // them apart asks fileKeys as well.
    QString fileValue(const QString& name) const
    {
        return QSettings(path, QSettings::IniFormat).value(name).toString();
    }
};

TEST_F(ConfigFixture, TemplateHoldsTheKeysOnlyWhenThereIsNoStore)
{
    for (const bool withStore : {false, true}) {
        SCOPED_TRACE(withStore ? "store" : "no store");
        // Without this the second round would find the first round's template, key lines included,
        // and load would have no reason to write a new one.
        QFile::remove(path);
        Configuration c = configuration(withStore ? &store : nullptr);
        const Settings s = c.load();
        ASSERT_TRUE(QFile::exists(path));
        expectOwnerOnly(path);
        for (const QString& name : settingNames()) {
            SCOPED_TRACE(name.toStdString());
            // Without a store each name must have its line. With one, API_KEYtx must be missing
            // while bdhost is still there, so that nobody is invited to type a key into the file.
            EXPECT_EQ(fileKeys().contains(name), !withStore || !isSecretSetting(name));
        }
        EXPECT_EQ(s.timeout_seconds, 60);
        EXPECT_EQ(s.filePath, QFileInfo(path).absoluteFilePath());
        EXPECT_EQ(c.storeState(), withStore ? Configuration::StoreState::Available
                                            : Configuration::StoreState::Absent);
    }
}

TEST_F(ConfigFixture, ReadsTheFileAndDerivesTheTokenAddress)
{
    writeFile({{"bdhost", "https://aip.example.com"},
               {"API_KEYtx", "abc"},
               {"SECRET_KEYtx", "def"},
               {"API_KEYkt", "kt1"},
               {"timeout_seconds", "7"}});
    const Settings s = configuration(nullptr).load();
    // authhost is put together during load: bdhost gives the front, API_KEYtx ("abc") becomes
    // client_id and SECRET_KEYtx ("def") becomes client_secret. API_KEYkt has no part in it.
    EXPECT_EQ(s.authhost, QStringLiteral("https://aip.example.com/oauth/2.0/token?grant_type="
                                         "client_credentials&client_id=abc&client_secret=def"));
    EXPECT_EQ(s.API_KEYkt, QStringLiteral("kt1"));
    EXPECT_EQ(s.timeout_seconds, 7);
}

TEST_F(ConfigFixture, EnvironmentBeatsStoreBeatsFile)
{
    // Each row gives one key up to three values and names the winner. With an available store,
    // "file1" alone is reported as Store, because load moves it there before the source is asked;
    // with an absent or locked store it stays File. A variable of two spaces counts as unset, so
    // "store1" wins over it.
    const struct
    {
        const char* environment;
        const char* stored;
        const char* inFile;
        FakeSecretStore::Mode mode;
        const char* expected;
        SettingSource source;
    } cases[] = {
        {"env1", "store1", "file1", FakeSecretStore::Mode::Available, "env1",
         SettingSource::Environment},
        {"", "store1", "file1", FakeSecretStore::Mode::Available, "store1", SettingSource::Store},
        {"", "store1", "", FakeSecretStore::Mode::Available, "store1", SettingSource::Store},
        {"", "", "file1", FakeSecretStore::Mode::Available, "file1", SettingSource::Store},
        {"", "", "file1", FakeSecretStore::Mode::Absent, "file1", SettingSource::File},
        {"", "", "file1", FakeSecretStore::Mode::Locked, "file1", SettingSource::File},
        {"env1", "", "file1", FakeSecretStore::Mode::Absent, "env1", SettingSource::Environment},
        {"  ", "store1", "", FakeSecretStore::Mode::Available, "store1", SettingSource::Store},
        {"", "", "", FakeSecretStore::Mode::Available, "", SettingSource::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.environment) + "/" + c.stored + "/" + c.inFile + " mode " +
                     std::to_string(int(c.mode)));
        QFile::remove(path);
        store = FakeSecretStore{};
        store.mode = c.mode;
        // An empty column means no entry in the store at all, not an entry with an empty value.
        if (*c.stored) {
            store.entries.insert(QStringLiteral("API_KEYtx"), QString::fromUtf8(c.stored));
        }
        writeFile({{"API_KEYtx", QString::fromUtf8(c.inFile)}});
        environment = {{"QUILLMERE_API_KEYtx", QString::fromUtf8(c.environment)}};
        Configuration config = configuration(&store);
        const Settings s = config.load();
        EXPECT_EQ(s.API_KEYtx, QString::fromUtf8(c.expected));
        EXPECT_EQ(config.sourceOf(QStringLiteral("API_KEYtx")), c.source);
    }

    // Every setting has its variable, addresses and the time limit included.
    QFile::remove(path);
    store = FakeSecretStore{};
    writeFile({{"bdhost", "https://file.example.com"}});
    environment = {{"QUILLMERE_bdhost", "https://env.example.com"},
                   {"QUILLMERE_timeout_seconds", "9"}};
    const Settings s = configuration(&store).load();
    EXPECT_EQ(s.bdhost, QStringLiteral("https://env.example.com"));
    // The token address follows the bdhost that won, not the one in the file.
    EXPECT_TRUE(s.authhost.startsWith(QStringLiteral("https://env.example.com/oauth")));
    EXPECT_EQ(s.timeout_seconds, 9);
    // The environment's value is never written anywhere.
    EXPECT_EQ(fileValue(QStringLiteral("bdhost")), QStringLiteral("https://file.example.com"));
}

TEST_F(ConfigFixture, SecretsInTheFileMoveIntoTheStoreOnce)
{
    QHash<QString, QString> old{{"bdhost", "https://aip.example.com"}};
    for (const QString& name : settingNames()) {
        if (isSecretSetting(name)) {
            // Gives each key a value of its own, such as "secret_keytxv" for SECRET_KEYtx, so a
            // value stored under the wrong name would show.
            old.insert(name, name.toLower() + QStringLiteral("v"));
        }
    }
    old.insert(QStringLiteral("API_KEYkt"), QString()); // an empty key of an old template
    writeFile(old);
    // Owner-only beforehand, so the check after load shows that taking keys out of the file does
    // not loosen its permissions.
    QFile::setPermissions(path, kOwnerOnly);
    store.failingWrites = {QStringLiteral("SECRET_KEYdw")};

    Configuration first = configuration(&store);
    const Settings s = first.load();
    // The empty API_KEYkt leaves the file too, though there is nothing to store for it.
    EXPECT_EQ(fileKeys(), (QStringList{QStringLiteral("SECRET_KEYdw"), QStringLiteral("bdhost")}));
    expectOwnerOnly(path);
    // Nine are all the secret names except two: API_KEYkt, which was empty, and SECRET_KEYdw,
    // which the store refused.
    EXPECT_EQ(store.entries.size(), 9);
    EXPECT_EQ(store.entries.value(QStringLiteral("SECRET_KEYtx")), QStringLiteral("secret_keytxv"));
    // The one the store would not take stays in the file and is still used.
    EXPECT_EQ(s.SECRET_KEYdw, QStringLiteral("secret_keydwv"));
    EXPECT_EQ(first.sourceOf(QStringLiteral("SECRET_KEYdw")), SettingSource::File);
    EXPECT_EQ(first.sourceOf(QStringLiteral("API_KEYtx")), SettingSource::Store);

    // The next start finds them in the store and writes nothing more.
    store.failingWrites.clear();
    // Taken after the first start, so the comparison below counts the second start's writes alone.
    const int writesBefore = store.writes;
    Configuration second = configuration(&store);
    const Settings again = second.load();
    EXPECT_EQ(store.writes, writesBefore + 1); // only SECRET_KEYdw, now accepted
    EXPECT_EQ(fileKeys(), QStringList{QStringLiteral("bdhost")});
    EXPECT_EQ(again.API_KEY, QStringLiteral("api_keyv"));
    EXPECT_EQ(again.SECRET_KEYdw, QStringLiteral("secret_keydwv"));
}

TEST_F(ConfigFixture, ALockedStoreLeavesTheFileUntouched)
{
    writeFile({{"API_KEYtx", "abc"}, {"SECRET_KEYtx", "def"}});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The raw bytes are compared, since a rewrite with equal values could still change the order
    // or layout of the lines.
    const QByteArray before = file.readAll();
    file.close();
    store.mode = FakeSecretStore::Mode::Locked;
    Configuration config = configuration(&store);
    config.load();
    EXPECT_EQ(config.storeState(), Configuration::StoreState::Refused);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);

    // Saving tries the store again and never puts the key in the file instead.
    Settings s = config.load();
    // The store is still locked, so this save has to fail. The message names the setting but must
    // not repeat the key itself, and s keeps its old value because nothing was saved.
    const QString error = config.save({{"API_KEYsx", "newkey"}}, s);
    EXPECT_TRUE(error.contains(QStringLiteral("API_KEYsx")));
    EXPECT_FALSE(error.contains(QStringLiteral("newkey")));
    EXPECT_FALSE(fileKeys().contains(QStringLiteral("API_KEYsx")));
    EXPECT_TRUE(s.API_KEYsx.isEmpty());
}

TEST_F(ConfigFixture, SavingSendsKeysToTheStoreAndAddressesToTheFile)
{
    environment = {{"QUILLMERE_API_KEYsx", "fromenv"}};
    writeFile({{"SECRET_KEYtx", "old"}});
    // File and store disagree about this key. After the save of "s1" neither "old" nor "different"
    // may be left anywhere.
    store.entries.insert(QStringLiteral("SECRET_KEYtx"), QStringLiteral("different"));
    Configuration config = configuration(&store);
    Settings s = config.load();
    const QString error = config.save({{"bdhost", "https://new.example.com"},
                                       {"API_KEYtx", "k1"},
                                       {"SECRET_KEYtx", "s1"},
                                       {"API_KEYsx", "typed"}},
                                      s);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(store.entries.value(QStringLiteral("API_KEYtx")), QStringLiteral("k1"));
    EXPECT_EQ(store.entries.value(QStringLiteral("SECRET_KEYtx")), QStringLiteral("s1"));
    // The environment already sets API_KEYsx, so the typed value is not stored, no error is
    // reported, and s goes on holding "fromenv", the value in use.
    EXPECT_FALSE(store.entries.contains(QStringLiteral("API_KEYsx")));
    // The stale copy in the file goes once a new key is saved.
    EXPECT_EQ(fileKeys().filter(QStringLiteral("KEY")), QStringList());
    EXPECT_EQ(fileValue(QStringLiteral("bdhost")), QStringLiteral("https://new.example.com"));
    EXPECT_EQ(s.API_KEYsx, QStringLiteral("fromenv"));
    // save rebuilds the derived address from the new host and both new keys, so the caller need
    // not load again to use them.
    EXPECT_EQ(s.authhost, QStringLiteral("https://new.example.com/oauth/2.0/token?grant_type="
                                         "client_credentials&client_id=k1&client_secret=s1"));
    expectOwnerOnly(path);
}

TEST_F(ConfigFixture, WithoutAStoreKeysGoToAFileOnlyItsOwnerReads)
{
    writeFile({{"bdhost", "https://aip.example.com"}});
    // Group and others may read at first. The file holds no key yet, so it is the save below that
    // has to close it.
    QFile::setPermissions(path, kOwnerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    Configuration config = configuration(nullptr);
    Settings s = config.load();
    EXPECT_TRUE(config.save({{"API_KEYtx", "k1"}}, s).isEmpty());
    EXPECT_EQ(fileValue(QStringLiteral("API_KEYtx")), QStringLiteral("k1"));
    expectOwnerOnly(path);
    // The source is brought up to date by save itself, with no load in between.
    EXPECT_EQ(config.sourceOf(QStringLiteral("API_KEYtx")), SettingSource::File);

    // A file removed since the start is made again, owner-only before the key goes in.
    QFile::remove(path);
    EXPECT_TRUE(config.save({{"SECRET_KEYtx", "s1"}}, s).isEmpty());
    expectOwnerOnly(path);
    EXPECT_EQ(fileValue(QStringLiteral("SECRET_KEYtx")), QStringLiteral("s1"));
}

// A file with keys that others can read is made owner-only at start and the user is told once;
// a file without keys is not the program's to change.
TEST_F(ConfigFixture, AFileWithKeysThatOthersReadBecomesOwnerOnlyAtStart)
{
    if (!test::kFileModes) {
        GTEST_SKIP() << test::kNoFileModes;
    }
    constexpr auto kGroupRead = QFileDevice::ReadGroup;
    constexpr auto kAllRead = QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const struct
    {
        const char* what;
        QHash<QString, QString> values;
        // Bits added to kOwnerOnly: ReadGroup alone makes 0640, ReadGroup with ReadOther makes
        // 0644, and none leaves 0600.
        QFileDevice::Permissions others;
        bool withStore;
        // Whether load must take those extra bits away. That needs both a non-empty key in the
        // file and someone else able to read it.
        bool tightened;
    } rows[] = {
        {"0644 with a key",
         {{"bdhost", "https://a.example"}, {"API_KEYtx", "k1"}},
         kAllRead,
         false,
         true},
        {"0640 with a secret key", {{"SECRET_KEYwx", "s1"}}, kGroupRead, false, true},
        {"0644 with a key a store takes over", {{"API_KEYkt", "kt1"}}, kAllRead, true, true},
        {"0644 with only addresses", {{"bdhost", "https://a.example"}}, kAllRead, false, false},
        {"0644 with an empty key", {{"API_KEYtx", ""}}, kAllRead, false, false},
        {"0600 with a key", {{"API_KEYtx", "k1"}}, {}, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QFile::remove(path);
        writeFile(row.values);
        // A new file gets its permissions from the process's defaults, so the row's bits are set
        // explicitly, after the values are written.
        ASSERT_TRUE(QFile::setPermissions(path, kOwnerOnly | row.others));

        // In the row with a store the key leaves the file during load, yet the file is still
        // closed and the user still told, because others could read the key until then.
        Configuration first = configuration(row.withStore ? &store : nullptr);
        first.load();
        EXPECT_EQ(QFile::permissions(path), row.tightened ? kOwnerOnly : kOwnerOnly | row.others);
        if (row.tightened) {
            EXPECT_TRUE(first.startNotice().contains(QStringLiteral("只有你能读写")))
                << first.startNotice().toStdString();
            EXPECT_TRUE(first.startNotice().contains(first.filePath()));
        } else {
            // Looks for the phrase and not for an empty notice, since a start may have something
            // else to say, as one without any key does.
            EXPECT_FALSE(first.startNotice().contains(QStringLiteral("只有你能读写")));
        }
        // Empty in all rows: after load, no file here still holds a key that others can read.
        EXPECT_EQ(first.fileExposure(), QString());

        // Said once: the next start finds nothing to mend.
        Configuration second = configuration(row.withStore ? &store : nullptr);
        second.load();
        EXPECT_FALSE(second.startNotice().contains(QStringLiteral("只有你能读写")));
    }
}

// A newcomer has no file and no address to type: the platform's published one is used, a file or
// an environment variable still wins, and the file itself keeps its empty line.
TEST_F(ConfigFixture, WithoutAnAddressThePublishedOneIsUsed)
{
    // Only the two keys are given, so the address at the front of authhost can come from nowhere
    // but the default.
    environment = {{"QUILLMERE_API_KEYtx", "envKey"}, {"QUILLMERE_SECRET_KEYtx", "envSecret"}};
    Configuration fresh = configuration(nullptr);
    const Settings s = fresh.load();
    EXPECT_EQ(s.bdhost, QStringLiteral("https://aip.baidubce.com"));
    EXPECT_EQ(fresh.sourceOf(QStringLiteral("bdhost")), SettingSource::Default);
    EXPECT_TRUE(s.authhost.startsWith(
        QStringLiteral("https://aip.baidubce.com/oauth/2.0/token?grant_type=client_credentials")));
    EXPECT_EQ(s.kthost, QString()) << "the cut-out service publishes no address for everyone";
    EXPECT_EQ(s.wxpage, QString());
    // The line must exist and be empty. The value check below would also pass if the line were
    // missing, so presence is checked first.
    EXPECT_TRUE(fileKeys().contains(QStringLiteral("bdhost")));
    EXPECT_EQ(fileValue(QStringLiteral("bdhost")), QString());

    writeFile({{"bdhost", "https://file.example.com"}});
    EXPECT_EQ(configuration(nullptr).load().bdhost, QStringLiteral("https://file.example.com"));
    environment.insert(QStringLiteral("QUILLMERE_bdhost"), QStringLiteral("https://env.example"));
    EXPECT_EQ(configuration(nullptr).load().bdhost, QStringLiteral("https://env.example"));

    // Emptied in the dialog: the published address again, and nothing of it in the file.
    environment.remove(QStringLiteral("QUILLMERE_bdhost"));
    Configuration edited = configuration(nullptr);
    Settings e = edited.load();
    // Saving an empty value is no error: it replaces the address in the file, and s falls back to
    // the default at once.
    EXPECT_EQ(edited.save({{"bdhost", ""}}, e), QString());
    EXPECT_EQ(e.bdhost, QStringLiteral("https://aip.baidubce.com"));
    EXPECT_EQ(edited.sourceOf(QStringLiteral("bdhost")), SettingSource::Default);
    EXPECT_EQ(fileValue(QStringLiteral("bdhost")), QString());
}

TEST_F(ConfigFixture, AStartWithoutAnyKeySaysWhatWorksWithoutAnAccount)
{
    Configuration bare = configuration(&store);
    bare.load();
    const QString notice = bare.startNotice();
    EXPECT_TRUE(notice.contains(QStringLiteral("没有账户也能用本地效果"))) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QStringLiteral("图像去雾")));

    // A single key is enough to silence the notice, even without its partner: here an API_KEY
    // without its SECRET_KEY, then the reverse for another pair.
    for (const char* variable : {"QUILLMERE_API_KEYkt", "QUILLMERE_SECRET_KEYwx"}) {
        SCOPED_TRACE(variable);
        environment = {{variable, "k1"}};
        Configuration keyed = configuration(&store);
        keyed.load();
        EXPECT_EQ(keyed.startNotice(), QString());
    }
    // With the variables gone, only the key in the store can account for the empty notice below.
    environment.clear();
    store.entries.insert(QStringLiteral("API_KEYdw"), QStringLiteral("k2"));
    Configuration stored = configuration(&store);
    stored.load();
    EXPECT_EQ(stored.startNotice(), QString());
}

// Refused at start, naming the setting and where it was given, rather than wrapped to 0.7 s.
TEST_F(ConfigFixture, ATimeoutOutOfRangeIsRefusedAtStart)
{
    // 4294968 s are 4294968000 ms, which is 704 more than 2^32 (4294967296), so a 32-bit count of
    // milliseconds would come round to about 0.7 s.
    writeFile({{"timeout_seconds", "4294968"}});
    Configuration fromFile = configuration(nullptr);
    // load returns normally even with a refused value; the caller learns of it by asking
    // startRefusal.
    fromFile.load();
    EXPECT_TRUE(fromFile.startRefusal().contains(QStringLiteral("timeout_seconds")));
    EXPECT_TRUE(fromFile.startRefusal().contains(QStringLiteral("4294968")));
    EXPECT_TRUE(fromFile.startRefusal().contains(QDir::toNativeSeparators(fromFile.filePath())));

    // The file still says 4294968, but the variable wins, so the refusal has to point at the
    // variable. Zero tests the lower end of the range.
    environment = {{"QUILLMERE_timeout_seconds", "0"}};
    Configuration fromEnvironment = configuration(nullptr);
    fromEnvironment.load();
    EXPECT_TRUE(
        fromEnvironment.startRefusal().contains(QStringLiteral("QUILLMERE_timeout_seconds")))
        << fromEnvironment.startRefusal().toStdString();

    // 3600 is accepted although the file still holds the bad number: only the value in use is
    // judged.
    environment = {{"QUILLMERE_timeout_seconds", "3600"}};
    Configuration fine = configuration(nullptr);
    EXPECT_EQ(fine.load().timeout_seconds, 3600);
    EXPECT_EQ(fine.startRefusal(), QString());
}

// Without a store the keys go into the file: one that others may read is made owner-only before
// the first key is in it, and a file that cannot be made so gets no key and a plain sentence.
TEST_F(ConfigFixture, KeysGoOnlyIntoAFileOnlyTheOwnerReads)
{
    if (!test::kFileModes) {
        GTEST_SKIP() << test::kNoFileModes;
    }
    constexpr auto kAllRead = QFileDevice::ReadGroup | QFileDevice::ReadOther;
    for (const bool refuses : {false, true}) {
        SCOPED_TRACE(refuses ? "the file system refuses" : "the file system obeys");
        QFile::remove(path);
        writeFile({{"bdhost", "https://a.example"}});
        ASSERT_TRUE(QFile::setPermissions(path, kOwnerOnly | kAllRead));
        Configuration c = configuration(nullptr);
        // No key is in the file, so load leaves it readable by others and the change falls to
        // save.
        Settings s = c.load();
        QStringList keyInFileAtChange;
        // Stands in for the real permission change and notes what the file holds for the key at
        // that moment, which makes the order of the two steps visible. In the refusing round it
        // returns false without touching the file.
        c.setPermissionChanger([&](const QString& file, QFileDevice::Permissions permissions) {
            keyInFileAtChange << fileValue(QStringLiteral("API_KEYtx"));
            return !refuses && QFile::setPermissions(file, permissions);
        });

        const QString error = c.save({{"API_KEYtx", "newKey"}}, s);
        // Stops the test here if the changer was never called, because first() must not be called
        // on an empty list.
        ASSERT_FALSE(keyInFileAtChange.isEmpty()) << "the permissions were never changed";
        EXPECT_EQ(keyInFileAtChange.first(), QString()) << "the key was in before the change";
        if (refuses) {
            EXPECT_TRUE(error.contains(QStringLiteral("没能改成只有你能读写")))
                << error.toStdString();
            EXPECT_TRUE(error.contains(QDir::toNativeSeparators(c.filePath())));
            // The refused key reaches neither the file nor s, so the running program does not use
            // a key that was not saved.
            EXPECT_EQ(fileValue(QStringLiteral("API_KEYtx")), QString());
            EXPECT_EQ(s.API_KEYtx, QString());
        } else {
            EXPECT_EQ(error, QString());
            EXPECT_EQ(QFile::permissions(path), kOwnerOnly);
            EXPECT_EQ(fileValue(QStringLiteral("API_KEYtx")), QStringLiteral("newKey"));
            EXPECT_EQ(s.API_KEYtx, QStringLiteral("newKey"));
        }
    }
}

} // namespace
} // namespace qm
