/*
 * Checks the registry-style settings helpers against the real store file in the per-user data
 * folder. The tests write through the static helpers, then compare either what the helpers read
 * back or the exact bytes of the file. The store file is the state they share, so it is removed
 * before each test. The same executable doubles as a second program: started with
 * --registry-writer it writes numbered values instead of testing, which lets one test run two
 * writers at once and compare their reported successes with the store.
 */
#include "BrcTest.h"
#include "kz/KzRegistryUtilsU.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <cstdlib>

namespace {
const QString kKey = QStringLiteral("Software\\Brindlecove\\IssueReport");

// A missing file and an empty one both give an empty array, so an empty result means that no value
// was written, not that the file is absent.
QByteArray StoreBytes()
{
    QFile f(TKzRegistryUtils::StoreFileName());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}

class TestKzRegistryUtils : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and each data row. A store that does not exist
    // makes remove() return false, which is ignored.
    void init() { QFile::remove(TKzRegistryUtils::StoreFileName()); }

    void storeIsPerUserIniFile()
    {
        QCOMPARE(TKzRegistryUtils::StoreFileName(),
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u"/Registry.ini"_qs);
        QVERIFY(TKzRegistryUtils::SaveStringValue(kKey, u"LastEmail"_qs, u"me@example.org"_qs));
        QVERIFY(TKzRegistryUtils::SaveIntegerValue(kKey, u"Count"_qs, 3));
        // Pins the file format: the key path as section line, then one name=value line per value
        // in the order saved, with integers as decimal text.
        QCOMPARE(StoreBytes(),
            QByteArray("[Software\\Brindlecove\\IssueReport]\nLastEmail=me@example.org\nCount=3\n"));
    }

    void stringValues()
    {
        // Filled beforehand so that the check below sees the failed read clear it.
        QString v = u"stale"_qs;
        QVERIFY(!TKzRegistryUtils::ReadStringValue(kKey, u"LastEmail"_qs, v));
        QVERIFY(v.isEmpty());
        QVERIFY(TKzRegistryUtils::SaveStringValue(kKey, u"LastEmail"_qs, u"a@b.c"_qs));
        // Key paths ignore case and surrounding delimiters, as registry keys do.
        QVERIFY(TKzRegistryUtils::ReadStringValue(
            u"\\software\\BRINDLECOVE\\issuereport\\"_qs, u"lastemail"_qs, v));
        QCOMPARE(v, u"a@b.c"_qs);
        // A missing value of an existing key reads as empty.
        v = u"stale"_qs;
        // The key exists since the save above, so this read succeeds where the first one failed:
        // the result tells of the key, not of the value.
        QVERIFY(TKzRegistryUtils::ReadStringValue(kKey, u"Other"_qs, v));
        QVERIFY(v.isEmpty());
        // The default value has the empty name.
        QVERIFY(TKzRegistryUtils::SaveStringValue(kKey, QString(), u"dflt"_qs));
        QVERIFY(TKzRegistryUtils::ReadStringValue(kKey, QString(), v));
        QCOMPARE(v, u"dflt"_qs);
    }

    void integerAndBooleanValues()
    {
        // Both start with values other than the expected ones, so the 0 checked below must come
        // from the failed read.
        int i = 7;
        bool b = true;
        QVERIFY(!TKzRegistryUtils::ReadIntegerValue(kKey, u"Count"_qs, i));
        QCOMPARE(i, 0);
        QVERIFY(TKzRegistryUtils::SaveIntegerValue(kKey, u"Count"_qs, -42));
        QVERIFY(TKzRegistryUtils::ReadIntegerValue(kKey, u"Count"_qs, i));
        QCOMPARE(i, -42);
        // The boolean is derived from the stored integer: -42 gives true here, and 0 gives false
        // below.
        QVERIFY(TKzRegistryUtils::ReadBooleanValue(kKey, u"Count"_qs, b));
        QVERIFY(b);
        QVERIFY(TKzRegistryUtils::SaveIntegerValue(kKey, u"Flag"_qs, 0));
        QVERIFY(TKzRegistryUtils::ReadBooleanValue(kKey, u"Flag"_qs, b));
        QVERIFY(!b);
        // A missing value, or one that is not an integer, raises.
        QVERIFY_THROWS_EXCEPTION(
            ERegistryException, TKzRegistryUtils::ReadIntegerValue(kKey, u"Missing"_qs, i));
        QVERIFY(TKzRegistryUtils::SaveStringValue(kKey, u"Text"_qs, u"abc"_qs));
        QVERIFY_THROWS_EXCEPTION(ERegistryException, TKzRegistryUtils::ReadBooleanValue(kKey, u"Text"_qs, b));
    }

