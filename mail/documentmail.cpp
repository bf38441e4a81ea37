/*
 * Turns a printed document into a PDF attachment and opens the desktop's mail program with it
 * through xdg-email. Templates from the KOLVEX row or the language file are filled with the
 * document's fields, and MakeMail joins them with a checked address. SendDocumentByMail then takes
 * a new private folder, has the caller's function write the PDF there and runs xdg-email. If that
 * fails, the user may save a copy of the PDF. The sent time is recorded by a separate call,
 * RecordDocumentSent, which the sending does not make itself.
 */
#include "mail/documentmail.h"

#include "base/applog.h"
#include "base/dialogs.h"
#include "base/language.h"
#include "base/localformat.h"
#include "base/settings.h"
#include "customers/customerlogic.h"
#include "data/datamodule_main.h"
#include "data/query.h"
#include "data/writeunit.h"

#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QScreen>
#include <QStyle>

namespace {

const QString kSection = QStringLiteral("DocumentMail");

// A text of the section; the language file writes a line break as "\n".
QString tr(const char *key, const char *def)
{
    return Tr(kSection, QLatin1String(key), QString::fromUtf8(def)).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
}

} // namespace

// Copies the text character by character; only at a "{" are the names tried. With number 77, "č.
// {cislo} {x}" becomes "č. 77 {x}", since no name matches the second brace and it is copied as it
// stands.
QString FillMailTemplate(const QString &text, const MailFields &fields)
{
    const QList<QPair<QString, QString>> values{{QStringLiteral("{cislo}"), fields.number},
                                                {QStringLiteral("{zakaznik}"), fields.customer},
                                                {QStringLiteral("{castka}"), fields.amount},
                                                {QStringLiteral("{splatnost}"), fields.due},
                                                {QStringLiteral("{firma}"), fields.shop}};
    // One pass from left to right: a value that itself holds "{cislo}" is not filled again.
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size();) {
        bool replaced = false;
        if (text[i] == u'{') {
            for (const auto &[name, value] : values)
                if (QStringView(text).mid(i).startsWith(name)) {
                    out += value;
                    i += int(name.size());
                    replaced = true;
                    break;
                }
        }
        if (!replaced)
            out += text[i++];
    }
    return out;
}

// A kind other than Invoice falls to the contract's column here and to the contract's value in the
// three functions below, so a new kind needs its own branch in each.
QString MailSubjectColumn(MailKind kind)
{
    return kind == MailKind::Invoice ? QStringLiteral("MAIL_FAKT_PREDMET") : QStringLiteral("MAIL_SML_PREDMET");
}

QString MailBodyColumn(MailKind kind)
{
    return kind == MailKind::Invoice ? QStringLiteral("MAIL_FAKT_TEXT") : QStringLiteral("MAIL_SML_TEXT");
}

QString DefaultMailSubject(MailKind kind)
{
    return kind == MailKind::Invoice ? tr("InvoiceSubject", "Faktura {cislo}")
                                     : tr("ContractSubject", "Smlouva o zapůjčení č. {cislo}");
}

QString DefaultMailBody(MailKind kind)
{
    return kind == MailKind::Invoice
                       ? tr("InvoiceBody", "Dobrý den,\\n\\nv příloze Vám zasíláme fakturu č. {cislo} na částku {castka} "
                                           "se splatností {splatnost}.\\n\\nS pozdravem\\n{firma}")
                       : tr("ContractBody", "Dobrý den,\\n\\nv příloze Vám zasíláme smlouvu o zapůjčení č. {cislo}.\\n\\n"
                                            "S pozdravem\\n{firma}");
}

MailTemplate ReadMailTemplate(SqlExecutor &sql, MailKind kind)
{
    // Starts from the language file's texts, so a missing row or an empty column needs no further
    // step. Subject and body are replaced independently.
    MailTemplate t{DefaultMailSubject(kind), DefaultMailBody(kind)};
    // The column names come from the fixed list above.
    const db::RowSet row = sql.select(QStringLiteral("SELECT %1, %2 FROM KOLVEX WHERE ID=1")
                                          .arg(MailSubjectColumn(kind), MailBodyColumn(kind)));
    if (row.rowCount() > 0) {
        if (!row.toString(0, 0).trimmed().isEmpty())
            t.subject = row.toString(0, 0);
        if (!row.toString(0, 1).trimmed().isEmpty())
            t.body = row.toString(0, 1);
    }
    return t;
}

