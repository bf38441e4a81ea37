// News messages: reading the message files (CR LF or LF, UTF-8 or
// Windows-1250, header only), files that are no regular file of a sane size
// skipped with a line in bug.log, writing one back as read and reading it
// again, the messages window listing the shop's language and marking the
// selected message read after three seconds, not before; one messages window
// at a time, and no reminder question over another window.
#include "app/program.h"
#include "app/zelmanto.h"
#include "base/dialogs.h"
#include "lists/openers.h"
#include "online/frm_updater.h"
#include "base/language.h"
#include "base/settings.h"
#include "online/frm_zpravy.h"
#include "online/messagefiles.h"
#include "goods/frm_goods.h"
#include "tests/testdb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QtTest>

#include <sys/stat.h>

namespace {

// The line mark inside TMessage::text: the file lines A and B are held as A, tab, B, tab.
const QChar VT(11);

// Makes the missing folders first, so that a test can write into messages/ without setting it up.
// A failed QVERIFY marks the test as failed but returns from this helper alone; the calling test
// runs on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A file that cannot be opened gives the same empty array as an empty file, so an empty result
// does not prove that the file exists.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList lines(const QString &path)
{
    return QString::fromUtf8(readBytes(path)).split(QStringLiteral("\r\n"));
}

} // namespace

// Tests run against a temporary program folder and scripted dialogs, both made anew by init()
// before each test row. The message files are written as raw bytes, so line ends and encoding are
// exactly what the test states.
class TestMessages : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void readFile_data();
    void readFile();
    void writtenBackReadsAgain_data();
    void writtenBackReadsAgain();
    void unreadCountsOnlyTheShopsLanguage();
    void windowMarksReadAfterThreeSeconds();
    void deletedMessageIsNotMarked();
    void mainWindowCommands_data();
    void mainWindowCommands();
    void unsafeFilesSkipped_data();
    void unsafeFilesSkipped();
    void oneWindowAndOneQuestionAtATime();

private:
    // Needs m_home. The tests that use a TestDatabase reset m_home and build their paths from
    // db.folder() instead.
    QString mes(const QString &name) const { return m_home->filePath(QStringLiteral("messages/") + name); }
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<ScriptedMessages> m_msgs;
};

// Runs before each data row. Settings and the current language are global, so they are set afresh
// here; otherwise a test that switches Settings.Language would change the outcome of the next one.
void TestMessages::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    qputenv("KOLVEX_HOME", m_home->path().toLocal8Bit());
    Settings = TSettings();
    Settings.Language = QStringLiteral("czech.ini");
    SetCurrentLanguage(QStringLiteral("czech.ini"));
    m_msgs = std::make_unique<ScriptedMessages>();
}

// The dialog script goes first and the folder last, with the variable unset in between, so
// KOLVEX_HOME does not name a deleted folder.
void TestMessages::cleanup()
{
    m_msgs.reset();
    qunsetenv("KOLVEX_HOME");
    m_home.reset();
}

// Column "text" holds the expected text with its vertical tabs; "utf8" tells which decoding must
// have been chosen. In the last row the byte F8, which cannot occur in UTF-8, forces the
// Windows-1250 reading. Its flag "false" in small letters counts as unread, as isRead() accepts
// exactly "True".
void TestMessages::readFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("read");
    QTest::addColumn<bool>("utf8");
    QTest::newRow("CR LF, UTF-8") << QByteArray("czech.ini\r\nFalse\r\nNová verze\r\n1.2.2024\r\nx\r\nŘádek 1\r\nŘádek 2\r\n")
                                  << "Nová verze" << QString("Řádek 1") + VT + "Řádek 2" + VT << false << true;
    // The empty line between A and B keeps its own tab, hence two tabs in a row.
    QTest::newRow("bare LF, read") << QByteArray("czech.ini\nTrue\nS\nD\nx\nA\n\nB\n")
                                   << "S" << QString("A") + VT + VT + "B" + VT << true << true;
    // Five header lines with nothing after them are a valid message whose text is empty.
    QTest::newRow("only the header") << QByteArray("czech.ini\r\nFalse\r\nS\r\nD\r\nx\r\n") << "S" << QString() << false << true;
    // "Příliš" in Windows-1250.
    QTest::newRow("Windows-1250") << QByteArray("czech.ini\r\nfalse\r\nP\xf8\xedli\x9a\r\nD\r\nx\r\n\xe8\x61j\r\n")
                                  << "Příliš" << QString("čaj") + VT << false << false;
}

