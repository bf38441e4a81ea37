// settings.ini and the language files as they may lie on a real disk: a FIFO,
// a link to /dev/zero, a huge file, a folder. None of them blocks the start
// or fills the memory; the program goes on with its defaults and bug.log says
// why. A settings.ini that cannot be written is reported once and logged.
#include "base/applog.h"
#include "base/language.h"
#include "base/programfolder.h"
#include "base/settings.h"
#include "base/smallfile.h"
#include "tests/testdb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

class TestFileSafety : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;

    QString home(const QString &name) const { return m_home->path() + QLatin1Char('/') + name; }
    QByteArray bugLog() const
    {
        QFile f(home(QStringLiteral("bug.log")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Puts the named kind of thing at `path`.
    static void makeThing(const QString &path, const QString &kind)
    {
        const QByteArray name = QFile::encodeName(path);
        if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        } else if (kind == QLatin1String("devzero")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == QLatin1String("huge")) {
            // A sparse file of 64 MB: quick to make, far over the limit.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.write("[Others]\nDPH=7\n") > 0);
            QVERIFY(f.resize(64 * 1024 * 1024));
        } else if (kind == QLatin1String("justover")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QByteArray text("[Others]\nDPH=7\n");
            text.append(QByteArray(int(kSmallFileLimit) + 1 - int(text.size()), ';'));
            QVERIFY(f.write(text) == text.size());
        }
    }

private slots:
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        qputenv("KOLVEX_HOME", m_home->path().toLocal8Bit());
        Settings = TSettings();
    }

    void cleanup()
    {
        qunsetenv("KOLVEX_HOME");
        m_home.reset();
    }

    void readSmallFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("expected");
        QTest::newRow("fifo") << "fifo" << int(SmallFileRead::NotRegular);
        QTest::newRow("link to /dev/zero") << "devzero" << int(SmallFileRead::NotRegular);
        QTest::newRow("folder") << "folder" << int(SmallFileRead::NotRegular);
        QTest::newRow("64 MB") << "huge" << int(SmallFileRead::TooLarge);
        QTest::newRow("one byte over 1 MB") << "justover" << int(SmallFileRead::TooLarge);
        QTest::newRow("missing") << "none" << int(SmallFileRead::Missing);
    }

    void readSmallFile()
    {
        QFETCH(QString, kind);
        QFETCH(int, expected);
        const QString path = home(QStringLiteral("thing"));
        makeThing(path, kind);
        QByteArray bytes("left over");
        QString why;
        QCOMPARE(int(ReadSmallFile(path, &bytes, &why)), expected);
        QVERIFY(bytes.isEmpty());
        QCOMPARE(why.isEmpty(), expected == int(SmallFileRead::Missing));
    }

    void readsAFileOfExactlyTheLimit()
    {
        const QString path = home(QStringLiteral("thing"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write(QByteArray(int(kSmallFileLimit), 'x')) == kSmallFileLimit);
        f.close();
        QByteArray bytes;
        QCOMPARE(ReadSmallFile(path, &bytes), SmallFileRead::Read);
        QCOMPARE(bytes.size(), kSmallFileLimit);
    }

    void settingsFileNotReadStartsWithDefaults_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("fifo") << "fifo";
        QTest::newRow("link to /dev/zero") << "devzero";
        QTest::newRow("64 MB") << "huge";
        QTest::newRow("one byte over 1 MB") << "justover";
    }

    void settingsFileNotReadStartsWithDefaults()
    {
        QFETCH(QString, kind);
        makeThing(SettingsFilePath(), kind);
        Settings.DPH = 99;
        LoadSettings();
        QCOMPARE(Settings.DPH, 19); // the default, not the file's 7 nor what was in memory
        QVERIFY2(bugLog().contains("settings.ini not read"), bugLog().constData());
    }

    void languageFileNotRead_data() { settingsFileNotReadStartsWithDefaults_data(); }

    void languageFileNotRead()
    {
        QFETCH(QString, kind);
        const QString path = home(QStringLiteral("lng.ini"));
        makeThing(path, kind);
        LanguageFile file;
        QVERIFY(!file.load(path));
        QVERIFY2(bugLog().contains("Language file not read"), bugLog().constData());
    }

    void settingsThatCannotBeWrittenAreReportedOnce()
    {
        // A folder where settings.ini should be: every save fails (also for root).
        QVERIFY(QDir().mkpath(SettingsFilePath()));
        ScriptedMessages messages;
        QVERIFY(!SaveProgramSettings());
        QVERIFY(!SaveSettings());
        QVERIFY(!SaveProgramSettings());
        QCOMPARE(messages.errors.size() + messages.infos.size(), 1);
        QVERIFY(messages.all().constFirst().contains(SettingsFilePath()));
        QCOMPARE(bugLog().count("settings.ini not written"), 1);

        // Once a save works again, a later failure is told again.
        QVERIFY(QDir().rmdir(SettingsFilePath()));
        QVERIFY(SaveProgramSettings());
        QVERIFY(QFile::remove(SettingsFilePath()));
        QVERIFY(QDir().mkpath(SettingsFilePath()));
        QVERIFY(!SaveSettings());
        QCOMPARE(messages.all().size(), 2);
    }

    void aFullDiskKeepsTheOldSettings()
    {
        // The file the shop has: where its database lies.
        const QByteArray old("[Database]\nCesta=/srv/pujcovna/db/\nHeslo=tulipwand\n[Others]\nDPH=21\nMena=Kc\nX=1\n");
        // A save that works first: a failure told by an earlier test is told again.
        QVERIFY(SaveProgramSettings());
        {
            QFile f(SettingsFilePath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(old), old.size());
        }
        LoadSettings();
        Settings.DPH = 15;
        ScriptedMessages messages;
        // The disk takes no more than 256 bytes a file (bug.log's line fits, the
        // settings do not): as a full disk, the write stops part of the way.
        rlimit before {};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &before), 0);
        const auto oldSignal = ::signal(SIGXFSZ, SIG_IGN);
        rlimit small = before;
        small.rlim_cur = 256;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool saved1 = SaveProgramSettings();
        const bool saved2 = SaveSettings();
        ::setrlimit(RLIMIT_FSIZE, &before);
        ::signal(SIGXFSZ, oldSignal);
        QVERIFY(!saved1);
        QVERIFY(!saved2);
        QFile f(SettingsFilePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), old);
        // Told once, logged once, no half-written file left beside it.
        QCOMPARE(messages.all().size(), 1);
        QCOMPARE(bugLog().count("settings.ini not written"), 1);
        const QStringList files = QDir(m_home->path()).entryList(QDir::Files | QDir::Hidden);
        QVERIFY2(files.size() == 2, qPrintable(files.join(u' '))); // settings.ini, bug.log
        // With room again the next save writes the new value.
        QVERIFY(SaveProgramSettings());
        QVERIFY(IniFile(SettingsFilePath()).readString(QStringLiteral("Database"), QStringLiteral("Cesta")) == QStringLiteral("/srv/pujcovna/db/"));
    }

    void aFifoIsNotWrittenOver()
    {
        makeThing(SettingsFilePath(), QStringLiteral("fifo"));
        ScriptedMessages messages;
        QVERIFY(!SaveProgramSettings());
        struct stat st {};
        QCOMPARE(::lstat(QFile::encodeName(SettingsFilePath()).constData(), &st), 0);
        QVERIFY(S_ISFIFO(st.st_mode));
    }
};

QTEST_MAIN(TestFileSafety)
#include "tst_filesafety.moc"
