// Tfrm_updater: one pass over the update server — the version check, the new
// news messages and, when the operator agrees, the new program files with the
// hand-over to `updater`. A small modal window with a log and a status bar,
// created for each use.
#pragma once

#include "base/language.h"
#include "online/updatelogic.h"

#include <QDialog>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QStringList>

#include <atomic>
#include <functional>

class QNetworkReply;
class QPlainTextEdit;
class QProgressBar;
class QStatusBar;
class QTimer;

class Tfrm_updater : public QDialog, public Localizable {
    Q_OBJECT
public:
    explicit Tfrm_updater(QWidget *parent = nullptr);
    ~Tfrm_updater() override;

    // What the pass does: report on the version and offer the update; fetch
    // new news messages. Finished: the pass has run (the next one closes).
    bool CheckVersion = false;
    bool CheckMessages = false;
    bool Finished = false;

    QPlainTextEdit *memoUpdater;
    QStatusBar *sbUpdater;
    QProgressBar *pbUpdater;
    QTimer *tmrUpdater;

    // A download that moves no byte for this long fails (a stalled server is
    // a connection error).
    int transferTimeoutMs = 30000;
    // The program started with the new executable's path, and the folder of
    // the running executable (where "kolvex07_exe.old" is removed). Both
    // default to the running program's own folder.
    QString updaterProgram;
    QString executableFolder;
    // The path handed to `updater` by the last hand-over (empty: none), and
    // the whole argument list.
    QString handedOver;
    QStringList handedArguments;
    // How often the window's events ran while work went on off its thread.
    int offThreadTicks = 0;

    // Appends a line to the log and shows it in the status bar.
    void Report(const QString &text);
    // The texts of section frmUpdater of the language file `languageFile`.
    void JazykText(const QString &languageFile);
    void Jazyk() override;
    // The pass, run once 500 ms after the window is created.
    void tmrUpdaterTimer();
    // The server's version text as last fetched ("0" before).
    QString serverVersion() const { return m_serverVersion; }
    // The publisher's public key file: "update.pub" in the program folder.
    static QString PublicKeyPath();

protected:
    void reject() override;

private:
    struct PassAborted {};
    QString t(const char *key) const;
    QString fmt(const char *key, const QString &arg) const;
    void applyProxy();
    QUrl address(const QString &relative) const;
    // Fetches a file of the server into memory; false on any failure.
    // More than `limit` bytes fail.
    bool fetch(const QString &relative, QByteArray &out, qint64 limit = MaxDownloadBytes);
    // fetch, or report the connection error and abort the pass.
    QByteArray fetchOrAbort(const QString &relative, qint64 limit = MaxDownloadBytes);
    void DownloadFile(const QString &relative, const QString &localPath, qint64 limit = MaxDownloadBytes);
    // Shows `text`, logs `why` and aborts the pass: nothing is installed.
    [[noreturn]] void refuse(const QString &text, const QString &why);
    // Runs `work` on a thread of its own while the window's events go on and
    // the progress bar follows `progress` (0-100).
    bool offThread(const std::function<bool(std::atomic<int> &)> &work);
    // Where a file of the manifest goes (not for the program).
    QString placePath(const release::File &file) const;
    // Asks every running copy of the executable; false (with the message)
    // when one has a window open. `sockets`: this copy's and theirs.
    bool copiesMayClose(QStringList &sockets);
    [[noreturn]] void failDownload();
    void connectionError();
    bool CheckVersions(bool &newer, int &serverCount, bool &listFetched);
    void messagesStep(int serverCount);
    void Updater();
    void handOver(const QString &newExecutable, const QString &version, const QStringList &sockets);

    LanguageFile m_lang;
    QNetworkAccessManager m_net;
    QPointer<QNetworkReply> m_reply;
    bool m_connectErrorShown = false;
    bool m_cancelled = false;
    QString m_serverVersion = QStringLiteral("0");
};
