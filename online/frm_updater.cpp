/*
 * Runs one update pass inside a small dialog and then closes it. A single-shot timer starts the
 * pass: it compares the installed version with the server's, fetches new messages, and after a yes
 * from the user downloads and installs a signed release. Network calls and checks wait in local
 * event loops, so the window stays alive and closing it sets m_cancelled, which ends the pass at
 * the next test. Failures deep in the steps throw PassAborted, caught in one place by the timer
 * slot. Downloaded files are first staged in the update folder and put in place only after the
 * whole manifest has been gone through; a new executable is handed to a separate updater program,
 * since the running one has to end first.
 */
#include "online/frm_updater.h"

#include "base/appexception.h"
#include "base/dialogs.h"
#include "base/applog.h"
#include "base/instancename.h"
#include "base/programfolder.h"
#include "base/smallfile.h"
#include "base/settings.h"
#include "lists/openers.h"
#include "online/frm_zpravy.h"
#include "online/messagefiles.h"
#include "online/runningcopies.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QSaveFile>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <thread>

namespace {

const QString kSection = QStringLiteral("frmUpdater");

// Czech texts for a language file without the section.
const char *defaultText(const char *key)
{
    static const std::pair<const char *, const char *> texts[] = {
        {"Caption", "Aktualizace"},
        {"STR_UPD_YOURVER", "Vaše verze programu: %s"},
        {"STR_UPD_ACTVER", "Aktuální verze programu: %s"},
        {"STR_CONNECTING", "Připojuji se k serveru aktualizací..."},
        {"STR_CONNECT_ERR", "K serveru aktualizací se nepodařilo připojit nebo se nepodařilo stáhnout soubor."},
        {"STR_UPD_DWNL_FLIST", "Stahuji seznam souborů..."},
        {"STR_UPD_DWNL_FILE", "Stahuji %s"},
        {"STR_UPD_DONE", "Hotovo."},
        {"STR_UPD_RECOMMEND", "Je k dispozici novější verze programu, doporučujeme ji nainstalovat."},
        {"STR_UPD_INST", "Je k dispozici novější verze programu. Chcete ji nyní stáhnout a nainstalovat?"},
        {"STR_UPD_AVAIL", "Nová verze"},
        {"STR_UPD_NOTNEED", "Máte nejnovější verzi programu."},
        {"STR_NEWMESSAGE", "Byly staženy nové zprávy."},
        {"STR_NOMESSAGE", "Žádné nové zprávy."},
        {"STR_OPENMESSAGES1", "Máte %d nepřečtených zpráv. Chcete je zobrazit?"},
        {"STR_OPENMESSAGES2", "Zprávy"},
        {"STR_UPD_NOUPDATER", "Program updater se nepodařilo spustit, aktualizace nebyla dokončena."},
        {"STR_UPD_VERIFY", "Kontroluji %s"},
        {"STR_UPD_UNSIGNED", "Server nabízí aktualizaci jen ve starém tvaru, bez podepsaného seznamu souborů. Taková aktualizace se neinstaluje, nic nebylo změněno."},
        {"STR_UPD_REFUSED", "Stažená aktualizace neprošla kontrolou pravosti. Nic nebylo nainstalováno."},
        {"STR_UPD_NOTNEWER", "Server nabízí verzi %s, která není novější než vaše. Nic nebylo nainstalováno."},
        {"STR_UPD_BUSY", "V běžícím programu je otevřené okno (editor nebo dotaz). Uložte a zavřete ho a spusťte aktualizaci znovu; aktualizace byla odložena."},
    };
    // A linear search is enough for so short a table. The result points to a string literal, so
    // callers need not free or copy it.
    for (const auto &[k, v] : texts)
        if (qstrcmp(k, key) == 0)
            return v;
    // An unknown key gives an empty text, not a null pointer, so the caller can convert it without
    // a test.
    return "";
}

// A file's path on the server below the base address: no way up, no query.
bool isServerPath(const QString &path)
{
    // A leading slash would make QUrl::resolved() drop the base's own path, and the ".." test is
    // on plain text, so a name such as "a..b" is turned down as well. "update/manifest.txt"
    // passes.
    return !path.isEmpty() && !path.contains(QLatin1String("..")) && !path.startsWith(QLatin1Char('/'))
           && !path.contains(QLatin1Char('\\')) && !path.contains(QLatin1Char('?')) && !path.contains(QLatin1Char('#'));
}

// Writes through QSaveFile: the bytes go to a temporary file that takes the target's name only on
// commit(). A reader sees either the old content or the whole new one.
bool writeWhole(const QString &path, const QByteArray &bytes)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // The result of write() needs no test here, because QSaveFile remembers a write error and
    // commit() then returns false and leaves the target as it was.
    f.write(bytes);
    return f.commit();
}

} // namespace