    void keysAreOpenedNotCreatedForReading()
    {
        QVERIFY(!TKzRegistryUtils::OpenKeyForReading(kKey, QString()));
        // Looking for a missing key must leave no trace in the store.
        QVERIFY(StoreBytes().isEmpty());
        QVERIFY(TKzRegistryUtils::ForcesKeyPath(kKey));
        QVERIFY(TKzRegistryUtils::OpenKeyForReading(kKey, QString()));
        // A key exists when one of its sub-keys does.
        QVERIFY(TKzRegistryUtils::OpenKeyForReading(u"Software\\Brindlecove"_qs, QString()));
        // The text is a prefix of an existing path but ends inside a path part, so a plain prefix
        // comparison would wrongly find it.
        QVERIFY(!TKzRegistryUtils::OpenKeyForReading(u"Software\\Brindle"_qs, QString()));

        // Nothing has saved to this key before; opening for writing still gives a usable key,
        // unlike opening for reading.
        auto key = TKzRegistryUtils::OpenKeyForWriting(u"Software\\Brindlecove\\New"_qs, QString());
        QVERIFY(key);
        key->WriteBool(u"On"_qs, true);
        QVERIFY(key->ReadBool(u"On"_qs));
        QCOMPARE(key->GetValueNames(), QStringList { u"On"_qs });
        QVERIFY(key->DeleteValue(u"On"_qs));
        QVERIFY(!key->ValueExists(u"On"_qs));
    }

    void machineWideRootsAreNotFound_data()
    {
        QTest::addColumn<int>("root");
        QTest::newRow("classes root") << int(rrtClassesRoot);
        QTest::newRow("local machine") << int(rrtLocalMachine);
        QTest::newRow("users") << int(rrtUsers);
        QTest::newRow("current config") << int(rrtCurrentConfig);
    }
    void machineWideRootsAreNotFound()
    {
        QFETCH(int, root);
        const auto r = TRegistryRootType(root);
        const QString appPaths = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Winword.exe"_qs;
        QString v;
        // Read, write and key creation each fail by return value, without an exception.
        QVERIFY(!TKzRegistryUtils::ReadStringValue(appPaths, QString(), v, r));
        QVERIFY(!TKzRegistryUtils::SaveStringValue(u".txt\\ShellNew"_qs, u"NullFile"_qs, QString(), r));
        QVERIFY(!TKzRegistryUtils::ForcesKeyPath(kKey, r));
        QVERIFY(StoreBytes().isEmpty());
        // Values outside the enumeration mean the current user.
        QVERIFY(TKzRegistryUtils::SaveStringValue(kKey, u"x"_qs, u"1"_qs, TRegistryRootType(99)));
        // Reading through rrtCurrentUser shows where the value saved under root 99 went.
        QVERIFY(TKzRegistryUtils::ReadStringValue(kKey, u"x"_qs, v, rrtCurrentUser));
    }

    // A store that cannot be read as text is never written over: its other
    // values would be lost. A damaged line in a store costs that line only.
    void unreadableStoreIsNotOverwritten()
    {
        QByteArray binary;
        // 37 is odd, so 256 steps reach each byte value once and 512 steps twice, zero bytes and
        // invalid UTF-8 included. For i = 7, 259 & 0xFF gives 3.
        for (int i = 0; i < 512; ++i)
            binary.append(char((i * 37) & 0xFF));
        {
            // The inner scope closes the file, so its bytes are on disk before the helpers open
            // it.
            QFile f(TKzRegistryUtils::StoreFileName());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(binary);
        }
        QVERIFY(!TKzRegistryUtils::SaveStringValue(kKey, u"LastEmail"_qs, u"a@b.c"_qs));
        QVERIFY(!TKzRegistryUtils::ForcesKeyPath(kKey));
        QVERIFY(!TKzRegistryUtils::OpenKeyForWriting(kKey, QString()));
        QCOMPARE(StoreBytes(), binary);
    }
    void damagedLineCostsThatValueOnly()
    {
        {
            QFile f(TKzRegistryUtils::StoreFileName());
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The zero byte is appended separately because a QByteArray built from a plain literal
            // would end at it.
            f.write(QByteArray("[Software\\Other]\nKeep=1\nLost=") + '\0' + "x\nAlso=2\n");
        }
        QVERIFY(TKzRegistryUtils::SaveStringValue(kKey, u"LastEmail"_qs, u"a@b.c"_qs));
        // Saving rewrites the store: the Lost line is gone, its neighbours stay, and a blank line
        // separates the sections.
        QCOMPARE(StoreBytes(),
            QByteArray("[Software\\Other]\nKeep=1\nAlso=2\n\n[Software\\Brindlecove\\IssueReport]\n"
                       "LastEmail=a@b.c\n"));
    }