// One file is written and read back per row. The language and the file name are the same in all
// rows and are therefore compared with constants.
void TestMessages::readFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, subject);
    QFETCH(QString, text);
    QFETCH(bool, read);
    QFETCH(bool, utf8);
    writeBytes(mes(QStringLiteral("a.mes")), bytes);
    TMessage m;
    QVERIFY(ReadMessageFile(mes(QStringLiteral("a.mes")), m));
    QCOMPARE(m.language, QStringLiteral("czech.ini"));
    QCOMPARE(m.subject, subject);
    QCOMPARE(m.text, text);
    QCOMPARE(m.isRead(), read);
    QCOMPARE(m.utf8, utf8);
    QCOMPARE(m.fileName, QStringLiteral("a.mes"));
}

// Both encodings are tried because the form found on reading decides the form written back.
void TestMessages::writtenBackReadsAgain_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("UTF-8") << QByteArray("czech.ini\r\nFalse\r\nPředmět\r\n3.4.2024\r\nhlavička\r\nJedna\r\nDvě\r\n");
    QTest::newRow("Windows-1250") << QByteArray("czech.ini\r\nFalse\r\nP\xf8\xedli\x9a\r\n3.4.2024\r\nh\r\n\xe8\x61j\r\nDv\xec\r\n");
}

void TestMessages::writtenBackReadsAgain()
{
    QFETCH(QByteArray, bytes);
    const QString path = mes(QStringLiteral("b.mes"));
    writeBytes(path, bytes);
    TMessage before, after;
    QVERIFY(ReadMessageFile(path, before));
    QVERIFY(WriteMessageRead(path, before));
    QVERIFY(ReadMessageFile(path, after));
    QVERIFY(after.isRead());
    QCOMPARE(after.language, before.language);
    QCOMPARE(after.subject, before.subject);
    QCOMPARE(after.date, before.date);
    QCOMPARE(after.header, before.header);
    QCOMPARE(after.utf8, before.utf8);
    // The same text with one more vertical tab; the same lines when shown.
    QCOMPARE(after.text, before.text + VT);
    // Two text lines are held as "Jedna", tab, "Dvě", tab and written as one line. Reading that
    // line adds a tab of its own, which leaves an empty part at the end; without empty parts both
    // versions give the same two lines.
    QCOMPARE(after.text.split(VT, Qt::SkipEmptyParts), before.text.split(VT, Qt::SkipEmptyParts));
    // And once more: stable apart from that tab.
    QVERIFY(WriteMessageRead(path, after));
    TMessage again;
    QVERIFY(ReadMessageFile(path, again));
    QCOMPARE(again.subject, before.subject);
}

void TestMessages::unreadCountsOnlyTheShopsLanguage()
{
    writeBytes(mes(QStringLiteral("1.mes")), "czech.ini\r\nFalse\r\nA\r\nD\r\n\r\n");
    writeBytes(mes(QStringLiteral("2.mes")), "czech.ini\r\nTrue\r\nB\r\nD\r\n\r\n");
    writeBytes(mes(QStringLiteral("3.mes")), "english.ini\r\nFalse\r\nC\r\nD\r\n\r\n");
    writeBytes(mes(QStringLiteral("4.mes")), "Czech.ini\r\nFalse\r\nD\r\nD\r\n\r\n"); // letter case counts
    // The content would count as unread Czech news; the name keeps it out, as it does not end in
    // .mes.
    writeBytes(mes(QStringLiteral("notes.txt")), "czech.ini\r\nFalse\r\nE\r\nD\r\n\r\n");
    QCOMPARE(UnreadMessages(), 1);
    // Now 3.mes is the one that counts. The language is taken from Settings at the time of the
    // call, so no reload is needed.
    Settings.Language = QStringLiteral("english.ini");
    QCOMPARE(UnreadMessages(), 1);
    // No folder: nothing.
    QDir(m_home->filePath(QStringLiteral("messages"))).removeRecursively();
    QCOMPARE(UnreadMessages(), 0);
}

