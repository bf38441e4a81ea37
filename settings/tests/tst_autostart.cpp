// The autostart entry as the desktop reads it: desktop-file-validate accepts
// it for a copy in a folder of its own (started with KOLVEX_HOME) and for an
// installed copy (started as it is, so it finds its settings in ~/.config).
#include "settings/autostart.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Qt Test pairs entryIsValid() with entryIsValid_data() by name and runs it once per row.
class TestAutostart : public QObject {
    Q_OBJECT
private slots:
    void entryIsValid_data();
    void entryIsValid();
};

void TestAutostart::entryIsValid_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("exec");
    // Without a folder the program is started directly, with no env prefix.
    QTest::newRow("installed") << QStringLiteral("/usr/lib/kolvex07/kolvex07") << QString()
                               << QStringLiteral("Exec=\"/usr/lib/kolvex07/kolvex07\" -m");
    QTest::newRow("own folder") << QStringLiteral("/home/shop/kolvex/kolvex07") << QStringLiteral("/home/shop/kolvex")
                                << QStringLiteral("Exec=env \"KOLVEX_HOME=/home/shop/kolvex\" \"/home/shop/kolvex/kolvex07\" -m");
    // A percent sign starts a field code in an Exec line, so a literal one is doubled: 100%
    // becomes 100%%. The quotes keep the blank inside one argument.
    QTest::newRow("own folder, blank and percent")
        << QStringLiteral("/home/a b/100%/kolvex07") << QStringLiteral("/home/a b/100%")
        << QStringLiteral("Exec=env \"KOLVEX_HOME=/home/a b/100%%\" \"/home/a b/100%%/kolvex07\" -m");
}

void TestAutostart::entryIsValid()
{
    QFETCH(QString, program);
    QFETCH(QString, folder);
    QFETCH(QString, exec);
    const QString text = AutostartEntryText(program, folder);
    // Compares whole lines, so extra text before or after the expected command fails.
    QVERIFY2(text.split(u'\n').contains(exec), qPrintable(text));

    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    // A missing validator fails the test instead of skipping it.
    if (validator.isEmpty())
        QFAIL("desktop-file-validate is missing (scripts/install-deps.sh installs it)");
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("Kolvex07.desktop")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
    // Closing flushes the text to disk before the other process reads it.
    f.close();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(validator, {f.fileName()});
    QVERIFY(p.waitForFinished(30000));
    const QString output = QString::fromUtf8(p.readAll());
    // The channels are merged, so messages from stderr are searched and shown on failure as well.
    QVERIFY2(p.exitCode() == 0 && !output.contains(QLatin1String("error")), qPrintable(output));
}

QTEST_GUILESS_MAIN(TestAutostart)
#include "tst_autostart.moc"