MailMessage MakeMail(const MailTemplate &tpl, const MailFields &fields, const QString &address)
{
    MailMessage m;
    m.address = MailAddressOrEmpty(address);
    // A subject is one line.
    m.subject = FillMailTemplate(tpl.subject, fields).simplified();
    m.body = FillMailTemplate(tpl.body, fields);
    return m;
}

QString MailAddressOrEmpty(const QString &address)
{
    // Trimming comes first, or a space before "-" would hide it from the check below.
    const QString a = address.trimmed();
    // MailtoUrl accepts one plain address; xdg-email would take a leading "-" for an option.
    if (a.startsWith(u'-') || MailtoUrl(a).isEmpty())
        return QString();
    return a;
}

QStringList XdgEmailArguments(const QString &pdfFile, const MailMessage &message)
{
    QStringList args{QStringLiteral("--utf8")};
    if (!message.subject.isEmpty())
        args << QStringLiteral("--subject") << message.subject;
    if (!message.body.isEmpty())
        args << QStringLiteral("--body") << message.body;
    args << QStringLiteral("--attach") << pdfFile;
    // The recipient has no option name in front, so the check in MakeMail that it does not start
    // with "-" matters here.
    if (!message.address.isEmpty())
        args << message.address;
    return args;
}

QString MailPdfName(const QString &documentName)
{
    // Line breaks and tabs turn into single spaces here; what the loop replaces becomes "_", so
    // "2026/042" gives "2026_042.pdf".
    QString name = documentName.simplified();
    static const QString bad = QStringLiteral("/\\:*?\"<>|");
    for (QChar &c : name)
        if (bad.contains(c) || c.unicode() < 32)
            c = u'_';
    // Leading dots would make a hidden file. A name of dots alone ends empty and becomes
    // "doklad.pdf".
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    if (name.isEmpty())
        name = QStringLiteral("doklad");
    return name + QStringLiteral(".pdf");
}

QString MailPdfName(MailDocument document, const QString &number)
{
    QString name = document == MailDocument::Invoice    ? tr("InvoiceFile", "Faktura {cislo}")
                   : document == MailDocument::Contract ? tr("ContractFile", "Smlouva {cislo}")
                                                        : tr("ContractTextFile", "Text smlouvy {cislo}");
    // The number goes in before the cleaning, so a slash in it is replaced as well.
    return MailPdfName(name.replace(QStringLiteral("{cislo}"), number));
}

QString MailFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        return QString();
    const QString path = cache + QStringLiteral("/kolvex07/mail");
    // mkpath() also succeeds for a folder that exists, so the permissions are set again on each
    // call.
    if (!QDir().mkpath(path))
        return QString();
    // The invoices and contracts of the shop's customers: for the user alone.
    if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return QString();
    return path;
}

QString NewMailPdfFolder(int keepDays)
{
    const QString base = MailFolder();
    if (base.isEmpty())
        return QString();
    // A folder's time changes when a file is put into it, so the age counts roughly from the
    // writing of the PDF. With keepDays 2, a folder last changed 72 hours ago goes.
    const QDateTime limit = QDateTime::currentDateTime().addDays(-keepDays);
    const QFileInfoList old = QDir(base).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &f : old)
        if (f.lastModified() < limit)
            QDir(f.absoluteFilePath()).removeRecursively();
    QTemporaryDir dir(base + QStringLiteral("/XXXXXX"));
    if (!dir.isValid())
        return QString();
    // Otherwise the folder would be deleted on return, before the PDF is written.
    dir.setAutoRemove(false);
    return dir.path();
}

