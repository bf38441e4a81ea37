// Where a copy keeps its files: beside a copy built or unpacked into a folder
// of the user's, in the user's XDG folders for a copy installed into the
// system's folders, and wherever KOLVEX_HOME says in both cases.
#include "base/programfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

class TestProgramFolder : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void places_data();
    void places();
    void userFoldersAreMadeForTheOwnerOnly();
    void unwritableFolderCountsAsInstalled();

private:
    QTemporaryDir m_dir;
    QByteArray m_old[4];
    static constexpr const char *kVars[4] = {"KOLVEX_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "HOME"};
};

void TestProgramFolder::init()
{
    for (int i = 0; i < 4; ++i)
        m_old[i] = qgetenv(kVars[i]);
    qunsetenv("KOLVEX_HOME");
    qputenv("HOME", (m_dir.path() + QStringLiteral("/home")).toLocal8Bit());
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_CONFIG_HOME");
}

void TestProgramFolder::cleanup()
{
    for (int i = 0; i < 4; ++i) {
        if (m_old[i].isNull())
            qunsetenv(kVars[i]);
        else
            qputenv(kVars[i], m_old[i]);
    }
}

void TestProgramFolder::places_data()
{
    QTest::addColumn<QString>("executableFolder"); // "@" stands for a folder of the user's
    QTest::addColumn<QString>("kolvexHome");
    QTest::addColumn<QString>("xdgData");
    QTest::addColumn<QString>("xdgConfig");
    QTest::addColumn<QString>("folder");           // "~" stands for HOME, "@" as above
    QTest::addColumn<QString>("settings");
    QTest::addColumn<bool>("installed");

    QTest::newRow("built copy") << "@" << "" << "" << "" << "@" << "@/settings.ini" << false;
    QTest::newRow("built copy, XDG set") << "@" << "" << "/x/data" << "/x/conf" << "@" << "@/settings.ini" << false;
    QTest::newRow("installed") << "/usr/lib/kolvex07" << "" << "" << ""
                               << "~/.local/share/kolvex07" << "~/.config/kolvex07/settings.ini" << true;
    QTest::newRow("installed, XDG set") << "/usr/lib/kolvex07" << "" << "~/data" << "~/conf"
                                        << "~/data/kolvex07" << "~/conf/kolvex07/settings.ini" << true;
    // A relative XDG folder is not valid: Qt falls back to the default.
    QTest::newRow("installed, XDG relative") << "/usr/lib/kolvex07" << "" << "data" << "conf"
                                             << "~/.local/share/kolvex07" << "~/.config/kolvex07/settings.ini" << true;
    QTest::newRow("installed, KOLVEX_HOME") << "/usr/lib/kolvex07" << "~/shop" << "~/data" << ""
                                            << "~/shop" << "~/shop/settings.ini" << true;
    QTest::newRow("built copy, KOLVEX_HOME") << "@" << "~/shop" << "" << "" << "~/shop" << "~/shop/settings.ini" << false;
}

void TestProgramFolder::places()
{
    QFETCH(QString, executableFolder);
    QFETCH(QString, kolvexHome);
    QFETCH(QString, xdgData);
    QFETCH(QString, xdgConfig);
    QFETCH(QString, folder);
    QFETCH(QString, settings);
    QFETCH(bool, installed);
    const QString home = m_dir.path() + QStringLiteral("/home");
    const QString own = m_dir.path() + QStringLiteral("/unpacked");
    QVERIFY(QDir().mkpath(own));
    auto expand = [&](QString s) {
        if (s.startsWith(u'~'))
            s.replace(0, 1, home);
        if (s.startsWith(u'@'))
            s.replace(0, 1, own);
        return s;
    };
    auto set = [&](const char *name, const QString &value) {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, expand(value).toLocal8Bit());
    };
    set("KOLVEX_HOME", kolvexHome);
    set("XDG_DATA_HOME", xdgData);
    set("XDG_CONFIG_HOME", xdgConfig);

    const ProgramPlaces places = ProgramPlacesFor(expand(executableFolder));
    QCOMPARE(places.folder, expand(folder));
    QCOMPARE(places.settingsFile, expand(settings));
    QCOMPARE(places.installed, installed);
    // The folders an installed copy writes into exist from its first start on.
    if (installed && kolvexHome.isEmpty()) {
        QVERIFY(QFileInfo(places.folder).isDir());
        QVERIFY(QFileInfo(QFileInfo(places.settingsFile).absolutePath()).isDir());
    }
    // Nothing is ever meant to go beside a system executable.
    QVERIFY(!places.folder.startsWith(QLatin1String("/usr/")));
}

void TestProgramFolder::userFoldersAreMadeForTheOwnerOnly()
{
    const ProgramPlaces places = ProgramPlacesFor(QStringLiteral("/usr/lib/kolvex07"));
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    for (const QString &folder : {places.folder, QFileInfo(places.settingsFile).absolutePath()}) {
        const auto group = QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
        QVERIFY2(!(QFileInfo(folder).permissions() & group), qPrintable(folder));
        QVERIFY((QFileInfo(folder).permissions() & ownerOnly) == ownerOnly);
    }
}

void TestProgramFolder::unwritableFolderCountsAsInstalled()
{
    // A copy unpacked into a folder it may not write (not under /usr) keeps
    // its data in the user's folders as well.
    if (geteuid() == 0)
        QSKIP("root writes into every folder");
    const QString locked = m_dir.path() + QStringLiteral("/locked");
    QVERIFY(QDir().mkpath(locked));
    QVERIFY(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const ProgramPlaces places = ProgramPlacesFor(locked);
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(places.installed);
    QCOMPARE(places.folder, m_dir.path() + QStringLiteral("/home/.local/share/kolvex07"));
}

QTEST_GUILESS_MAIN(TestProgramFolder)
#include "tst_programfolder.moc"