// Follows one unread message from the list through selection to the mark, checking the window and
// the file on disk side by side. It runs on the real timer and so takes at least two seconds.
void TestMessages::windowMarksReadAfterThreeSeconds()
{
    writeBytes(mes(QStringLiteral("new.mes")), "czech.ini\r\nFalse\r\nNové\r\n5.5.2024\r\nh\r\nPrvní řádek\r\nDruhý řádek\r\n");
    writeBytes(mes(QStringLiteral("old.mes")), "czech.ini\r\nTrue\r\nStaré\r\n1.1.2024\r\nh\r\nText\r\n");
    writeBytes(mes(QStringLiteral("en.mes")), "english.ini\r\nFalse\r\nEnglish\r\n1.1.2024\r\nh\r\nText\r\n");
    Tfrm_zpravy w;
    w.show();
    QCOMPARE(w.lvMessages->topLevelItemCount(), 2);
    QCOMPARE(w.lvMessages->columnWidth(2), 345);
    // The row is looked up by its subject in column 2, since the files come in the order the file
    // system lists them.
    QTreeWidgetItem *fresh = nullptr;
    for (int i = 0; i < w.lvMessages->topLevelItemCount(); ++i)
        if (w.lvMessages->topLevelItem(i)->text(2) == QStringLiteral("Nové"))
            fresh = w.lvMessages->topLevelItem(i);
    QVERIFY(fresh);
    QCOMPARE(fresh->text(1), QStringLiteral("5.5.2024"));
    // ImageRole holds 1 for an unread row and 0 once it has been marked.
    QCOMPARE(fresh->data(0, Tfrm_zpravy::ImageRole).toInt(), 1);
    QCOMPARE(w.nactiZpravy(false), 1);

    w.lvMessages->setCurrentItem(fresh);
    // The vertical tabs of the stored text appear as line breaks, including the one after the last
    // line.
    QCOMPARE(w.richText->toPlainText(), QStringLiteral("První řádek\nDruhý řádek\n"));
    // Two seconds are below the three-second delay, so row and file must still be unread. The wait
    // that follows allows up to 3 s more, which puts the mark between about 2 s and 5 s after the
    // selection.
    QTest::qWait(2000);
    QCOMPARE(fresh->data(0, Tfrm_zpravy::ImageRole).toInt(), 1);
    QCOMPARE(lines(mes(QStringLiteral("new.mes"))).value(1), QStringLiteral("False"));
    QTRY_COMPARE_WITH_TIMEOUT(fresh->data(0, Tfrm_zpravy::ImageRole).toInt(), 0, 3000);
    QCOMPARE(lines(mes(QStringLiteral("new.mes"))).value(1), QStringLiteral("True"));
    QCOMPARE(UnreadMessages(), 0);
    // The English message was neither listed nor touched.
    QCOMPARE(lines(mes(QStringLiteral("en.mes"))).value(1), QStringLiteral("False"));
    // KOLVEX_SCREENSHOTS=1 refreshes the picture in docs/screenshots.
    if (qEnvironmentVariableIsSet("KOLVEX_SCREENSHOTS"))
        QVERIFY(w.grab().save(QStringLiteral(KOLVEX_SOURCE_DIR "/docs/screenshots/messages.png")));
}

// The file disappears between selection and mark. Calling TimerTimer() directly saves the wait.
// The row must stay unread, and writing the mark must not bring the file back.
void TestMessages::deletedMessageIsNotMarked()
{
    writeBytes(mes(QStringLiteral("gone.mes")), "czech.ini\r\nFalse\r\nPryč\r\nD\r\nh\r\nText\r\n");
    Tfrm_zpravy w;
    w.show();
    QCOMPARE(w.lvMessages->topLevelItemCount(), 1);
    w.lvMessages->setCurrentItem(w.lvMessages->topLevelItem(0));
    QVERIFY(QFile::remove(mes(QStringLiteral("gone.mes"))));
    w.TimerTimer();
    QCOMPARE(w.lvMessages->topLevelItem(0)->data(0, Tfrm_zpravy::ImageRole).toInt(), 1);
    QVERIFY(!QFile::exists(mes(QStringLiteral("gone.mes"))));
}

// Each row pairs a main window command with the object name of the dialog it opens and the two
// flags that tell the update window what to check.
void TestMessages::mainWindowCommands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("checkVersion");
    QTest::addColumn<bool>("checkMessages");
    QTest::newRow("Zprávy") << "mnuDataZpravy" << "frm_zpravy" << false << false;
    QTest::newRow("Aktualizace zpráv") << "mnuDataZpravyAkt" << "frm_updater" << false << true;
    QTest::newRow("Aktualizace programu") << "mnuDataAktualizaceSW" << "frm_updater" << true << false;
}

