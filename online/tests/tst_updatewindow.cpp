// The update window against a real HTTP server on 127.0.0.1 serving an update
// tree: the version comparison, the news messages fetched, files of a signed
// release manifest put in their places, a packed executable unpacked off the
// window's thread and handed to a stand-in for updater, a table of servers
// that misbehave (unsigned or forged manifests, changed, truncated and
// oversized files, downgrades, places outside the program) ending with
// nothing installed, a running copy with a window open putting the update
// off, an unreachable and a stalled server. Manifests are made with the
// project's own kolvex-sign.
#include "base/appexception.h"
#include "base/dialogs.h"
#include "base/instancename.h"
#include "base/language.h"
#include "base/programfolder.h"
#include "base/settings.h"
#include "online/frm_updater.h"
#include "online/updatelogic.h"
#include "tests/testdb.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QStatusBar>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <zip.h>

namespace {

// Where kolvex-sign is looked for. KOLVEX_BUILD_DIR takes precedence; without it the folder of the
// test program is used.
QString buildDir()
{
    return qEnvironmentVariable("KOLVEX_BUILD_DIR", QCoreApplication::applicationDirPath());
}

// Looks up a text of the update window in the current language, so the tests do not depend on its
// wording. Placeholders such as %s come back as they stand, and callers fill them in before
// comparing.
QString up(const char *key)
{
    return Tr(QStringLiteral("frmUpdater"), QLatin1String(key));
}

// Makes the parent folders, so nested paths such as update/lng/english.ini need no preparation,
// and replaces any earlier content. Returns false when the file cannot be opened.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(bytes);
    return true;
}

// Gives an empty array for a file that cannot be opened. Comparing with non-empty content
// therefore also proves that the file is there.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Listening on port 0 lets the system choose. The port is released when `s` goes out of scope, so
// that the Python server can bind it, or so that a test finds nobody listening there.
int freePort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// A ZIP archive holding one file.
QByteArray zipOf(const QString &name, const QByteArray &content)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.zip"));
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    // The last argument 0 leaves the buffer with the caller: libzip reads it in zip_close(), so
    // `content` has to stay alive until then.
    zip_source_t *src = zip_source_buffer(z, content.constData(), zip_uint64_t(content.size()), 0);
    zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_OVERWRITE);
    // The archive is written to disk at this point; reading the path earlier would not give the
    // finished file.
    zip_close(z);
    return readFile(path);
}

} // namespace

// Most tests follow one path: put files below the server root, sign a manifest with publish(), set
// the installed version and the scripted answers, run one pass and then inspect the messages, the
// program folder and what was handed over. Keys, runtime folder and server process last for the
// whole run; the program folder and the dialog script are new for each test row, and the server
// root is emptied.
class TestUpdateWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void versionRules_data();
    void versionRules();
    void versionAgainstServer_data();
    void versionAgainstServer();
    void messagesThreeOfFive();
    void noNewMessages();
    void plainFilesReplaced();
    void packedExecutableHandedOver();
    void installedVersionTakenAtStart();
    void misbehavingServer_data();
    void misbehavingServer();
    void busyCopyPutsTheUpdateOff();
    void signToolChecksTheRelease();
    void largeArchiveCheckedOffTheWindowThread();
    void saveAsWithPathRefused();
    void unreachableServer_data();
    void unreachableServer();
    void stalledServerTimesOut();
    void passRunsByItselfAndCloses();

private:
    // The server's file below its root.
    void serve(const QString &path, const QByteArray &bytes);
    // Serves a program file with its signature (by the publisher's key, or by
    // `otherKey`).
    void serveSigned(const QString &path, const QByteArray &bytes, bool otherKey = false);
    // Serves the files (place, path below update/, content) with the
    // manifest of `version` signed by the publisher's key.
    struct Item {
        // `place` is the manifest's word for the target, such as "language" or "program"; `path`
        // is the file's path below update/.
        QString place, path;
        QByteArray bytes;
    };
    void publish(const QString &version, const QList<Item> &items);
    void runPass(Tfrm_updater &w);
    // A stand-in for updater in `folder` that writes its arguments to "args".
    QString updaterStub(const QString &folder);

    // Holds "secret" with "update.pub" for the publisher, and "other" with "other.pub" for the
    // stranger.
    QTemporaryDir m_keys;
    // Serves as XDG_RUNTIME_DIR, so the instance sockets of programs really running on the machine
    // are not found.
    QTemporaryDir m_runtime;
    // The root folder of the HTTP server. It is emptied before each test while the server keeps
    // running.
    QTemporaryDir m_root;
    QProcess m_http;
    int m_port = 0;
    // The program folder of the current test, named by KOLVEX_HOME.
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<ScriptedMessages> m_msgs;
    // How often the program was asked to end, counted by the hook that init() sets.
    int m_terminated = 0;
};