MailProgramResult RunXdgEmail(const QStringList &arguments, int waitMs)
{
    MailProgramResult r;
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (program.isEmpty()) {
        r.problem = tr("STR_NO_XDG", "Program xdg-email (balík xdg-utils) není nainstalován.");
        return r;
    }
    // Lives until it ends: a mail program started in the foreground keeps it running.
    auto *process = new QProcess;
    process->setProgram(program);
    process->setArguments(arguments);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    QEventLoop loop;
    bool finished = false, failedToStart = false;
    // The lambdas refer to locals of this call. With the loop as context these connections end
    // with it, so a process that finishes after the return does not touch them.
    QObject::connect(process, &QProcess::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QObject::connect(process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) {
            failedToStart = true;
            loop.quit();
        }
    });
    // Tied to the process itself, so it still works after this function has returned.
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    process->start();
    // Windows keep repainting, but clicks and keys are held back, so the user cannot start a
    // second sending during the wait.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (failedToStart) {
        r.problem = tr("STR_NO_XDG", "Program xdg-email (balík xdg-utils) není nainstalován.");
        // A process that failed to start does not emit finished(), so the connection above would
        // not delete it.
        process->deleteLater();
        return r;
    }
    if (!finished) {
        // Still running after the wait: the mail program is open in its foreground.
        r.ok = true;
        r.exitCode = 0;
        return r;
    }
    // A crash has no usable exit code and is reported as -1.
    r.exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    r.ok = r.exitCode == 0;
    if (!r.ok) {
        // xdg-email's exit codes: 3 no mail program found, 4 it failed; the others are our faults.
        const QString why = r.exitCode == 3 ? tr("STR_NO_PROGRAM", "Není nastaven žádný poštovní program.")
                                            : tr("STR_FAILED", "Poštovní program se nepodařilo otevřít.");
        r.problem = why + QStringLiteral(" (xdg-email: %1)").arg(r.exitCode);
    }
    return r;
}

namespace {

// Asks for a file and copies the written PDF there.
void offerToSave(QWidget *parent, const QString &pdf, const QString &problem)
{
    const QString question = tr("STR_SAVE_OFFER", "%s\n\nUložit dokument jako PDF do souboru a poslat ho jinak?");
    if (!AskYesNo(QString(question).replace(QStringLiteral("%s"), problem), SendByMailText()))
        return;
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("SaveMailPdfDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({QStringLiteral("PDF (*.pdf)")});
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.selectFile(QFileInfo(pdf).fileName());
    if (ShowModal(&dialog) != QDialog::Accepted)
        return;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty())
        return;
    const QString target = files.first();
    // Choosing the PDF itself must stop here: the next step removes the target, and nothing would
    // be left to copy.
    if (QFileInfo(target).absoluteFilePath() == QFileInfo(pdf).absoluteFilePath())
        return;
    QFile::remove(target); // the dialog asked before overwriting
    if (!QFile::copy(pdf, target))
        ShowError(target);
}

} // namespace

bool SendDocumentByMail(QWidget *parent, const QString &fileName, const MailMessage &message,
                        const std::function<bool(const QString &file)> &writePdf)
{
    const QString folder = NewMailPdfFolder();
    if (folder.isEmpty()) {
        ShowError(tr("STR_NO_FOLDER", "Nelze vytvořit složku pro přílohu e-mailu."), SendByMailText());
        return false;
    }
    const QString pdf = folder + u'/' + fileName;
    if (!writePdf(pdf)) {
        ShowError(pdf, SendByMailText());
        return false;
    }
    const MailProgramResult r = RunXdgEmail(XdgEmailArguments(pdf, message));
    if (r.ok)
        return true;
    AppendLog(QStringLiteral("E-mail not opened: %1").arg(r.problem));
    offerToSave(parent, pdf, r.problem);
    // False even if the user saved a copy, since no mail program was opened.
    return false;
}

bool RecordDocumentSent(TDataModule_main &main, SentRecord table, int id, const QDateTime &at)
{
    const QString sql = table == SentRecord::Rent ? QStringLiteral("UPDATE RENT SET ODESLANO=? WHERE ID=?")
                                                  : QStringLiteral("UPDATE INVOICE SET ODESLANO=? WHERE ID=?");
    SqlExecutor exec(main);
    return RunWrite(main, [&] { exec.exec(sql, {at, id}); });
}

