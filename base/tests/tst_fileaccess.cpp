// Files that hold the shop's data are readable by their owner only, whatever
// the user's umask: bug.log (names of customers' files, backups) and
// settings.ini (the database password).
#include "base/applog.h"
#include "base/programfolder.h"
#include "base/settings.h"

#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <sys/stat.h>

class TestFileAccess : public QObject {
    Q_OBJECT
private slots:
    void ownerOnly_data();
    void ownerOnly();
};

void TestFileAccess::ownerOnly_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<std::function<bool()>>("write");
    QTest::newRow("bug.log") << QStringLiteral("bug.log") << std::function<bool()>([] { return AppendLog(QStringLiteral("entry")); });
    QTest::newRow("settings.ini") << QStringLiteral("settings.ini") << std::function<bool()>([] {
        IniFile ini(SettingsFilePath());
        ini.writeString(QStringLiteral("Database"), QStringLiteral("Heslo"), QStringLiteral("secret"));
        return ini.save();
    });
}

void TestFileAccess::ownerOnly()
{
    QFETCH(QString, file);
    QFETCH(std::function<bool()>, write);
    QTemporaryDir home;
    qputenv("KOLVEX_HOME", home.path().toLocal8Bit());
    const mode_t old = ::umask(022); // the usual desktop umask
    const bool created = write();    // the file is new
    const bool rewritten = write();  // and written again
    ::umask(old);
    QVERIFY(created && rewritten);
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    const QString path = home.path() + QLatin1Char('/') + file;
    QVERIFY(QFileInfo::exists(path));
    QCOMPARE(QFile::permissions(path) & others, QFileDevice::Permissions());
    qunsetenv("KOLVEX_HOME");
}

QTEST_GUILESS_MAIN(TestFileAccess)
#include "tst_fileaccess.moc"
