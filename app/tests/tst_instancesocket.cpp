// The single-instance socket: one per program folder, so `--show` and the
// updater reach the copy of their own folder and no other.
#include "app/instancesocket.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QTemporaryDir>
#include <QtTest>

class TestInstanceSocket : public QObject {
    Q_OBJECT
private slots:
    void folderHash_data();
    void folderHash();
    void sameFolderSameNameWhateverTheSpelling();
    void eachFolderListensOnItsOwn();
};

void TestInstanceSocket::folderHash_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("hash");
    QTest::newRow("root") << "/" << "af63a24c860189fe";
    QTest::newRow("plain") << "/opt/kolvex07" << "c12262cfdeb0254c";
    QTest::newRow("trailing slash") << "/opt/kolvex07/" << "c12262cfdeb0254c";
    QTest::newRow("Czech letters") << QStringLiteral("/home/obchod/Půjčovna") << "ed3e716c80c46bed";
}

void TestInstanceSocket::folderHash()
{
    QFETCH(QString, folder);
    QFETCH(QString, hash);
    QCOMPARE(InstanceSocketFolderHash(folder), hash);
}

void TestInstanceSocket::sameFolderSameNameWhateverTheSpelling()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("shop")));
    const QString real = dir.path() + QStringLiteral("/shop");
    QVERIFY(QFile::link(real, dir.path() + QStringLiteral("/link")));
    const QString name = InstanceSocket::socketPath(real);
    QCOMPARE(InstanceSocket::socketPath(dir.path() + QStringLiteral("/link/")), name);
    QCOMPARE(InstanceSocket::socketPath(dir.path() + QStringLiteral("/shop/../shop")), name);
    QVERIFY(name.contains(QStringLiteral("/TZelmanto-")));
    QVERIFY(InstanceSocket::socketPath(dir.path()) != name);
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        QVERIFY(name.startsWith(runtime + QLatin1Char('/')));
}

void TestInstanceSocket::eachFolderListensOnItsOwn()
{
    QTemporaryDir a, b;
    qputenv("KOLVEX_HOME", a.path().toLocal8Bit());
    InstanceSocket first;
    QVERIFY(first.listen());
    QCOMPARE(InstanceSocket::socketPath(), InstanceSocket::socketPath(a.path()));
    // A copy in another folder listens too, and hears only its own requests.
    qputenv("KOLVEX_HOME", b.path().toLocal8Bit());
    InstanceSocket second;
    QVERIFY(second.listen());
    QVERIFY(InstanceSocket::socketPath(a.path()) != InstanceSocket::socketPath(b.path()));
    // A third copy of folder b finds b's answering.
    InstanceSocket third;
    QVERIFY(!third.listen());
    qunsetenv("KOLVEX_HOME");
}

QTEST_MAIN(TestInstanceSocket)
#include "tst_instancesocket.moc"