void TestMessages::mainWindowCommands()
{
    QFETCH(QString, command);
    QFETCH(QString, window);
    QFETCH(bool, checkVersion);
    QFETCH(bool, checkMessages);
    // The database helper brings its own program folder, so the one from init() is dropped before
    // db is made.
    m_home.reset();
    TestDatabase db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    writeBytes(db.folder() + QStringLiteral("/messages/1.mes"), "czech.ini\r\nFalse\r\nA\r\nD\r\n\r\n");
    Program p(false);
    p.CreateWindowsAndModules();
    Settings.Language = QStringLiteral("czech.ini");
    QString shown;
    bool flagsVersion = false, flagsMessages = false;
    // Called in place of running the dialog. The name and flags are copied here because the dialog
    // is at hand only during this call; returning Rejected ends it without an update pass.
    m_msgs->onModal = [&](QDialog *d) {
        shown = d->objectName();
        if (auto *u = qobject_cast<Tfrm_updater *>(d)) {
            flagsVersion = u->CheckVersion;
            flagsMessages = u->CheckMessages;
        }
        return int(QDialog::Rejected);
    };
    p.main->command(command)->trigger();
    QCOMPARE(shown, window);
    QCOMPARE(flagsVersion, checkVersion);
    QCOMPARE(flagsMessages, checkMessages);
    // What other parts (the goods reminder) use.
    QVERIFY(Open().unreadMessages && Open().showMessages);
    QCOMPARE(Open().unreadMessages(), 1);
}

// The first two kinds are no regular files: opening a FIFO for reading waits for a writer, and
// /dev/zero has no end. The other two are regular files above the size limit.
void TestMessages::unsafeFilesSkipped_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("link to /dev/zero") << "zero";
    QTest::newRow("190 MB sparse file") << "sparse";
    QTest::newRow("2 MB file") << "large";
}

// Puts one good file beside the bad one, so the test shows both that the bad file is left out and
// that it does not stop the rest from being read.
void TestMessages::unsafeFilesSkipped()
{
    QFETCH(QString, kind);
    writeBytes(mes(QStringLiteral("good.mes")), "czech.ini\r\nFalse\r\nA\r\nD\r\n\r\nText\r\n");
    const QString bad = mes(QStringLiteral("bad.mes"));
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(bad).constData(), 0600), 0);
    } else if (kind == QLatin1String("zero")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), bad));
    } else {
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The header is valid, which leaves the size as the reason for skipping the file.
        f.write("czech.ini\r\nFalse\r\nB\r\nD\r\n\r\n");
        // Growing the file with resize() gives it a length of 199229440 bytes without writing that
        // much data.
        if (kind == QLatin1String("sparse"))
            QVERIFY(f.resize(190ll * 1024 * 1024));
        else
            f.write(QByteArray(2 * 1024 * 1024, 'x'));
    }
    // Returns (a FIFO or /dev/zero once held the program for good).
    const QList<TMessage> all = ReadMessages();
    QCOMPARE(all.size(), 1);
    QCOMPARE(all.first().fileName, QStringLiteral("good.mes"));
    QCOMPARE(UnreadMessages(), 1);
    const QString log = QString::fromUtf8(readBytes(m_home->filePath(QStringLiteral("bug.log"))));
    // The log line must carry the full path, so that the user can find the file that was skipped.
    QVERIFY2(log.contains(QStringLiteral("Message file %1 skipped: ").arg(bad)), qPrintable(log));
}

// Opens the messages window and, from inside its modal handler, tries to open it again and lets
// the reminder timer fire.
void TestMessages::oneWindowAndOneQuestionAtATime()
{
    m_home.reset();
    TestDatabase db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    writeBytes(db.folder() + QStringLiteral("/messages/1.mes"), "czech.ini\r\nFalse\r\nA\r\nD\r\n\r\n");
    Program p(false);
    p.CreateWindowsAndModules();
    Settings.Language = QStringLiteral("czech.ini");
    auto *goods = p.main->findChild<Tfrm_goods *>();
    QVERIFY(goods);
    int windows = 0;
    bool reminderWaited = false;
    // A second messages window would enter this handler again and raise the counter to 2.
    m_msgs->onModal = [&](QDialog *d) {
        if (d->objectName() == QLatin1String("frm_zpravy")) {
            ++windows;
            // Asked again while it is open (the reminder, the update pass).
            Open().showMessages();
            // The reminder's turn comes while this window is open: it waits.
            goods->TimerKontrolyTimer();
            // Waiting means two things: no question was asked, and the timer still runs, so the
            // reminder gets another turn later.
            reminderWaited = m_msgs->questions.isEmpty() && goods->TimerKontroly->isActive();
        }
        return int(QDialog::Accepted);
    };
    Open().showMessages();
    QCOMPARE(windows, 1);
    QVERIFY(reminderWaited);
    // Its turn once nothing else is open: one question.
    goods->TimerKontroly->stop();
    // One refusal is scripted for the reminder's question. The timer was stopped before, so the
    // direct call below is the one source of questions.
    m_msgs->answers = {false};
    goods->TimerKontrolyTimer();
    QCOMPARE(m_msgs->questions.size(), 1);
}

// Supplies main() with a QApplication, which the windows need. The moc file is included below
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestMessages)
#include "tst_messages.moc"