Tfrm_updater::Tfrm_updater(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_updater"));
    resize(440, 260);
    memoUpdater = new QPlainTextEdit(this);
    memoUpdater->setObjectName(QStringLiteral("memoUpdater"));
    memoUpdater->setReadOnly(true);
    pbUpdater = new QProgressBar(this);
    pbUpdater->setObjectName(QStringLiteral("pbUpdater"));
    pbUpdater->setRange(0, 100);
    pbUpdater->setValue(0);
    pbUpdater->setTextVisible(false);
    pbUpdater->setMaximumHeight(12);
    sbUpdater = new QStatusBar(this);
    sbUpdater->setObjectName(QStringLiteral("sbUpdater"));
    sbUpdater->setSizeGripEnabled(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 0);
    layout->addWidget(memoUpdater, 1);
    layout->addWidget(pbUpdater);
    layout->addWidget(sbUpdater);

    // Both paths come from the folder of the running program, so an updater file placed there by
    // placePath() is the same one that handOver() starts.
    const QString own = QCoreApplication::applicationDirPath();
    updaterProgram = own + QStringLiteral("/updater");
    executableFolder = own;

    // Redirects are followed except from https down to http.
    m_net.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    JazykText(CurrentLanguageFileName());

    // The pass starts half a second after construction, from the event loop, so the dialog can be
    // shown before the first request. Single shot matters: the slot runs nested event loops, in
    // which a repeating timer would start a second pass.
    tmrUpdater = new QTimer(this);
    tmrUpdater->setObjectName(QStringLiteral("tmrUpdater"));
    tmrUpdater->setSingleShot(true);
    tmrUpdater->setInterval(500);
    connect(tmrUpdater, &QTimer::timeout, this, &Tfrm_updater::tmrUpdaterTimer);
    tmrUpdater->start();
}

// A request still running is aborted here, before the members it uses are destroyed.
Tfrm_updater::~Tfrm_updater()
{
    if (m_reply)
        m_reply->abort();
}

QString Tfrm_updater::PublicKeyPath()
{
    return ProgramPath(QStringLiteral("update.pub"));
}

void Tfrm_updater::JazykText(const QString &languageFile)
{
    m_lang = LanguageFile(LanguageFilePath(languageFile));
    setWindowTitle(t("Caption"));
}

void Tfrm_updater::Jazyk()
{
    JazykText(CurrentLanguageFileName());
}

// Looks the text up in the loaded language file and falls back to the built-in Czech one. The
// fallback literals are read as UTF-8, so the source has to stay in that encoding.
QString Tfrm_updater::t(const char *key) const
{
    return m_lang.value(kSection, QLatin1String(key), QString::fromUtf8(defaultText(key)));
}

// Puts the argument in by plain replacement, not by printf formatting, so a wrong placeholder in a
// language file cannot misread memory. "%s" is tried first and "%d" only without it: "Stahuji %s"
// with "a.txt" gives "Stahuji a.txt".
QString Tfrm_updater::fmt(const char *key, const QString &arg) const
{
    QString text = t(key);
    if (text.contains(QLatin1String("%s")))
        return text.replace(QLatin1String("%s"), arg);
    return text.replace(QLatin1String("%d"), arg);
}

void Tfrm_updater::Report(const QString &text)
{
    memoUpdater->appendPlainText(text);
    sbUpdater->showMessage(text);
    // repaint() draws at once; update() would wait for the event loop, which may not run again
    // until the next step has ended.
    memoUpdater->repaint();
    sbUpdater->repaint();
}

void Tfrm_updater::reject()
{
    // Closing the window stops a download that is under way.
    m_cancelled = true;
    // abort() makes the reply emit finished, which ends the local loop in fetch(). The flag is set
    // first, so fetch() already sees it when it resumes and returns false.
    if (m_reply)
        m_reply->abort();
    QDialog::reject();
}