// Runs once: makes the keys, redirects the runtime folder and starts the server. A failure here
// makes Qt Test skip the test functions.
void TestUpdateWindow::initTestCase()
{
    // The publisher's key pair, and a stranger's.
    const QString sign = buildDir() + QStringLiteral("/kolvex-sign");
    QCOMPARE(QProcess::execute(sign, {QStringLiteral("keygen"), m_keys.filePath(QStringLiteral("secret")), m_keys.filePath(QStringLiteral("update.pub"))}), 0);
    QCOMPARE(QProcess::execute(sign, {QStringLiteral("keygen"), m_keys.filePath(QStringLiteral("other")), m_keys.filePath(QStringLiteral("other.pub"))}), 0);
    // Running copies are looked for here only.
    qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
    // The update server: a small Python HTTP server on loopback over m_root
    // that misbehaves on request: beside a file F, "F.status" makes it answer
    // with that status, "F.cut" send half of F and close, "F.hang" send half
    // of F and then nothing.
    m_port = freePort();
    m_http.setProgram(QStringLiteral("python3"));
    // The script gets the port as its first argument and the root folder as its second. For a cut
    // or hanging file it still announces the full Content-Length, so the client can tell that
    // bytes are missing. One thread per connection keeps a hanging request from blocking the next
    // one, and its sleep of 30 s is far longer than the time limits used by the tests.
    m_http.setArguments({QStringLiteral("-c"), QStringLiteral(R"(
import http.server, os, sys, time
root = sys.argv[2]
class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'
    def log_message(self, *args): pass
    def do_GET(self):
        path = os.path.join(root, self.path.split('?')[0].lstrip('/'))
        if os.path.exists(path + '.status'):
            body = b'<html>error</html>'
            self.send_response(int(open(path + '.status').read()))
            self.send_header('Content-Length', str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        if not os.path.isfile(path):
            self.send_error(404)
            return
        data = open(path, 'rb').read()
        self.send_response(200)
        self.send_header('Content-Length', str(len(data)))
        self.end_headers()
        if os.path.exists(path + '.cut') or os.path.exists(path + '.hang'):
            self.wfile.write(data[:len(data) // 2])
            self.wfile.flush()
            if os.path.exists(path + '.hang'):
                time.sleep(30)
            self.close_connection = True
            return
        self.wfile.write(data)
server = http.server.ThreadingHTTPServer(('127.0.0.1', int(sys.argv[1])), Handler)
server.daemon_threads = True
server.serve_forever()
)"), QString::number(m_port), m_root.path()});
    m_http.start();
    QVERIFY(m_http.waitForStarted(5000));
    // A started process does not yet listen: Python has to load and bind first. So connecting is
    // tried again and again for up to 10 s.
    QVERIFY(QTest::qWaitFor([&] {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, quint16(m_port));
        return s.waitForConnected(200);
    }, 10000));
}

// The server runs without end and has to be stopped from outside.
void TestUpdateWindow::cleanupTestCase()
{
    m_http.terminate();
    m_http.waitForFinished(5000);
}

// Brings the globals, the server root and the program folder to a known state before each row. The
// statements below give the window a publisher key and a server address; tests change Settings
// afterwards.
void TestUpdateWindow::init()
{
    // Also removes the .status, .cut and .hang marks of earlier rows, which would otherwise make
    // the server misbehave in the next one.
    QDir(m_root.path()).removeRecursively();
    QDir().mkpath(m_root.path());
    m_home = std::make_unique<QTemporaryDir>();
    qputenv("KOLVEX_HOME", m_home->path().toLocal8Bit());
    // Releases are checked against the update.pub in the program folder, so the publisher's key
    // must be there before a pass starts.
    QVERIFY(QFile::copy(m_keys.filePath(QStringLiteral("update.pub")), m_home->filePath(QStringLiteral("update.pub"))));
    Settings = TSettings();
    Settings.Language = QStringLiteral("czech.ini");
    Settings.UpdateSW.Server = QStringLiteral("http://127.0.0.1:%1/").arg(m_port);
    SetCurrentLanguage(QStringLiteral("czech.ini"));
    m_msgs = std::make_unique<ScriptedMessages>();
    // A question without a scripted answer is declined. Tests that want the update installed have
    // to script a yes.
    m_msgs->defaultAnswer = false;
    m_terminated = 0;
    ResetTerminateRequested();
    // Counts the request to end instead of letting it act on the test program.
    TerminateHook() = [this](int) { ++m_terminated; };
}

// The hook holds `this` and is cleared together with the request, so nothing carries over to the
// next test. The dialog script is removed before the program folder.
void TestUpdateWindow::cleanup()
{
    m_msgs.reset();
    TerminateHook() = nullptr;
    ResetTerminateRequested();
    qunsetenv("KOLVEX_HOME");
    m_home.reset();
}

void TestUpdateWindow::serve(const QString &path, const QByteArray &bytes)
{
    QVERIFY(writeFile(m_root.filePath(path), bytes));
}

void TestUpdateWindow::serveSigned(const QString &path, const QByteArray &bytes, bool otherKey)
{
    serve(path, bytes);
    // The file has to be on disk by now, since the tool signs what it finds at that path.
    const QString key = m_keys.filePath(otherKey ? QStringLiteral("other") : QStringLiteral("secret"));
    QCOMPARE(QProcess::execute(buildDir() + QStringLiteral("/kolvex-sign"), {QStringLiteral("sign"), key, m_root.filePath(path)}), 0);
}

// The files are written first because the tool builds the manifest from what lies in update/. The
// order of the items is the order of the arguments.
void TestUpdateWindow::publish(const QString &version, const QList<Item> &items)
{
    QStringList args{QStringLiteral("manifest"), m_keys.filePath(QStringLiteral("secret")), m_root.filePath(QStringLiteral("update")), version};
    for (const Item &i : items) {
        serve(QStringLiteral("update/") + i.path, i.bytes);
        // For example "program=kolvex07.zip": the place, then the path below update/.
        args << i.place + QLatin1Char('=') + i.path;
    }
    QProcess sign;
    sign.start(buildDir() + QStringLiteral("/kolvex-sign"), args);
    QVERIFY(sign.waitForFinished(10000));
    // On failure the tool's own error output becomes the test's message.
    QVERIFY2(sign.exitCode() == 0, sign.readAllStandardError().constData());
}

// The script writes one argument per line. An argument that was split at a space or joined with
// its neighbour would therefore show up as a difference in "args".
QString TestUpdateWindow::updaterStub(const QString &folder)
{
    const QString stub = QDir(folder).filePath(QStringLiteral("updater-stub"));
    writeFile(stub, QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '%1'\n").arg(QDir(folder).filePath(QStringLiteral("args"))).toUtf8());
    // Without the execute bit the script could not be started as a program.
    QFile(stub).setPermissions(QFile(stub).permissions() | QFileDevice::ExeOwner);
    return stub;
}

// Calls the timer's handler directly, so the pass has ended when this returns. The time limit is
// lowered to 5000 ms at most; a test that has set 1000 keeps its 1000.
void TestUpdateWindow::runPass(Tfrm_updater &w)
{
    w.transferTimeoutMs = std::min(w.transferTimeoutMs, 5000);
    w.tmrUpdaterTimer();
    QVERIFY(w.Finished);
}

// The parts are compared as whole numbers: 1.10 is newer than 1.9 because 10 is greater than 9.
// For rows with valid = false the last column is not looked at.
void TestUpdateWindow::versionRules_data()
{
    QTest::addColumn<QString>("installed");
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("newer");
    QTest::newRow("1.9 < 1.10") << "1.9" << "1.10" << true << true;
    QTest::newRow("2.0 > 1.99") << "2.0" << "1.99" << true << false;
    QTest::newRow("same") << "1.12" << "1.12" << true << false;
    QTest::newRow("major wins") << "1.50" << "2.0" << true << true;
    QTest::newRow("empty server text is 0.0") << "1.0" << "" << true << false;
    QTest::newRow("no point") << "1.0" << "2" << false << false;
    QTest::newRow("not numbers") << "1.0" << "<html>" << false << false;
    QTest::newRow("two points") << "1.0" << "1.2.3" << false << false;
}

// `a` is the installed version and `b` the one on the server; the answer tells whether `b` is
// newer. Numbers that could not be split are not compared.
void TestUpdateWindow::versionRules()
{
    QFETCH(QString, installed);
    QFETCH(QString, server);
    QFETCH(bool, valid);
    QFETCH(bool, newer);
    VersionNumbers a, b;
    QVERIFY(SplitVersion(installed, a));
    QCOMPARE(SplitVersion(server, b), valid);
    if (valid)
        QCOMPARE(IsNewerVersion(a, b), newer);
}

// The three possible ends of a version check: the question whether to install, the note that no
// update is needed, or neither of them.
void TestUpdateWindow::versionAgainstServer_data()
{
    QTest::addColumn<QString>("installed");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("outcome"); // "ask", "notneed" or "none"
    QTest::newRow("1.9 -> 1.10 asks") << "1.9" << "1.10" << "ask";
    QTest::newRow("2.0 -> 1.99 not needed") << "2.0" << "1.99" << "notneed";
    QTest::newRow("text without a point ends the pass") << "1.0" << "2" << "none";
}

void TestUpdateWindow::versionAgainstServer()
{
    QFETCH(QString, installed);
    QFETCH(QString, server);
    QFETCH(QString, outcome);
    serve(QStringLiteral("update/currversion.txt"), server.toUtf8());
    // An empty message list keeps news out of this test, so the dialogs counted below come from
    // the version check.
    serve(QStringLiteral("update/messages/filelist.txt"), "[count]\ncount=0\n");
    Settings.Version = installed;
    Tfrm_updater w;
    w.CheckVersion = true;
    runPass(w);
    const QString log = w.memoUpdater->toPlainText();
    QVERIFY(log.contains(up("STR_UPD_YOURVER").replace(QLatin1String("%s"), installed)));
    QVERIFY(log.contains(up("STR_UPD_ACTVER").replace(QLatin1String("%s"), server)));
    // Whole lists are compared, so an extra question or note fails the test too. For "none" both
    // lists must be empty.
    QCOMPARE(m_msgs->questions, outcome == QLatin1String("ask") ? QStringList{up("STR_UPD_INST")} : QStringList());
    QCOMPARE(m_msgs->infos, outcome == QLatin1String("notneed") ? QStringList{up("STR_UPD_NOTNEED")} : QStringList());
    // Declined: nothing downloaded, nothing handed over.
    QVERIFY(!QFile::exists(m_home->filePath(QStringLiteral("update/filelist.txt"))));
    QCOMPARE(m_terminated, 0);
}

// Settings.Messages holds how many messages were already taken. With 5 on the server and 3 taken,
// 5 - 3 = 2 are new, and these are the first two of the list, m5 and m4.
void TestUpdateWindow::messagesThreeOfFive()
{
    serve(QStringLiteral("update/currversion.txt"), "9.9");
    // The section name is the file's name on the server, without an ending; SaveAs is its name in
    // messages/.
    serve(QStringLiteral("update/messages/filelist.txt"),
          "[count]\ncount=5\n[m5]\nSaveAs=m5.mes\n[m4]\nSaveAs=m4.mes\n[m3]\nSaveAs=m3.mes\n[m2]\nSaveAs=m2.mes\n[m1]\nSaveAs=m1.mes\n");
    for (int k = 1; k <= 5; ++k)
        serve(QStringLiteral("update/messages/m%1").arg(k),
              QStringLiteral("czech.ini\r\nFalse\r\nZpráva %1\r\n1.%1.2024\r\n\r\nText %1\r\n").arg(k).toUtf8());
    Settings.Messages = 3;
    Tfrm_updater w;
    w.CheckMessages = true; // "Aktualizace zpráv": no version question even with 9.9 on the server
    runPass(w);
    const QDir messages(m_home->filePath(QStringLiteral("messages")));
    QVERIFY(messages.exists(QStringLiteral("m5.mes")));
    QVERIFY(messages.exists(QStringLiteral("m4.mes")));
    QVERIFY(!messages.exists(QStringLiteral("m3.mes")));
    QVERIFY(messages.exists(QStringLiteral("filelist.txt")));
    QCOMPARE(Settings.Messages, 5);
    // The new count must also be in the settings file, or the same messages would be fetched again
    // after a restart.
    QCOMPARE(IniFile(SettingsFilePath()).readInt(QStringLiteral("Application"), QStringLiteral("Messages"), 0), 5);
    QCOMPARE(m_msgs->infos, QStringList{up("STR_NEWMESSAGE")});
    // Two unread messages in the shop's language: the offer to open them.
    QCOMPARE(m_msgs->questions, QStringList{up("STR_OPENMESSAGES1").replace(QLatin1String("%d"), QStringLiteral("2"))});
    QVERIFY(w.memoUpdater->toPlainText().contains(up("STR_UPD_DWNL_FILE").replace(QLatin1String("%s"), QStringLiteral("update/m5"))));
}

// 5 on the server and 5 taken leave nothing to fetch, although m5 is served and missing locally:
// the count decides, not the files present.
void TestUpdateWindow::noNewMessages()
{
    serve(QStringLiteral("update/currversion.txt"), "1.0");
    serve(QStringLiteral("update/messages/filelist.txt"), "[count]\ncount=5\n[m5]\nSaveAs=m5.mes\n");
    serve(QStringLiteral("update/messages/m5"), "czech.ini\r\nFalse\r\nA\r\nB\r\n\r\n");
    Settings.Messages = 5;
    Tfrm_updater w;
    w.CheckMessages = true;
    runPass(w);
    QCOMPARE(m_msgs->infos, QStringList{up("STR_NOMESSAGE")});
    QVERIFY(!QFile::exists(m_home->filePath(QStringLiteral("messages/m5.mes"))));
    QVERIFY(m_msgs->questions.isEmpty());
}

// A release without a program file: the window puts the files in place by itself, and neither
// updater nor a restart is involved.
void TestUpdateWindow::plainFilesReplaced()
{
    serve(QStringLiteral("update/currversion.txt"), "1.1");
    serve(QStringLiteral("update/messages/filelist.txt"), "[count]\ncount=0\n");
    publish(QStringLiteral("1.1"), {{QStringLiteral("language"), QStringLiteral("lng/czech-new.ini"), "[Language]\nVersion=1.1\n"},
                                    {QStringLiteral("messages"), QStringLiteral("welcome.mes"), "czech.ini\r\nFalse\r\nA\r\nB\r\n\r\n"}});
    // With an old file in place, the test shows replacement and not just creation.
    QVERIFY(writeFile(m_home->filePath(QStringLiteral("lng/czech-new.ini")), "old"));
    // The yes to the question whether to install.
    m_msgs->answers = {true};
    Tfrm_updater w;
    w.CheckVersion = true;
    runPass(w);
    QCOMPARE(readFile(m_home->filePath(QStringLiteral("lng/czech-new.ini"))), QByteArray("[Language]\nVersion=1.1\n"));
    QCOMPARE(readFile(m_home->filePath(QStringLiteral("messages/welcome.mes"))), QByteArray("czech.ini\r\nFalse\r\nA\r\nB\r\n\r\n"));
    QVERIFY(w.memoUpdater->toPlainText().endsWith(up("STR_UPD_DONE")));
    QVERIFY(w.handedOver.isEmpty());
    QCOMPARE(m_terminated, 0);
    // Without a new executable the version is the manifest's at once.
    QCOMPARE(Settings.Version, QStringLiteral("1.1"));
    QVERIFY(m_msgs->infos.isEmpty());
    // KOLVEX_SCREENSHOTS=1 refreshes the picture in docs/screenshots.
    if (qEnvironmentVariableIsSet("KOLVEX_SCREENSHOTS")) {
        // The window is shown and its pending events are handled first, so that the picture shows
        // it fully painted.
        w.show();
        QCoreApplication::processEvents();
        QVERIFY(w.grab().save(QStringLiteral(KOLVEX_SOURCE_DIR "/docs/screenshots/update-window.png")));
    }
}

// The path of a new program: download, check, unpack to update/kolvex07, start updater with its
// arguments, then ask this copy to end. What follows is updater's work, so the running program's
// folder must be left as it was.
void TestUpdateWindow::packedExecutableHandedOver()
{
    serve(QStringLiteral("update/currversion.txt"), "1.10");
    serve(QStringLiteral("update/messages/filelist.txt"), "[count]\ncount=0\n");
    publish(QStringLiteral("1.10"), {{QStringLiteral("program"), QStringLiteral("kolvex07.zip"), zipOf(QStringLiteral("kolvex07"), "#!/bin/sh\necho new program\n")}});
    // The folder of the running executable, with the copy a previous swap left.
    QTemporaryDir exeFolder;
    QVERIFY(writeFile(exeFolder.filePath(QStringLiteral("kolvex07_exe.old")), "older"));
    Settings.Version = QStringLiteral("1.9");
    m_msgs->answers = {true};
    Tfrm_updater w;
    w.CheckVersion = true;
    // Without these two settings the pass would use its own updater and executable folder instead
    // of the temporary ones.
    w.updaterProgram = updaterStub(exeFolder.path());
    w.executableFolder = exeFolder.path();
    runPass(w);
    const QString exe = m_home->filePath(QStringLiteral("update/kolvex07"));
    // The archive's single entry must have been unpacked byte for byte, and the file made
    // executable, as updater is to start it.
    QCOMPARE(readFile(exe), QByteArray("#!/bin/sh\necho new program\n"));
    QVERIFY(QFileInfo(exe).isExecutable());
    QCOMPARE(w.handedOver, exe);
    // One argument each: the new program, this copy's socket, the program
    // folder and the version.
    const QStringList expected{exe, QStringLiteral("--socket"), InstanceSocketPath(), QStringLiteral("--folder"), ProgramFolder(),
                               QStringLiteral("--version"), QStringLiteral("1.10")};
    QCOMPARE(w.handedArguments, expected);
    // Confirms that XDG_RUNTIME_DIR took effect and that the socket handed over lies in the test's
    // own folder.
    QVERIFY(InstanceSocketPath().startsWith(m_runtime.path()));
    // The script runs as a separate process, so its output file may appear a little later. The
    // final line feed comes from the last echo.
    QTRY_COMPARE(readFile(exeFolder.filePath(QStringLiteral("args"))), (expected.join(u'\n') + u'\n').toUtf8());
    QCOMPARE(m_terminated, 1);
    // The version changes once updater has seen the new program start.
    QCOMPARE(Settings.Version, QStringLiteral("1.9"));
    // The previous old copy is updater's to replace, in one step.
    QCOMPARE(readFile(exeFolder.filePath(QStringLiteral("kolvex07_exe.old"))), QByteArray("older"));
}

// Goes through the three cases in turn: no file, a valid version and unusable content. Just the
// valid one changes the settings and returns true.
void TestUpdateWindow::installedVersionTakenAtStart()
{
    Settings.Version = QStringLiteral("1.9");
    QVERIFY(!ApplyInstalledVersion());
    // The line feed at the end is part of the test: it must not end up in the version.
    QVERIFY(writeFile(InstalledVersionFile(), "1.10\n"));
    QVERIFY(ApplyInstalledVersion());
    QCOMPARE(Settings.Version, QStringLiteral("1.10"));
    QCOMPARE(IniFile(SettingsFilePath()).readString(QStringLiteral("Application"), QStringLiteral("Version")), QStringLiteral("1.10"));
    // Taken once, the file has to go, or a later start would apply the same version again.
    QVERIFY(!QFile::exists(InstalledVersionFile()));
    QVERIFY(writeFile(InstalledVersionFile(), "<html>"));
    QVERIFY(!ApplyInstalledVersion());
    QCOMPARE(Settings.Version, QStringLiteral("1.10"));
}

// `how` names the fault that the test builds in, and `message` the one text the user must see.
// Failed checks on received content end in STR_UPD_REFUSED, broken transfers in STR_CONNECT_ERR; a
// missing signature file and a file longer than announced belong to the latter.
void TestUpdateWindow::misbehavingServer_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("message");
    QTest::newRow("only the old unsigned file list") << "oldlist" << "STR_UPD_UNSIGNED";
    QTest::newRow("manifest signed by a stranger") << "strangerkey" << "STR_UPD_REFUSED";
    QTest::newRow("manifest changed after signing") << "manifestchanged" << "STR_UPD_REFUSED";
    QTest::newRow("manifest without signature") << "nosignature" << "STR_CONNECT_ERR";
    QTest::newRow("file changed after signing") << "filechanged" << "STR_UPD_REFUSED";
    QTest::newRow("file cut short") << "truncated" << "STR_UPD_REFUSED";
    QTest::newRow("file longer than signed") << "oversized" << "STR_CONNECT_ERR";
    QTest::newRow("signed older version") << "downgrade" << "STR_UPD_NOTNEWER";
    QTest::newRow("signed same version") << "sameversion" << "STR_UPD_NOTNEWER";
    QTest::newRow("signed, aimed at settings.ini") << "settingsplace" << "STR_UPD_REFUSED";
    QTest::newRow("signed, path out of update/") << "traversal" << "STR_UPD_REFUSED";
    QTest::newRow("signed garbage") << "garbage" << "STR_UPD_REFUSED";
    QTest::newRow("archive without the program") << "wrongarchive" << "STR_UPD_REFUSED";
    QTest::newRow("manifest answers 500") << "manifest500" << "STR_CONNECT_ERR";
    QTest::newRow("file answers 500") << "file500" << "STR_CONNECT_ERR";
    QTest::newRow("file stops half-way") << "cut" << "STR_CONNECT_ERR";
    QTest::newRow("server hangs half-way") << "hang" << "STR_CONNECT_ERR";
}

// Publishes a correct release first and then damages one thing, so that a refusal can be traced to
// that one fault. Whatever the fault, the checks at the end are the same: one message and an
// untouched program folder.
void TestUpdateWindow::misbehavingServer()
{
    QFETCH(QString, how);
    QFETCH(QString, message);
    const QByteArray english = "[Language]\nName=English\n";
    const QByteArray archive = zipOf(QStringLiteral("kolvex07"), "#!/bin/sh\necho new\n");
    serve(QStringLiteral("update/currversion.txt"), "2.0");
    serve(QStringLiteral("update/messages/filelist.txt"), "[count]\ncount=0\n");
    // The installed version is 1.5. The manifest carries 1.4, 1.5 or 2.0, while currversion.txt
    // says 2.0 in all rows, so the question is asked and the manifest's own version has to stop
    // the first two.
    const QString version = how == QLatin1String("downgrade") ? QStringLiteral("1.4")
                            : how == QLatin1String("sameversion") ? QStringLiteral("1.5")
                                                                  : QStringLiteral("2.0");
    if (how == QLatin1String("oldlist")) {
        // What once replaced the shop's settings with a signed language file.
        serve(QStringLiteral("update/filelist.txt"), "[lang_en.ini]\nExe=False\nSaveAs=settings.ini\n");
        serveSigned(QStringLiteral("update/lang_en.ini"), english);
    } else {
        // The language file stands before the program. When the program's download or check fails,
        // the language file must not have been installed already.
        publish(version, {{QStringLiteral("language"), QStringLiteral("lng/english.ini"), english},
                          {QStringLiteral("program"), QStringLiteral("kolvex07.zip"),
                           how == QLatin1String("wrongarchive") ? zipOf(QStringLiteral("settings.ini"), "x") : archive}});
    }
    const QString manifest = QStringLiteral("update/manifest.txt");
    auto signText = [&](const QByteArray &text, bool stranger) { serveSigned(manifest, text, stranger); };
    // Empty in the "oldlist" row, where no manifest has been made; that row matches none of the
    // branches below.
    const QByteArray published = readFile(m_root.filePath(manifest));
    // Damage comes after publishing, so the signed manifest still describes the good files. The
    // rows "settingsplace", "traversal" and "garbage" are signed again with the publisher's key:
    // their signature holds, and the refusal has to come from the content.
    if (how == QLatin1String("strangerkey"))
        signText(published, true);
    else if (how == QLatin1String("manifestchanged"))
        serve(manifest, QByteArray(published).replace("version 2.0", "version 9.0"));
    else if (how == QLatin1String("nosignature"))
        QFile::remove(m_root.filePath(manifest + QStringLiteral(".sig")));
    else if (how == QLatin1String("filechanged"))
        serve(QStringLiteral("update/lng/english.ini"), QByteArray(english).replace("English", "Evilish"));
    else if (how == QLatin1String("truncated"))
        serve(QStringLiteral("update/kolvex07.zip"), archive.left(archive.size() / 2));
    else if (how == QLatin1String("oversized"))
        serve(QStringLiteral("update/lng/english.ini"), english + QByteArray(1 << 20, 'x'));
    else if (how == QLatin1String("settingsplace"))
        signText(QByteArray(published).replace("file language", "file settings").replace("lng/english.ini", "settings.ini"), false);
    else if (how == QLatin1String("traversal"))
        signText(QByteArray(published).replace("lng/english.ini", "../settings.ini"), false);
    else if (how == QLatin1String("garbage"))
        signText("<html><body>500 Internal Server Error</body></html>", false);
    else if (how == QLatin1String("manifest500"))
        serve(manifest + QStringLiteral(".status"), "500");
    else if (how == QLatin1String("file500"))
        serve(QStringLiteral("update/kolvex07.zip.status"), "500");
    else if (how == QLatin1String("cut"))
        serve(QStringLiteral("update/kolvex07.zip.cut"), "");
    else if (how == QLatin1String("hang"))
        serve(QStringLiteral("update/kolvex07.zip.hang"), "");

    // The exact bytes matter: they are compared after the pass, so even a rewrite with the same
    // values but another layout would fail.
    QVERIFY(writeFile(SettingsFilePath(), "[Application]\nVersion=1.5\n"));
    Settings.Version = QStringLiteral("1.5");
    QTemporaryDir exeFolder;
    // The user agrees to the update, so it is not a declined question that keeps the files away.
    m_msgs->answers = {true};
    Tfrm_updater w;
    w.CheckVersion = true;
    w.updaterProgram = updaterStub(exeFolder.path());
    w.executableFolder = exeFolder.path();
    // Keeps the "hang" row short: the server stays silent for 30 s, the window gives up after one.
    w.transferTimeoutMs = 1000;
    runPass(w);
    // One clear message; nothing installed, nothing handed over.
    QString expected = up(message.toLatin1().constData());
    // Changes just the texts that contain %s; the others stay as they are.
    expected.replace(QLatin1String("%s"), version);
    QCOMPARE(m_msgs->infos, QStringList{expected});
    QCOMPARE(readFile(SettingsFilePath()), QByteArray("[Application]\nVersion=1.5\n"));
    // The key that decides over later updates must still be the publisher's.
    QCOMPARE(readFile(m_home->filePath(QStringLiteral("update.pub"))), readFile(m_keys.filePath(QStringLiteral("update.pub"))));
    QVERIFY(!QFile::exists(m_home->filePath(QStringLiteral("lng/english.ini"))));
    QVERIFY(!QFile::exists(m_home->filePath(QStringLiteral("update/kolvex07"))));
    QVERIFY(w.handedOver.isEmpty());
    QCOMPARE(m_terminated, 0);
    QCOMPARE(Settings.Version, QStringLiteral("1.5"));
    QVERIFY(!w.memoUpdater->toPlainText().contains(up("STR_UPD_DONE")));
    // A pass that failed closes the window as rejected, so the caller can tell it from a finished
    // one.
    QCOMPARE(w.result(), int(QDialog::Rejected));
}

// Tries the tool's "check" on a good release, then on one with a changed file, then on one signed
// by the stranger. The steps build on each other and on the same folder, so their order matters.
void TestUpdateWindow::signToolChecksTheRelease()
{
    publish(QStringLiteral("1.2"), {{QStringLiteral("language"), QStringLiteral("lng/english.ini"), "[Language]\n"},
                                    {QStringLiteral("updater"), QStringLiteral("updater"), "#!/bin/sh\n"}});
    // Returns the exit code and passes the printed text out through `output`. As used here, 0
    // means the release is in order and 1 that something does not match.
    auto check = [&](QByteArray *output) {
        QProcess p;
        p.start(buildDir() + QStringLiteral("/kolvex-sign"),
                {QStringLiteral("check"), m_keys.filePath(QStringLiteral("update.pub")), m_root.filePath(QStringLiteral("update"))});
        p.waitForFinished(10000);
        *output = p.readAllStandardOutput();
        return p.exitCode();
    };
    QByteArray out;
    QCOMPARE(check(&out), 0);
    QVERIFY(out.contains("good signature, version 1.2"));
    // The manifest and its signature stay as they were; just the file differs, and the tool must
    // name it.
    serve(QStringLiteral("update/updater"), "#!/bin/bash\n");
    QCOMPARE(check(&out), 1);
    QVERIFY2(out.contains("updater (updater): DIFFERS from the manifest"), out.constData());
    // The same manifest text with another key's signature, so nothing but the signer has changed.
    serveSigned(QStringLiteral("update/manifest.txt"), readFile(m_root.filePath(QStringLiteral("update/manifest.txt"))), true);
    QCOMPARE(check(&out), 1);
    QVERIFY(out.contains("BAD signature"));
    // A place the program does not know is not written at all.
    QProcess p;
    p.start(buildDir() + QStringLiteral("/kolvex-sign"), {QStringLiteral("manifest"), m_keys.filePath(QStringLiteral("secret")),
                                                          m_root.filePath(QStringLiteral("update")), QStringLiteral("1.3"),
                                                          QStringLiteral("settings=lng/english.ini")});
    p.waitForFinished(10000);
    // Exit code 2 sets a refused command line apart from the 1 of a failed check.
    QCOMPARE(p.exitCode(), 2);
}

// The pass must ask the other copies before it installs anything. One that answers "busy" ends it
// with a note, and the shop can update later.
void TestUpdateWindow::busyCopyPutsTheUpdateOff()
{
    serve(QStringLiteral("update/currversion.txt"), "2.0");
    serve(QStringLiteral("update/messages/filelist.txt"), "[count]\ncount=0\n");
    publish(QStringLiteral("2.0"), {{QStringLiteral("language"), QStringLiteral("lng/english.ini"), "[Language]\n"},
                                    {QStringLiteral("program"), QStringLiteral("kolvex07.zip"), zipOf(QStringLiteral("kolvex07"), "new")}});
    QTemporaryDir exeFolder;
    // The file has to exist: executables are compared by canonical path, and Qt gives an empty one
    // for a missing file.
    QVERIFY(writeFile(exeFolder.filePath(QStringLiteral("kolvex07")), "the running program"));
    // Another copy of that executable, from another program folder, with an
    // editor open: a process of its own answering on its socket.
    const QString socket = m_runtime.filePath(QStringLiteral("TZelmanto-0123456789abcdef"));
    QProcess copy;
    // To "state" the script answers "busy", a space and the executable's path. AskRunningCopies
    // splits this at the first space and finds the same executable as in w.executableFolder.
    copy.start(QStringLiteral("python3"), {QStringLiteral("-c"), QStringLiteral(R"(
import os, socket, sys
s = socket.socket(socket.AF_UNIX); s.bind(sys.argv[1]); s.listen(5); print('up', flush=True)
while True:
    c, _ = s.accept(); r = c.recv(100).strip()
    c.sendall(b'busy ' + sys.argv[2].encode() + b'\n' if r == b'state' else b'busy\n'); c.close()
)"), socket, exeFolder.filePath(QStringLiteral("kolvex07"))});
    // The script prints "up" after listen(), so from here on the socket exists and accepts
    // connections.
    QVERIFY(copy.waitForReadyRead(10000));
    Settings.Version = QStringLiteral("1.0");
    m_msgs->answers = {true};
    Tfrm_updater w;
    w.CheckVersion = true;
    w.updaterProgram = updaterStub(exeFolder.path());
    w.executableFolder = exeFolder.path();
    runPass(w);
    // Stopped before the checks, because a failing check leaves the function at once.
    copy.kill();
    copy.waitForFinished(5000);
    // A killed process leaves its socket file behind, and m_runtime is shared with the tests that
    // follow.
    QFile::remove(socket);
    QCOMPARE(m_msgs->infos, QStringList{up("STR_UPD_BUSY")});
    QVERIFY(w.handedOver.isEmpty());
    QCOMPARE(m_terminated, 0);
    // Put off before anything was put in place.
    QVERIFY(!QFile::exists(m_home->filePath(QStringLiteral("lng/english.ini"))));
    QCOMPARE(Settings.Version, QStringLiteral("1.0"));
}

// Checking and unpacking must not block the window. A timer on the window's thread serves as the
// probe: it can fire during the pass just when that thread returns to its event loop.
void TestUpdateWindow::largeArchiveCheckedOffTheWindowThread()
{
    // 40 MB that do not pack smaller.
    QByteArray big(40 * 1024 * 1024, '\0');
    // A simple shift-and-xor generator gives the same bytes on each run. The start value must not
    // be 0, as 0 would stay 0 and the data would pack to almost nothing.
    quint32 x = 2463534242u;
    // Four bytes per step; the size, 41943040, divides by 4, so the last copy ends exactly at the
    // end of the buffer.
    for (qsizetype i = 0; i < big.size(); i += 4) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        memcpy(big.data() + i, &x, 4);
    }
    serve(QStringLiteral("update/currversion.txt"), "2.0");
    serve(QStringLiteral("update/messages/filelist.txt"), "[count]\ncount=0\n");
    publish(QStringLiteral("2.0"), {{QStringLiteral("program"), QStringLiteral("kolvex07.zip"), zipOf(QStringLiteral("kolvex07"), big)}});
    QTemporaryDir exeFolder;
    Settings.Version = QStringLiteral("1.0");
    m_msgs->answers = {true};
    Tfrm_updater w;
    w.CheckVersion = true;
    w.updaterProgram = updaterStub(exeFolder.path());
    w.executableFolder = exeFolder.path();
    // The window's own timers run while the archive is checked and unpacked,
    // and the progress bar moves.
    QList<int> seen;
    QTimer watch;
    watch.setInterval(5);
    connect(&watch, &QTimer::timeout, this, [&] {
        // The status text is compared up to its first placeholder, since what follows changes as
        // the work goes on. Values are thus noted during the checking phase and not during the
        // download.
        if (w.sbUpdater->currentMessage().startsWith(up("STR_UPD_VERIFY").section(QLatin1Char('%'), 0, 0)))
            seen << w.pbUpdater->value();
    });
    watch.start();
    runPass(w);
    watch.stop();
    // The size shows that unpacking ran to its end; it also differs from the 0 that a missing file
    // would give.
    QCOMPARE(readFile(m_home->filePath(QStringLiteral("update/kolvex07"))).size(), big.size());
    QCOMPARE(m_terminated, 1);
    // Counted by the window itself while the work runs on the other thread; 0 would mean that it
    // had simply waited.
    QVERIFY(w.offThreadTicks > 0);
    QVERIFY(!seen.isEmpty());
    QCOMPARE(w.pbUpdater->value(), 100);
}

// A name such as "../outside.mes" would put the file outside messages/. The pass ends with the
// connection error text, and nothing appears in the program folder.
void TestUpdateWindow::saveAsWithPathRefused()
{
    // News messages keep their list: a SaveAs with a path is refused.
    serve(QStringLiteral("update/currversion.txt"), "1.0");
    serve(QStringLiteral("update/messages/filelist.txt"), "[count]\ncount=1\n[m1]\nSaveAs=../outside.mes\n");
    serve(QStringLiteral("update/messages/m1"), "czech.ini\r\nFalse\r\nA\r\nB\r\n\r\n");
    Tfrm_updater w;
    w.CheckMessages = true;
    runPass(w);
    QCOMPARE(m_msgs->infos, QStringList{up("STR_CONNECT_ERR")});
    QVERIFY(!QFile::exists(m_home->filePath(QStringLiteral("outside.mes"))));
    // In turn: a path, the parent folder, a drive letter, a backslash and an empty name. Windows
    // forms are refused here too, although they would be plain names on Linux.
    for (const char *name : {"a/b", "..", "c:x", "x\\y", ""})
        QVERIFY2(!IsBareFileName(QString::fromLatin1(name)), name);
    QVERIFY(IsBareFileName(QStringLiteral("m5.mes")));
}

void TestUpdateWindow::unreachableServer_data()
{
    QTest::addColumn<QString>("server");
    // The port was free a moment ago and nobody listens on it, so the connection is refused at
    // once.
    QTest::newRow("nothing listens") << QStringLiteral("http://127.0.0.1:%1/").arg(freePort());
    QTest::newRow("no server set") << QString();
    // A well-formed URL that is not HTTP. It must be turned down and not read from the local disk.
    QTest::newRow("not a web address") << QStringLiteral("file:///etc/");
}

// Both checks are switched on, yet the first failure has to end the pass. Going on to the messages
// would show the same error a second time.
void TestUpdateWindow::unreachableServer()
{
    QFETCH(QString, server);
    Settings.UpdateSW.Server = server;
    Tfrm_updater w;
    w.CheckVersion = true;
    w.CheckMessages = true;
    runPass(w);
    // Once, and nothing asked afterwards.
    QCOMPARE(m_msgs->infos, QStringList{up("STR_CONNECT_ERR")});
    QVERIFY(m_msgs->questions.isEmpty());
    QCOMPARE(w.result(), int(QDialog::Rejected));
}

// Unlike a refused connection, this one succeeds and then stays silent, so just the time limit can
// end the pass. The request that arrives is kept and checked as well.
void TestUpdateWindow::stalledServerTimesOut()
{
    // Accepts the connection, reads the request and never answers.
    QTcpServer stalled;
    QVERIFY(stalled.listen(QHostAddress::LocalHost, 0));
    QByteArray request;
    QList<QTcpSocket *> held;
    // Runs on the same thread as the pass, whenever that waits in its event loop. The sockets are
    // kept open in `held`, since closing one would end the request early.
    connect(&stalled, &QTcpServer::newConnection, this, [&] {
        while (QTcpSocket *s = stalled.nextPendingConnection()) {
            held << s;
            connect(s, &QTcpSocket::readyRead, this, [&request, s] { request += s->readAll(); });
        }
    });
    // Given without a slash at the end; the request line checked below shows that one is put
    // between "base" and "update".
    Settings.UpdateSW.Server = QStringLiteral("http://127.0.0.1:%1/base").arg(stalled.serverPort());
    Tfrm_updater w;
    w.CheckVersion = true;
    w.CheckMessages = true;
    w.transferTimeoutMs = 1000; // 30 s in the program
    w.tmrUpdaterTimer();
    QVERIFY(w.Finished);
    QCOMPARE(m_msgs->infos, QStringList{up("STR_CONNECT_ERR")});
    QVERIFY(m_msgs->questions.isEmpty());
    // What the request looked like.
    QVERIFY2(request.startsWith("GET /base/update/currversion.txt HTTP/1.1\r\n"), request.constData());
    QVERIFY(request.contains("User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"));
    QVERIFY(request.contains("Accept: text/html, */*\r\n"));
    // The sockets are children of `stalled`. Deleting them here takes them off its list, so they
    // are not deleted twice.
    qDeleteAll(held);
}

// The one test that leaves the start to the window's own timer instead of calling its handler.
void TestUpdateWindow::passRunsByItselfAndCloses()
{
    serve(QStringLiteral("update/currversion.txt"), "1.0");
    serve(QStringLiteral("update/messages/filelist.txt"), "[count]\ncount=0\n");
    Tfrm_updater w;
    w.CheckVersion = true;
    bool closedItself = false;
    // The handler stands where the modal loop would run. qWaitFor() processes events, which lets
    // the window's timer fire and the pass run; once the window is hidden, its own result is
    // passed on.
    m_msgs->onModal = [&](QDialog *d) {
        // The pass starts 500 ms after the window is made and closes it.
        closedItself = QTest::qWaitFor([d] { return !d->isVisible(); }, 10000);
        return d->result();
    };
    // A pass that finds nothing newer still counts as successful and closes the window as
    // accepted.
    QCOMPARE(ShowModal(&w), int(QDialog::Accepted));
    QVERIFY(closedItself);
    QCOMPARE(m_msgs->infos, QStringList{up("STR_UPD_NOTNEED")});
}

// The window under test is a widget, so the main() made here has to create a QApplication.
QTEST_MAIN(TestUpdateWindow)
#include "tst_updatewindow.moc"
