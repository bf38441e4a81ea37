// The server password leaves settings.ini for the desktop's secret store when
// one runs (here a private session bus with gnome-keyring of the test's own),
// and stays in the file, readable by its owner only, when none runs.
#include "base/applog.h"
#include "base/programfolder.h"
#include "base/secretstore.h"
#include "base/settings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

class TestSecretStore : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void withoutAStoreThePasswordStaysInTheFileOwnerOnly();
    void withAStoreThePasswordMovesThere();
    void aJobLeftUnansweredOutlivesItsWait();

private:
    void writeSettings(const QByteArray &text);
    QByteArray settingsText() const;
    QByteArray bugLog() const;
    bool startStore();

    QTemporaryDir m_home;
    QTemporaryDir m_userHome;
    QProcess m_bus, m_keyring;
};

void TestSecretStore::initTestCase()
{
    // Never the desktop's own store: no session bus until the test starts one.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("HOME", m_userHome.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (m_userHome.path() + QStringLiteral("/data")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (m_userHome.path() + QStringLiteral("/run")).toLocal8Bit());
    QDir().mkpath(m_userHome.path() + QStringLiteral("/run"));
    QFile::setPermissions(m_userHome.path() + QStringLiteral("/run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("KOLVEX_HOME", m_home.path().toLocal8Bit());
}

void TestSecretStore::cleanupTestCase()
{
    for (QProcess *p : {&m_keyring, &m_bus}) {
        if (p->state() != QProcess::NotRunning) {
            p->terminate();
            if (!p->waitForFinished(3000)) {
                p->kill();
                p->waitForFinished();
            }
        }
    }
}

void TestSecretStore::init()
{
    QFile::remove(SettingsFilePath());
    QFile::remove(ProgramPath(QStringLiteral("bug.log")));
    Settings = TSettings();
}

void TestSecretStore::writeSettings(const QByteArray &text)
{
    QFile f(SettingsFilePath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(text), text.size());
    f.close();
    QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
}

QByteArray TestSecretStore::settingsText() const
{
    QFile f(SettingsFilePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray TestSecretStore::bugLog() const
{
    QFile f(ProgramPath(QStringLiteral("bug.log")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool TestSecretStore::startStore()
{
    const QString dbus = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    const QString keyring = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
    if (dbus.isEmpty() || keyring.isEmpty())
        return false;
    m_bus.start(dbus, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_bus.waitForStarted() || !m_bus.waitForReadyRead(10000))
        return false;
    const QByteArray address = m_bus.readLine().trimmed();
    if (address.isEmpty())
        return false;
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLatin1(address));
    m_keyring.setProcessEnvironment(env);
    m_keyring.start(keyring, {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
    if (!m_keyring.waitForStarted())
        return false;
    // The login keyring's password on its input, then the end of it.
    m_keyring.write("keyring-of-the-test");
    m_keyring.closeWriteChannel();
    // Ready once a secret goes in.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 15000) {
        if (StoreSecret(QStringLiteral("probe"), QStringLiteral("x")))
            return DeleteSecret(QStringLiteral("probe")) || true;
        QTest::qWait(200);
    }
    return false;
}

void TestSecretStore::withoutAStoreThePasswordStaysInTheFileOwnerOnly()
{
    writeSettings("[Database]\nTyp=Remote\nCesta=server:/srv/db/\nUzivatel=PUJCOVNA\nHeslo=tajne-heslo\n");
    LoadSettings();
    QCOMPARE(Settings.Db.Heslo, QStringLiteral("tajne-heslo"));
    QCOMPARE(Settings.Db.Uzivatel, QStringLiteral("PUJCOVNA"));
    MoveDatabasePasswordToSecretStore();
    QVERIFY(settingsText().contains("Heslo=tajne-heslo"));
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(SettingsFilePath()).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 0777), 0600);
    QVERIFY2(bugLog().contains("No secret store"), bugLog().constData());
    LoadSettings();
    QCOMPARE(Settings.Db.Heslo, QStringLiteral("tajne-heslo"));
}

void TestSecretStore::aJobLeftUnansweredOutlivesItsWait()
{
    // The program told to end while the job waits for the store (a signal
    // during the start ends every event loop, the job's wait too): the
    // store's answer, coming in a later turn of the event loop, must find the
    // job alive.
    if (m_bus.state() != QProcess::Running && !startStore())
        QFAIL("no private secret store (dbus-daemon and gnome-keyring-daemon, scripts/install-deps.sh)");
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QString error;
    QVERIFY(!ReadSecret(QStringLiteral("nothing"), &error));
    QCOMPARE(error, QStringLiteral("the secret store did not answer"));
    QTest::qWait(1500);
    // Event loops run again for what follows.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
}

void TestSecretStore::withAStoreThePasswordMovesThere()
{
    if (!startStore())
        QFAIL("no private secret store (dbus-daemon and gnome-keyring-daemon, scripts/install-deps.sh)");
    writeSettings("[Database]\nTyp=Remote\nCesta=server:/srv/db/\nHeslo=tajne-heslo\n[Others]\nDPH=21\n");
    LoadSettings();
    QCOMPARE(Settings.Db.Heslo, QStringLiteral("tajne-heslo"));
    QCOMPARE(Settings.Db.Uzivatel, QStringLiteral("SYSDBA"));
    MoveDatabasePasswordToSecretStore();
    const QByteArray text = settingsText();
    QVERIFY2(!text.contains("tajne-heslo") && !text.contains("Heslo"), text.constData());
    QVERIFY(text.contains("DPH=21"));
    QVERIFY2(bugLog().contains("moved from settings.ini to the secret store"), bugLog().constData());
    // The next start reads it from the store.
    Settings = TSettings();
    LoadSettings();
    QCOMPARE(Settings.Db.Heslo, QStringLiteral("tajne-heslo"));
    QCOMPARE(ReadSecret(DatabasePasswordSecretKey()).value_or(QString()), QStringLiteral("tajne-heslo"));
    // A new password typed into the file wins and moves again.
    writeSettings("[Database]\nHeslo=nove-heslo\n");
    LoadSettings();
    QCOMPARE(Settings.Db.Heslo, QStringLiteral("nove-heslo"));
    MoveDatabasePasswordToSecretStore();
    QVERIFY(!settingsText().contains("nove-heslo"));
    Settings = TSettings();
    LoadSettings();
    QCOMPARE(Settings.Db.Heslo, QStringLiteral("nove-heslo"));
    QVERIFY(DeleteSecret(DatabasePasswordSecretKey()));
}

QTEST_MAIN(TestSecretStore)
#include "tst_secretstore.moc"