// Called at the start of the timer slot, so the proxy settings in force at that moment apply to
// the whole pass.
void Tfrm_updater::applyProxy()
{
    const TUpdateSW &u = Settings.UpdateSW;
    if (u.ProxyUse && !u.ProxyName.isEmpty())
        m_net.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, u.ProxyName, quint16(u.ProxyPort)));
    else
        m_net.setProxy(QNetworkProxy::NoProxy);
}

// Builds the full address below the configured server, or an empty QUrl if the setting has no host
// or is neither http nor https. fetch() takes the empty one as a failure.
QUrl Tfrm_updater::address(const QString &relative) const
{
    QUrl base(Settings.UpdateSW.Server.trimmed(), QUrl::StrictMode);
    const QString scheme = base.scheme().toLower();
    if (!base.isValid() || base.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QUrl();
    // Without a final slash, resolving would replace the last part of the base path: "/app" with
    // "update/x" would give "/update/x" instead of "/app/update/x".
    if (!base.path().endsWith(QLatin1Char('/')))
        base.setPath(base.path() + QLatin1Char('/'));
    // setPath() takes the text as a path only, so a colon in it is not read as a scheme.
    QUrl rel;
    rel.setPath(relative);
    return base.resolved(rel);
}

// Downloads one file into out and waits for it in a local event loop. Returns true only for a 2xx
// answer of at most limit bytes with the window still open; after a network error, a bad status or
// an excess of size, out is emptied.
bool Tfrm_updater::fetch(const QString &relative, QByteArray &out, qint64 limit)
{
    out.clear();
    const QUrl url = address(relative);
    if (!url.isValid() || !isServerPath(relative) || m_cancelled)
        return false;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Mozilla/3.0 (compatible; Indy Library)"));
    request.setRawHeader("Accept", "text/html, */*");
    request.setTransferTimeout(transferTimeoutMs);
    QNetworkReply *reply = m_net.get(request);
    m_reply = reply;
    bool tooLarge = false;
    pbUpdater->setValue(0);
    // The handlers hold references to this call's locals. That works because the call stays in the
    // loop below until the reply has finished.
    connect(reply, &QNetworkReply::downloadProgress, this, [&, reply](qint64 received, qint64 total) {
        // Tested on the announced size as well as on the received one, so an oversized file is
        // stopped early if the server states its length.
        if (received > limit || total > limit) {
            tooLarge = true;
            reply->abort();
            return;
        }
        // total is -1 when the server gives no length, and the bar then stays at 0. With 512 of
        // 2048 bytes it shows 25; the product is 64-bit, so large files do not overflow it.
        pbUpdater->setValue(total > 0 ? int(received * 100 / total) : 0);
    });
    // The bytes are taken as they come: the reply's buffer never holds the
    // whole file in pieces to be joined at the end.
    const qint64 expected = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    if (expected > 0 && expected <= limit)
        out.reserve(qsizetype(expected));
    connect(reply, &QNetworkReply::readyRead, this, [&, reply] {
        if (!tooLarge)
            out.append(reply->readAll());
    });
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // If the reply has already finished, its signal will not come again and the loop would wait
    // forever.
    if (!reply->isFinished())
        loop.exec();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool ok = reply->error() == QNetworkReply::NoError && !tooLarge && status >= 200 && status < 300;
    // Picks up bytes that arrived after the last readyRead was handled.
    if (ok)
        out.append(reply->readAll());
    // The last test of the size, on the bytes really held; squeeze() also gives back the memory.
    if (!ok || out.size() > limit) {
        out.clear();
        out.squeeze();
    }
    // Deleted from the event loop rather than directly, as the reply may still have events
    // pending. m_reply is cleared so that reject() and the destructor do not abort a finished
    // reply.
    reply->deleteLater();
    m_reply = nullptr;
    pbUpdater->setValue(ok ? 100 : 0);
    return ok && out.size() <= limit && !m_cancelled;
}

// Tells the user of a failed connection once per window, however many requests fail, and says
// nothing if the user closed the window.
void Tfrm_updater::connectionError()
{
    if (m_connectErrorShown || m_cancelled)
        return;
    m_connectErrorShown = true;
    Report(t("STR_CONNECT_ERR"));
    ShowInfo(t("STR_CONNECT_ERR"));
}

// Does not return: it reports the failure and then throws PassAborted up to tmrUpdaterTimer().
// Callers rely on this and have no return after it.
void Tfrm_updater::failDownload()
{
    connectionError();
    throw PassAborted();
}

QByteArray Tfrm_updater::fetchOrAbort(const QString &relative, qint64 limit)
{
    QByteArray data;
    if (!fetch(relative, data, limit))
        failDownload();
    return data;
}

// Fetches into memory and writes only a complete download, so a broken transfer leaves the local
// file alone. Failure to write ends the pass like a failed fetch.
void Tfrm_updater::DownloadFile(const QString &relative, const QString &localPath, qint64 limit)
{
    const QByteArray data = fetchOrAbort(relative, limit);
    if (!writeWhole(localPath, data))
        failDownload();
}

// Runs the whole pass, messages before the program itself. After a full pass it sets Finished and
// calls itself, and that second call goes straight to the branch that closes with Accepted. An
// aborted pass closes with Rejected.
void Tfrm_updater::tmrUpdaterTimer()
{
    tmrUpdater->stop();
    applyProxy();
    if (Finished || m_cancelled) {
        done(QDialog::Accepted);
        return;
    }
    // PassAborted must be caught here: this is a slot called by Qt's event loop, and exceptions
    // may not pass through that.
    try {
        bool newer = false, listFetched = false;
        int serverCount = 0;
        if (!CheckVersions(newer, serverCount, listFetched))
            throw PassAborted();
        // Without a freshly fetched list the message step is skipped, since serverCount is then
        // just 0.
        if (CheckMessages && listFetched)
            messagesStep(serverCount);
        if (CheckVersion) {
            if (newer) {
                Report(t("STR_UPD_RECOMMEND"));
                if (AskYesNo(t("STR_UPD_INST"), t("STR_UPD_AVAIL")))
                    Updater();
            } else {
                Report(t("STR_UPD_NOTNEED"));
                ShowInfo(t("STR_UPD_NOTNEED"));
            }
        }
    } catch (const PassAborted &) {
        Finished = true;
        done(QDialog::Rejected);
        return;
    }
    Finished = true;
    tmrUpdaterTimer();
}

// Returns false only if one of the two version texts cannot be split into numbers. A failed
// download is reported but is no reason by itself to return false; listFetched tells the caller
// whether serverCount can be used.
bool Tfrm_updater::CheckVersions(bool &newer, int &serverCount, bool &listFetched)
{
    newer = false;
    serverCount = 0;
    listFetched = false;
    Report(fmt("STR_UPD_YOURVER", Settings.Version));
    VersionNumbers installed;
    if (!SplitVersion(Settings.Version, installed))
        return false;
    Report(t("STR_CONNECTING"));
    // Stands in if the server's version cannot be fetched, and is also what gets reported then.
    m_serverVersion = QStringLiteral("0");
    QByteArray version;
    if (fetch(QStringLiteral("update/currversion.txt"), version, 4096)) {
        m_serverVersion = QString::fromUtf8(version.left(255)).trimmed();
        QDir().mkpath(MessagesFolder());
        const QString listPath = QDir(MessagesFolder()).filePath(QStringLiteral("filelist.txt"));
        QByteArray list;
        // The list is saved as well as fetched, because LanguageFile reads it from disk here and
        // messagesStep() opens it again.
        if (fetch(QStringLiteral("update/messages/filelist.txt"), list, kSmallFileLimit) && writeWhole(listPath, list)) {
            listFetched = true;
            // The list has the form of a language file, with the number of messages under the key
            // "count" in the section "count". Text that is not a number gives 0.
            serverCount = LanguageFile(listPath).value(QStringLiteral("count"), QStringLiteral("count")).toInt();
        } else {
            connectionError();
        }
    } else {
        connectionError();
    }
    Report(fmt("STR_UPD_ACTVER", m_serverVersion));
    VersionNumbers server;
    if (!SplitVersion(m_serverVersion, server))
        return false;
    newer = IsNewerVersion(installed, server);
    return true;
}

// Fetches the messages between the stored count and the server's. With 5 stored and 5 on the
// server it only says there is nothing new.
void Tfrm_updater::messagesStep(int serverCount)
{
    const int stored = Settings.Messages;
    if (stored >= serverCount) {
        ShowInfo(t("STR_NOMESSAGE"));
        return;
    }
    const LanguageFile list(QDir(MessagesFolder()).filePath(QStringLiteral("filelist.txt")));
    const QStringList sections = list.sections();
    // One section is no more than the count itself, so there are no messages to fetch.
    if (sections.size() <= 1)
        return;
    for (const QString &section : MessagesToFetch(sections, stored, serverCount)) {
        Report(fmt("STR_UPD_DWNL_FILE", QStringLiteral("update/") + section));
        const QString saveAs = list.value(section, QStringLiteral("SaveAs"));
        // The name comes from the server's list and is joined to the messages folder, so it must
        // be a plain file name; a path in it could lead elsewhere.
        if (!IsBareFileName(saveAs))
            failDownload();
        // A news message is small: no more than the messages window reads.
        DownloadFile(QStringLiteral("update/messages/") + section, QDir(MessagesFolder()).filePath(saveAs), kSmallFileLimit);
    }
    ShowInfo(t("STR_NEWMESSAGE"));
    // Raised only after the whole loop. A failed download throws before this line, so the old
    // count stays and the next pass asks for the same messages again.
    Settings.Messages = serverCount;
    SaveProgramSettings();
    const int unread = UnreadMessages();
    if (unread > 0 && AskYesNo(fmt("STR_OPENMESSAGES1", QString::number(unread)), t("STR_OPENMESSAGES2"))) {
        // Uses the registered opener if there is one, otherwise shows the messages window as a
        // modal child of this dialog.
        if (Open().showMessages) {
            Open().showMessages();
        } else {
            Tfrm_zpravy messages(this);
            ShowModal(&messages);
        }
    }
}

// Ends the pass with a message to the user; the technical reason goes to the memo and the log
// only. Like failDownload() it does not return.
void Tfrm_updater::refuse(const QString &text, const QString &why)
{
    Report(text);
    if (!why.isEmpty()) {
        Report(why);
        AppendLog(QStringLiteral("Update refused: ") + why);
    }
    // Keeps connectionError() silent from here on, so a refusal is not followed by a second
    // message.
    m_connectErrorShown = true;
    ShowInfo(text);
    throw PassAborted();
}

// Runs work on its own thread while a local event loop keeps the window alive, and returns its
// result. The work must not touch widgets and must not throw, since an exception leaving a
// std::thread ends the program. Closing the window does not stop it, so callers test m_cancelled
// afterwards.
bool Tfrm_updater::offThread(const std::function<bool(std::atomic<int> &)> &work)
{
    std::atomic<int> progress{0};
    std::atomic<bool> finished{false};
    // A plain bool is enough: the worker writes it before it ends, and it is read only after
    // join().
    bool result = false;
    pbUpdater->setValue(0);
    std::thread worker([&] {
        result = work(progress);
        finished = true;
    });
    // The window's events go on meanwhile: it repaints, moves, and the bar
    // follows the work.
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(40);
    // The window's thread polls the atomics every 40 ms, so the worker needs no signals. The end
    // of the work is noticed at the next tick.
    connect(&tick, &QTimer::timeout, &loop, [&] {
        pbUpdater->setValue(progress.load());
        ++offThreadTicks;
        if (finished)
            loop.quit();
    });
    tick.start();
    // Skips the loop if the work is already done. If it ends just after this test, the next tick
    // still quits the loop.
    if (!finished)
        loop.exec();
    worker.join();
    pbUpdater->setValue(progress.load());
    return result;
}

// Gives the final place of a staged file. The updater gets a fixed name whatever the manifest
// calls it; a Program entry gives an empty path, as it is unpacked and handed over instead of
// being copied.
QString Tfrm_updater::placePath(const release::File &file) const
{
    const QString name = QString::fromStdString(release::LocalName(file));
    switch (file.destination) {
    case release::Destination::Updater:
        return QDir(executableFolder).filePath(QStringLiteral("updater"));
    case release::Destination::Language:
        return ProgramPath(QStringLiteral("lng/") + name);
    case release::Destination::Messages:
        return QDir(MessagesFolder()).filePath(name);
    case release::Destination::Program:
        break;
    }
    return QString();
}

// Asks the running copies whether they can be closed and collects their sockets for handOver().
// One busy copy is enough for false, and the user is then told to close its window first.
bool Tfrm_updater::copiesMayClose(QStringList &sockets)
{
    const QString own = InstanceSocketPath();
    // This copy's own socket is put in first, so the updater gets at least one even if no other
    // copy answers.
    sockets = QStringList{own};
    int busy = 0;
    for (const RunningCopy &c : AskRunningCopies(QDir(executableFolder).filePath(QStringLiteral("kolvex07")), own)) {
        sockets << c.socket;
        if (c.busy)
            ++busy;
    }
    // This copy's own window is the update's: it ends itself after the hand-over.
    if (busy == 0)
        return true;
    Report(t("STR_UPD_BUSY"));
    ShowInfo(t("STR_UPD_BUSY"));
    return false;
}

// Downloads, checks and installs a release. The order is the rule to keep: signature, then
// parsing, then version, then the files one by one, then the question to running copies, and only
// then the first change to installed files.
void Tfrm_updater::Updater()
{
    const QString folder = ProgramPath(QStringLiteral("update"));
    QDir().mkpath(folder);
    const QDir update(folder);
    Report(t("STR_UPD_DWNL_FLIST"));
    // The signed manifest first: nothing else is fetched before it checks out.
    QByteArray manifestText;
    if (!fetch(QStringLiteral("update/manifest.txt"), manifestText, qint64(release::kMaxManifestBytes))) {
        // The old list is fetched only to choose the message: if it is there, the server is
        // reachable but offers an unsigned update. refuse() throws, so failDownload() is reached
        // only if this fetch fails too.
        QByteArray old;
        if (!m_cancelled && fetch(QStringLiteral("update/filelist.txt"), old, kSmallFileLimit))
            refuse(t("STR_UPD_UNSIGNED"), QStringLiteral("the server offers only an unsigned file list"));
        failDownload();
    }
    const QByteArray signature = fetchOrAbort(QStringLiteral("update/manifest.txt.sig"), 4096);
    QByteArray publicKey;
    ReadSmallFile(PublicKeyPath(), &publicKey, nullptr, 4096);
    // The signature is checked over the raw bytes as received, before Parse() looks at them.
    if (!VerifySignature(manifestText, signature, publicKey))
        refuse(t("STR_UPD_REFUSED"), QStringLiteral("the manifest's signature does not check out with update.pub"));
    release::Manifest manifest;
    std::string why;
    if (!release::Parse(manifestText.toStdString(), manifest, &why))
        refuse(t("STR_UPD_REFUSED"), QStringLiteral("the manifest: ") + QString::fromStdString(why));
    const QString version = QString::fromStdString(manifest.version);
    VersionNumbers installed, offered;
    // Compares the version in the signed manifest, not the one from currversion.txt, which has no
    // signature. An old manifest with a valid signature is therefore still refused, as is a
    // version that cannot be split.
    if (!SplitVersion(Settings.Version, installed) || !SplitVersion(version, offered) || !IsNewerVersion(installed, offered))
        refuse(fmt("STR_UPD_NOTNEWER", version), QStringLiteral("the signed version %1 is not newer than %2").arg(version, Settings.Version));

    // Each file is fetched up to its size and checked against its hash off
    // the window's thread; what checks out waits in update/ until all have.
    struct Staged {
        release::File file;
        QString path;
    };
    QList<Staged> staged;
    QString newExecutable;
    for (const release::File &file : manifest.files) {
        const QString relative = QStringLiteral("update/") + QString::fromStdString(file.path);
        Report(fmt("STR_UPD_DWNL_FILE", relative));
        // The size in the manifest is the limit, so a longer file is cut off during the download.
        const QByteArray data = fetchOrAbort(relative, qint64(file.size));
        Report(fmt("STR_UPD_VERIFY", relative));
        // The destination is part of the staged name, so two files with the same local name but
        // different destinations do not overwrite each other.
        const QString stagedPath = update.filePath(QLatin1String(release::DestinationName(file.destination)) + QLatin1Char('-')
                                                   + QString::fromStdString(release::LocalName(file)));
        const bool program = file.destination == release::Destination::Program;
        const QString executable = update.filePath(QStringLiteral("kolvex07"));
        QString reason;
        // The lambda uses this loop's locals by reference, and offThread() returns only after the
        // worker has been joined. Only reason is written there, and it is read afterwards.
        const bool ok = offThread([&](std::atomic<int> &progress) {
            if (!MatchesManifest(data, file, &reason, &progress))
                return false;
            if (!writeWhole(stagedPath, data)) {
                reason = QStringLiteral("cannot write ") + stagedPath;
                return false;
            }
            if (!program)
                return true;
            // Removes what an earlier pass may have left, so that the test after unpacking cannot
            // be met by an old file.
            QFile::remove(executable);
            if (!UnpackArchive(stagedPath, folder, &reason, QStringLiteral("kolvex07")))
                return false;
            if (!QFileInfo(executable).isFile()) {
                reason = QStringLiteral("the archive holds no kolvex07");
                return false;
            }
            return true;
        });
        // Tested before ok, so closing the window ends the pass without a refusal message, even if
        // the check failed.
        if (m_cancelled)
            throw PassAborted();
        if (!ok) {
            QFile::remove(stagedPath);
            if (program)
                QFile::remove(executable);
            refuse(t("STR_UPD_REFUSED"), reason);
        }
        // The program comes as an archive. Once it is unpacked the archive is no longer needed,
        // and the executable waits in the update folder for handOver() instead of joining the
        // staged list.
        if (program) {
            QFile exe(executable);
            // The execute bits are added to the existing ones, because the unpacked file may lack
            // them and the updater has to start it.
            exe.setPermissions(exe.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup
                               | QFileDevice::ExeOther);
            newExecutable = executable;
            QFile::remove(stagedPath);
        } else {
            staged.append({file, stagedPath});
        }
    }

    // A new executable closes every copy of it: each is asked first.
    QStringList sockets;
    // Asked before the first file is placed, so a busy copy postpones the update with the
    // installed files unchanged. Without a new executable no copy has to close, and the question
    // is skipped.
    if (!newExecutable.isEmpty() && !copiesMayClose(sockets))
        throw PassAborted();
    for (const Staged &s : staged) {
        const QString target = placePath(s.file);
        // The target's folder may not exist yet, and QSaveFile does not create folders.
        QDir().mkpath(QFileInfo(target).absolutePath());
        QByteArray bytes;
        QFile in(s.path);
        if (!in.open(QIODevice::ReadOnly))
            failDownload();
        bytes = in.readAll();
        in.close();
        if (!writeWhole(target, bytes))
            failDownload();
        // A newly created file has no execute bits, and handOver() may start this updater right
        // after the loop.
        if (s.file.destination == release::Destination::Updater)
            QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::ExeOwner | QFileDevice::ExeUser
                                              | QFileDevice::ExeGroup | QFileDevice::ExeOther);
        QFile::remove(s.path);
    }
    if (!newExecutable.isEmpty()) {
        handOver(newExecutable, version, sockets);
    } else {
        // With no program to swap, the update is complete here and the version is stored at once.
        // Otherwise it travels to the updater as an argument.
        Settings.Version = version;
        SaveProgramSettings();
    }
    Report(t("STR_UPD_DONE"));
}

// Starts the updater with the new executable's path first and then the options. For sockets a and
// b the line is: path, --socket a, --socket b, --folder, --version, the last two with their
// values.
void Tfrm_updater::handOver(const QString &newExecutable, const QString &version, const QStringList &sockets)
{
    // updater asks every copy on its socket to quit, swaps, starts the new
    // program and, once it answers, leaves the version for its settings.
    QStringList arguments{newExecutable};
    for (const QString &s : sockets)
        arguments << QStringLiteral("--socket") << s;
    arguments << QStringLiteral("--folder") << ProgramFolder() << QStringLiteral("--version") << version;
    // The arguments go one by one; no shell is involved.
    if (!QProcess::startDetached(updaterProgram, arguments, executableFolder)) {
        Report(t("STR_UPD_NOUPDATER"));
        ShowInfo(t("STR_UPD_NOUPDATER"));
        return;
    }
    // Set only once the updater has started, so both fields stay as they were after a failed
    // start.
    handedOver = newExecutable;
    handedArguments = arguments;
    TerminateApplication(0);
}