QString RentalCustomerEmail(SqlExecutor &sql, int rentId)
{
    // ID_ZAK is 0 for a customer typed into the rental; such a rental gives no row and the result
    // is empty.
    return sql
        .scalar(QStringLiteral("SELECT C.EMAIL FROM RENT R JOIN CUSTOMERS C ON C.ID=R.ID_ZAK WHERE R.ID=? AND R.ID_ZAK>0"),
                {rentId})
        .toString()
        .trimmed();
}

MailFields RentalMailFields(SqlExecutor &sql, int rentId)
{
    MailFields f;
    // The LEFT JOIN keeps the rental's row when it has no stored customer; the columns from
    // CUSTOMERS are null then.
    const db::RowSet r = sql.select(
        QStringLiteral("SELECT R.EVID_CISLO, R.CENA_CELK, R.PUJC_DO, R.ZAK_FIRMA, R.ZAK_JMENO, C.FIRMA, C.JMENO, "
                       "R.ID_ZAK FROM RENT R LEFT JOIN CUSTOMERS C ON C.ID=R.ID_ZAK AND R.ID_ZAK>0 WHERE R.ID=?"),
        {rentId});
    if (r.rowCount() > 0) {
        f.number = r.toString(0, 0);
        f.amount = FormatMoney(r.toDouble(0, 1)) + QLatin1Char(' ') + Settings.Currency;
        if (!r.isNull(0, 2))
            f.due = FormatDate(r.toDateTime(0, 2).date());
        // The stored customer counts if ID_ZAK is positive and at least one of C.FIRMA and C.JMENO
        // is not null; otherwise the names typed into the rental are used. Firm and person come
        // from the same source and are not mixed.
        const bool stored = r.toInt(0, 7) > 0 && !(r.isNull(0, 5) && r.isNull(0, 6));
        const QString firm = r.toString(0, stored ? 5 : 3).trimmed(), person = r.toString(0, stored ? 6 : 4).trimmed();
        f.customer = firm.isEmpty() ? person : person.isEmpty() ? firm : firm + QStringLiteral(", ") + person;
    }
    // Read even when the rental was not found; NAZEV is preferred and JMENO fills in when it is
    // blank.
    f.shop = sql.scalar(QStringLiteral("SELECT NAZEV FROM KOLVEX WHERE ID=1")).toString().trimmed();
    if (f.shop.isEmpty())
        f.shop = sql.scalar(QStringLiteral("SELECT JMENO FROM KOLVEX WHERE ID=1")).toString().trimmed();
    return f;
}

QString InvoiceRecipientEmail(SqlExecutor &sql, int invoiceId)
{
    // Goes from the invoice over its rental to the customer, so an invoice without a rental gives
    // an empty result.
    return sql
        .scalar(QStringLiteral("SELECT C.EMAIL FROM INVOICE I JOIN RENT R ON R.ID=I.ID_VYP "
                               "JOIN CUSTOMERS C ON C.ID=R.ID_ZAK WHERE I.ID=? AND R.ID_ZAK>0"),
                {invoiceId})
        .toString()
        .trimmed();
}

QString SendByMailText()
{
    return tr("SendAction", "Odeslat e-mailem");
}

void ShowMailAction(QWidget *window, QToolBar *bar, QAction *action)
{
    // Done before measuring, since the text beside the icon widens the bar's size hint. The button
    // is null if the action is not on the bar.
    if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action)))
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->ensurePolished();
    int width = bar->sizeHint().width() + 2 * window->style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    // A window not yet given a size explicitly has no useful size(), so its hint stands in.
    QSize size = window->testAttribute(Qt::WA_Resized) ? window->size() : window->sizeHint();
    if (const QScreen *screen = window->screen()) {
        width = std::min(width, screen->availableGeometry().width());
        size.setHeight(std::min(size.height(), screen->availableGeometry().height()));
    }
    // Widens but does not narrow: a bar hint of 900 with margins of 9 asks for 918, so a window
    // 640 wide grows to 918, or to 800 on a screen 800 wide. A window already wide enough keeps
    // its size.
    if (size.width() < width)
        window->resize(width, size.height());
}