    // Two processes writing at once: every write that reported success is in
    // the store afterwards.
    void writesOfTwoProcessesAllKept()
    {
        constexpr int PerProcess = 150;
        QList<QProcess*> writers;
        for (const QString& who : { u"A"_qs, u"B"_qs }) {
            auto* p = new QProcess(this);
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // Both writers are started before either is waited for, so their writes can overlap.
            // The last four arguments must keep the order that the early main reads.
            p->start(QCoreApplication::applicationFilePath(),
                BrcTest::SelfArguments()
                    + QStringList { u"--registry-writer"_qs, QString::fromLocal8Bit(qgetenv("HOME")), who,
                        QString::number(PerProcess) });
            writers << p;
        }
        int reported = 0;
        for (QProcess* p : writers) {
            QVERIFY(p->waitForFinished(180000));
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            reported += QString::fromUtf8(p->readAllStandardOutput()).trimmed().toInt();
            delete p;
        }
        QCOMPARE(reported, 2 * PerProcess);
        const auto key = TKzRegistryUtils::OpenKeyForReading(kKey, QString());
        QVERIFY(key);
        // The names A0 to A149 and B0 to B149 do not overlap, so a lost update shows as fewer than
        // 300 names.
        QCOMPARE(key->GetValueNames().size(), 2 * PerProcess);
        for (const QString& who : { u"A"_qs, u"B"_qs })
            for (int i = 0; i < PerProcess; ++i)
                QCOMPARE(key->ReadString(who + QString::number(i)), QString::number(i));
    }

    void valuesCannotBreakTheStore()
    {
        QVERIFY(TKzRegistryUtils::SaveStringValue(kKey, u"LastEmail"_qs, u"a@b.c"_qs));
        const QByteArray before = StoreBytes();
        // Written as it stands, the value would add a section Evil holding y=1.
        QVERIFY(!TKzRegistryUtils::SaveStringValue(kKey, u"LastEmail"_qs, u"x\n[Evil]\ny=1"_qs));
        // An equals sign in the name would give the line a=b=v, which no longer shows where the
        // name ends.
        QVERIFY(!TKzRegistryUtils::SaveStringValue(kKey, u"a=b"_qs, u"v"_qs));
        QCOMPARE(StoreBytes(), before);
    }
};

namespace {
// The other program of writesOfTwoProcessesAllKept: in the store of the home
// folder aHome, writes aCount values named aWho + i; prints how many writes
// reported success.
int TestKzRegistryUtilsEarlyMain(int argc, char** argv)
{
    // An ordinary start gives -1. The count is tested first, so argv[1] is not touched when it is
    // absent.
    if (argc != 5 || qstrcmp(argv[1], "--registry-writer") != 0)
        return -1;
    // Must come before the first store access, because the per-user folder is derived from the
    // home folder.
    qputenv("HOME", argv[2]);
    QCoreApplication app(argc, argv);
    const QString who = QString::fromLocal8Bit(argv[3]);
    const int count = std::atoi(argv[4]);
    int done = 0;
    for (int i = 0; i < count; ++i)
        if (TKzRegistryUtils::SaveStringValue(kKey, who + QString::number(i), QString::number(i)))
            ++done;
    // The parent converts the whole output to a number, so printing anything else would turn its
    // count into 0.
    std::printf("%d\n", done);
    return 0;
}
}

BRC_TEST_MAIN_EARLY(TestKzRegistryUtils, TestKzRegistryUtilsEarlyMain)
#include "tst_KzRegistryUtils.moc"
