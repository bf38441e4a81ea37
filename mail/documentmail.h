// Sending a printed document (the invoice, the contract, a contract text) by
// e-mail: the document is written as a PDF into a private folder of the user's
// cache and the desktop's mail program opens through `xdg-email` (xdg-utils)
// with the customer's address, a subject and a text from the shop's templates
// and the PDF attached. The program sends nothing itself: the user checks the
// mail and sends it from the mail program.
//
// The subject and the text are templates kept with the shop's details (KOLVEX),
// one pair for invoices and one for contracts; an empty column means the
// language file's text. Placeholders: {cislo} the document's number,
// {zakaznik} the customer's name, {castka} the amount with its currency,
// {splatnost} the invoice's due date (a contract: the return date), {firma}
// the shop's name.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QToolBar;
class QWidget;
class SqlExecutor;
class TDataModule_main;

// What the placeholders stand for.
struct MailFields {
    QString number, customer, amount, due, shop;
};

// Fills the placeholders of a template; unknown ones stay as they are.
QString FillMailTemplate(const QString &text, const MailFields &fields);

// The two kinds of templates.
enum class MailKind { Invoice, Contract };

// The KOLVEX columns of a kind's subject and text.
QString MailSubjectColumn(MailKind kind);
QString MailBodyColumn(MailKind kind);
// The language file's subject and text of a kind (section "DocumentMail").
QString DefaultMailSubject(MailKind kind);
QString DefaultMailBody(MailKind kind);
// The lengths the columns hold.
inline constexpr int MailSubjectMax = 128;
inline constexpr int MailBodyMax = 1024;

// The templates in use: the shop's row, or the language file's for an empty column.
struct MailTemplate {
    QString subject, body;
};
MailTemplate ReadMailTemplate(SqlExecutor &sql, MailKind kind);

// The mail as it goes to the mail program.
struct MailMessage {
    QString address; // empty: the mail program opens without a recipient
    QString subject;
    QString body;
};
MailMessage MakeMail(const MailTemplate &tpl, const MailFields &fields, const QString &address);

// An address that can go to the mail program as one recipient: a plain
// "name@domain" (letters with diacritics allowed), nothing that could be taken
// for an option, a second recipient or a mailto: link. Empty otherwise.
QString MailAddressOrEmpty(const QString &address);

// The arguments of `xdg-email` for a message with the PDF attached.
QStringList XdgEmailArguments(const QString &pdfFile, const MailMessage &message);

// A file name made of a document's name ("Faktura 2026001.pdf"): characters
// that a file name cannot hold are replaced.
QString MailPdfName(const QString &documentName);
// The attached file's name of a document with its number, from the language file.
enum class MailDocument { Invoice, Contract, ContractText };
QString MailPdfName(MailDocument document, const QString &number);

// The private folder the PDFs are written to: `kolvex07/mail` in the user's
// cache folder, readable by the user only (0700). Empty when it cannot be made.
QString MailFolder();
// A new folder of its own in MailFolder() for one PDF; the folders older than
// `keepDays` are removed first (the mail program reads the file after
// xdg-email has returned, so the newest ones stay). Empty when it cannot be made.
QString NewMailPdfFolder(int keepDays = 2);

// How the mail program was opened.
struct MailProgramResult {
    bool ok = false;
    int exitCode = -1;   // xdg-email's exit code (-1: it could not be started)
    QString problem;     // why not, for the user
};
// Runs `xdg-email` (found on PATH) with the arguments, without a shell. A mail
// program that xdg-email starts in the foreground keeps it running: after
// `waitMs` it counts as opened.
MailProgramResult RunXdgEmail(const QStringList &arguments, int waitMs = 8000);

// The whole step of a preview's "Odeslat e-mailem": writes the PDF with
// `writePdf` under `fileName` (made by MailPdfName) into a new mail folder and
// opens the mail program. When the mail program cannot be opened the user is
// told why and offered to save the PDF into a file of their choice (through
// the message seam). True when the mail program opened.
bool SendDocumentByMail(QWidget *parent, const QString &fileName, const MailMessage &message,
                        const std::function<bool(const QString &file)> &writePdf);

// Which table a sent document is recorded in.
enum class SentRecord { Rent, Invoice };
// Stores `at` as the row's ODESLANO and commits (through RunWrite, so the other
// copies' lists show it). False when the write did not commit.
bool RecordDocumentSent(TDataModule_main &main, SentRecord table, int id, const QDateTime &at);

// The address of a rental's stored customer (RENT.ID_ZAK to CUSTOMERS.EMAIL);
// empty for a customer typed into the rental.
QString RentalCustomerEmail(SqlExecutor &sql, int rentId);
// The placeholders of a rental's contract: its evidence number, the customer
// (the stored one, else the one typed in; the firm before the person), the
// rental's price with the currency, the return date and the shop's name.
MailFields RentalMailFields(SqlExecutor &sql, int rentId);
// The address of an invoice's recipient: the stored customer of its rental.
QString InvoiceRecipientEmail(SqlExecutor &sql, int invoiceId);

// The text of the action in the previews.
QString SendByMailText();
// The preview's "Odeslat e-mailem" shown with its text beside its icon (a
// desktop without the icon still shows the words), and the preview window made
// wide enough (within the screen) that the toolbar shows it instead of hiding
// it in the toolbar's overflow menu.
void ShowMailAction(QWidget *window, QToolBar *bar, QAction *action);
