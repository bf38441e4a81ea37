// "Odeslat e-mailem" in the print previews of the invoice, the contract and the
// contract text, clicked in the real preview windows. `xdg-email` is a stub
// first on PATH that writes its arguments (each ended by a NUL, so a text with
// line breaks stays one argument) into a file and ends with the exit code the
// test asks for; the attached PDF is read back with pdftotext. Also: the mail
// program missing or failing (the message and the offer to save the PDF), the
// sent time stored and shown in the invoice book and the rentals list, the
// templates in the company details window, and the columns added to an older
// database on connect.
//
// With KOLVEX_SCREENSHOT_DIR set, pictures of the preview with the new button
// and of the company details window's e-mail tab are written there.
#include "base/clock.h"
#include "base/language.h"
#include "base/localformat.h"
#include "base/settings.h"
#include "contracts/frm_my.h"
#include "contracts/frm_tisksmlouvy.h"
#include "contracts/report_smlouva.h"
#include "contracts/report_smlouvatext.h"
#include "contracts/tests/contractrows.h"
#include "customers/customerlogic.h"
#include "invoicing/frm_knihafakt.h"
#include "invoicing/report_faktura.h"
#include "invoicing/tests/invoicerows.h"
#include "data/fbclient.h"
#include "lists/listgrid.h"
#include "mail/documentmail.h"
#include "tests/testdb.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

#include <chrono>
#include <filesystem>

namespace {

const QDateTime kNow(QDate(2026, 3, 10), QTime(14, 25));

QString pdfText(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput()).replace(QChar(0x00A0), u' ');
}

QString screenshotDir()
{
    return qEnvironmentVariable("KOLVEX_SCREENSHOT_DIR");
}

// Clicks a preview's toolbar action as the user does.
bool clickAction(QDialog *preview, const QString &name)
{
    auto *action = preview->findChild<QAction *>(name);
    auto *bar = preview->findChild<QToolBar *>();
    if (!action || !bar)
        return false;
    QWidget *button = bar->widgetForAction(action);
    if (!button || !button->isVisible())
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

} // namespace

class TestDocumentMail : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void invoiceMail_data();
    void invoiceMail();
    void mailProgramNotOpened_data();
    void mailProgramNotOpened();
    void contractMail_data();
    void contractMail();
    void foregroundMailProgramCountsAsOpened();
    void oldAttachmentsRemoved();
    void templatesInCompanyWindow();
    void olderDatabaseGetsTheColumns();

private:
    // The arguments the stub was called with; empty when it was not called.
    QStringList recordedArguments() const;
    bool stubCalled() const { return QFile::exists(m_record); }
    // Shows the invoice's preview and clicks "Odeslat e-mailem"; `modal`
    // answers the windows the sending opens (the file dialog).
    bool sendInvoice(const std::function<int(QDialog *)> &modal = {});
    QString sentColumn(const QString &table, int id);

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TestModules> m_m;
    std::unique_ptr<ScriptedMessages> m_msgs;
    QTemporaryDir m_bin, m_cache, m_out;
    QString m_record;
    QByteArray m_path;
};

void TestDocumentMail::init()
{
    Settings = TSettings();
    Settings.Db.Connected = true;
    Settings.UserSettings.RequireLogin = false;
    Settings.PlatceDPH = true;
    Settings.DPH = 21;
    Clock::setFixed(kNow);
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    SetCurrentLanguage(QStringLiteral("czech.ini"));
    LoadLangStr(CurrentLanguage());
    m_m = std::make_unique<TestModules>(m_db->dbPath());
    QVERIFY(m_m->connected);

    SqlExecutor &sql = m_m->faktura->IBSQL1;
    rows::setShop(sql, {{QStringLiteral("NAZEV"), QStringLiteral("Půjčovna Kolo s.r.o.")},
                        {QStringLiteral("JMENO"), QStringLiteral("Tomáš Veselý")}});
    rows::insert(sql, QStringLiteral("CUSTOMERS"),
                 {{QStringLiteral("ID"), 3}, {QStringLiteral("ID_TYP"), 1}, {QStringLiteral("JMENO"), QStringLiteral("Jiří Dvořák")},
                  {QStringLiteral("FIRMA"), QStringLiteral("Stavby Hora a.s.")},
                  {QStringLiteral("EMAIL"), QStringLiteral("jiří.dvořák@příklad.cz")}});
    rows::addGood(sql, 11, QStringLiteral("Lešení HAKI"), QStringLiteral("L-11"), 1, 100, 500, 800);
    rows::addRental(sql, 5, 77, {11},
                    {{QStringLiteral("ID_ZAK"), 3}, {QStringLiteral("CENA_CELK"), 12100.0},
                     {QStringLiteral("PUJC_DO"), QDateTime(QDate(2026, 3, 20), QTime(17, 0))}});
    rows::addRental(sql, 6, 78, {11},
                    {{QStringLiteral("ID_ZAK"), 0}, {QStringLiteral("ZAK_JMENO"), QStringLiteral("Petr O'Neill")},
                     {QStringLiteral("CENA_CELK"), 450.0}});
    rows::addInvoice(sql, 1, 2026042, QDate(2026, 3, 9), 12100, QStringLiteral("Stavby Hora a.s."),
                     QStringLiteral("Ing. Jana Horová"),
                     {{"ID_VYP", 5}, {"CENA_BEZ_DPH", 10000.0}, {"DAT_SPLAT", QDateTime(QDate(2026, 4, 8), QTime())}});
    m_m->main.CommitWork();
    m_msgs = std::make_unique<ScriptedMessages>();

    // The stub xdg-email, first on PATH; the PDFs go into a cache folder of the test.
    QVERIFY(m_bin.isValid() && m_cache.isValid() && m_out.isValid());
    m_record = m_bin.filePath(QStringLiteral("args"));
    QFile stub(m_bin.filePath(QStringLiteral("xdg-email")));
    QVERIFY(stub.open(QIODevice::WriteOnly));
    stub.write("#!/bin/sh\n"
               ": > \"$KOLVEX_TEST_XDG_RECORD\"\n"
               "for a in \"$@\"; do printf '%s\\0' \"$a\" >> \"$KOLVEX_TEST_XDG_RECORD\"; done\n"
               "if [ -n \"$KOLVEX_TEST_XDG_SLEEP\" ]; then sleep \"$KOLVEX_TEST_XDG_SLEEP\"; fi\n"
               "exit ${KOLVEX_TEST_XDG_EXIT:-0}\n");
    stub.close();
    QVERIFY(stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    m_path = qgetenv("PATH");
    qputenv("PATH", m_bin.path().toLocal8Bit() + ':' + m_path);
    qputenv("KOLVEX_TEST_XDG_RECORD", m_record.toLocal8Bit());
    qputenv("KOLVEX_TEST_XDG_EXIT", "0");
    qputenv("XDG_CACHE_HOME", m_cache.path().toLocal8Bit());
}

void TestDocumentMail::cleanup()
{
    qputenv("PATH", m_path);
    qunsetenv("KOLVEX_TEST_XDG_SLEEP");
    QFile::remove(m_record);
    m_msgs.reset();
    m_m.reset();
    m_db.reset();
    Clock::setFixed(QDateTime());
}

QStringList TestDocumentMail::recordedArguments() const
{
    QFile f(m_record);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> parts = f.readAll().split('\0');
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    QStringList out;
    for (const QByteArray &p : parts)
        out << QString::fromUtf8(p);
    return out;
}

bool TestDocumentMail::sendInvoice(const std::function<int(QDialog *)> &modal)
{
    Treport_faktura report;
    report.PrintMode = QStringLiteral("kniha");
    report.InvoiceId = 1;
    bool clicked = false;
    m_msgs->onModal = [&](QDialog *d) {
        if (auto *preview = qobject_cast<QPrintPreviewDialog *>(d)) {
            if (!screenshotDir().isEmpty())
                preview->grab().save(screenshotDir() + QStringLiteral("/preview-invoice-mail.png"));
            clicked = clickAction(preview, QStringLiteral("actMail"));
            return int(QDialog::Accepted);
        }
        return modal ? modal(d) : int(QDialog::Rejected);
    };
    report.Preview();
    return clicked;
}

QString TestDocumentMail::sentColumn(const QString &table, int id)
{
    const QVariant v = m_m->faktura->IBSQL1.scalar(QStringLiteral("SELECT ODESLANO FROM %1 WHERE ID=?").arg(table), {id});
    return v.isNull() ? QString() : v.toDateTime().toString(Qt::ISODate);
}

// ------------------------------------------------------------ the invoice

void TestDocumentMail::invoiceMail_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("subjectTemplate"); // empty: the language file's
    QTest::addColumn<QString>("bodyTemplate");
    QTest::addColumn<QStringList>("expected");     // "@PDF" stands for the attached file

    const QString money = FormatMoney(12100) + QStringLiteral(" Kč");
    const QString defaultBody = QStringLiteral("Dobrý den,\n\nv příloze Vám zasíláme fakturu č. 2026042 na částku ") + money
                                + QStringLiteral(" se splatností 08.04.2026.\n\nS pozdravem\nPůjčovna Kolo s.r.o.");
    QTest::newRow("address with diacritics")
        << QStringLiteral("jiří.dvořák@příklad.cz") << QString() << QString()
        << QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"), QStringLiteral("Faktura 2026042"),
                       QStringLiteral("--body"), defaultBody, QStringLiteral("--attach"), QStringLiteral("@PDF"),
                       QStringLiteral("jiří.dvořák@příklad.cz")};
    QTest::newRow("no address") << QString() << QString() << QString()
                                << QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"),
                                               QStringLiteral("Faktura 2026042"), QStringLiteral("--body"), defaultBody,
                                               QStringLiteral("--attach"), QStringLiteral("@PDF")};
    QTest::newRow("quotes and apostrophes in the subject")
        << QStringLiteral("  objednavky@hora.cz ") << QStringLiteral("Faktura \"{cislo}\" – 'Hora' & O'Brien's $HOME `x`")
        << QStringLiteral("{zakaznik}")
        << QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"),
                       QStringLiteral("Faktura \"2026042\" – 'Hora' & O'Brien's $HOME `x`"), QStringLiteral("--body"),
                       QStringLiteral("Stavby Hora a.s., Ing. Jana Horová"), QStringLiteral("--attach"), QStringLiteral("@PDF"),
                       QStringLiteral("objednavky@hora.cz")};
    QTest::newRow("body with line breaks")
        << QStringLiteral("info@hora.cz") << QStringLiteral("{cislo}")
        << QStringLiteral("Řádek 1\nŘádek 2\n\n  odsazený {castka}\nsplatné {splatnost}\n")
        << QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"), QStringLiteral("2026042"),
                       QStringLiteral("--body"),
                       QStringLiteral("Řádek 1\nŘádek 2\n\n  odsazený ") + money + QStringLiteral("\nsplatné 08.04.2026\n"),
                       QStringLiteral("--attach"), QStringLiteral("@PDF"), QStringLiteral("info@hora.cz")};
    // Nothing that xdg-email would take for a second recipient or an option.
    QTest::newRow("two addresses: none")
        << QStringLiteral("a@hora.cz,b@hora.cz") << QStringLiteral("{cislo}") << QStringLiteral("x")
        << QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"), QStringLiteral("2026042"),
                       QStringLiteral("--body"), QStringLiteral("x"), QStringLiteral("--attach"), QStringLiteral("@PDF")};
    QTest::newRow("an option: none")
        << QStringLiteral("--cc=x@hora.cz") << QStringLiteral("{cislo}") << QStringLiteral("x")
        << QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"), QStringLiteral("2026042"),
                       QStringLiteral("--body"), QStringLiteral("x"), QStringLiteral("--attach"), QStringLiteral("@PDF")};
}

void TestDocumentMail::invoiceMail()
{
    QFETCH(QString, email);
    QFETCH(QString, subjectTemplate);
    QFETCH(QString, bodyTemplate);
    QFETCH(QStringList, expected);
    SqlExecutor &sql = m_m->faktura->IBSQL1;
    sql.exec(QStringLiteral("UPDATE CUSTOMERS SET EMAIL=? WHERE ID=3"), {email});
    sql.exec(QStringLiteral("UPDATE KOLVEX SET MAIL_FAKT_PREDMET=?, MAIL_FAKT_TEXT=? WHERE ID=1"),
             {subjectTemplate.isEmpty() ? QVariant() : QVariant(subjectTemplate),
              bodyTemplate.isEmpty() ? QVariant() : QVariant(bodyTemplate)});
    m_m->main.CommitWork();

    // The invoice book is open while the mail goes out.
    Query *book = m_m->faktura->IBQKnihaFaktur;
    book->reopen();
    ListColumnsModel model(book, InvoicesColumns());
    const int sentCol = model.columnOf(QStringLiteral("ODESLANO"));
    QVERIFY(sentCol >= 0);
    QCOMPARE(model.data(model.index(0, sentCol)).toString(), QString());

    QVERIFY(sendInvoice());
    QVERIFY(m_msgs->all().isEmpty());

    const QStringList args = recordedArguments();
    QCOMPARE(args.size(), expected.size());
    const int attach = int(args.indexOf(QStringLiteral("--attach"))) + 1;
    QVERIFY(attach > 0);
    const QString pdf = args[attach];
    QStringList got = args;
    got[attach] = QStringLiteral("@PDF");
    QCOMPARE(got, expected);

    // The PDF: in a folder of the user's cache that only the user reads, named
    // after the invoice, a PDF showing the invoice's number.
    QCOMPARE(QFileInfo(pdf).fileName(), QStringLiteral("Faktura 2026042.pdf"));
    QVERIFY2(pdf.startsWith(m_cache.path() + QStringLiteral("/kolvex07/mail/")), qPrintable(pdf));
    QCOMPARE(QFileInfo(m_cache.path() + QStringLiteral("/kolvex07/mail")).permissions() & 0x0077, QFile::Permissions());
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.read(5), QByteArray("%PDF-"));
    QVERIFY(pdfText(pdf).contains(QStringLiteral("2026042")));

    // The time it went out: stored, and shown in the open invoice book.
    QCOMPARE(sentColumn(QStringLiteral("INVOICE"), 1), kNow.toString(Qt::ISODate));
    QTRY_COMPARE(model.data(model.index(0, sentCol)).toString(), QStringLiteral("10.03.2026 14:25"));
}

// ------------------------------------------------------------ no mail program

void TestDocumentMail::mailProgramNotOpened_data()
{
    QTest::addColumn<QString>("how");         // "missing" or xdg-email's exit code
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("save");
    QTest::newRow("xdg-email missing, saved") << QStringLiteral("missing")
                                              << QStringLiteral("Program xdg-email (balík xdg-utils) není nainstalován.") << true;
    QTest::newRow("no mail program set up, saved")
        << QStringLiteral("3") << QStringLiteral("Není nastaven žádný poštovní program. (xdg-email: 3)") << true;
    QTest::newRow("mail program failed, not saved")
        << QStringLiteral("4") << QStringLiteral("Poštovní program se nepodařilo otevřít. (xdg-email: 4)") << false;
}

void TestDocumentMail::mailProgramNotOpened()
{
    QFETCH(QString, how);
    QFETCH(QString, message);
    QFETCH(bool, save);
    if (how == QLatin1String("missing")) {
        // A PATH holding no xdg-email at all.
        QTemporaryDir empty;
        qputenv("PATH", empty.path().toLocal8Bit());
    } else {
        qputenv("KOLVEX_TEST_XDG_EXIT", how.toLatin1());
    }
    m_msgs->answers = {save};
    const QString target = m_out.filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".pdf"));
    QStringList dialogs;
    QVERIFY(sendInvoice([&](QDialog *d) {
        dialogs << d->objectName();
        auto *files = qobject_cast<QFileDialog *>(d);
        if (!files)
            return int(QDialog::Rejected);
        // The name typed into the dialog's file name field, as the user does.
        files->setDirectory(QFileInfo(target).path());
        auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!name)
            return int(QDialog::Rejected);
        name->clear();
        QTest::keyClicks(name, QFileInfo(target).fileName());
        return int(QDialog::Accepted);
    }));
    qputenv("PATH", m_bin.path().toLocal8Bit() + ':' + m_path);

    QCOMPARE(stubCalled(), how != QLatin1String("missing"));
    // The user is told why and asked whether to save the PDF.
    QCOMPARE(m_msgs->questions.size(), 1);
    QVERIFY2(m_msgs->questions.first().startsWith(message), qPrintable(m_msgs->questions.first()));
    QVERIFY(m_msgs->questions.first().contains(QStringLiteral("Uložit dokument jako PDF")));
    QCOMPARE(dialogs, save ? QStringList{QStringLiteral("SaveMailPdfDialog")} : QStringList());
    QCOMPARE(QFile::exists(target), save);
    if (save)
        QVERIFY(pdfText(target).contains(QStringLiteral("2026042")));
    // Nothing went out: nothing is recorded.
    QCOMPARE(sentColumn(QStringLiteral("INVOICE"), 1), QString());
}

// ------------------------------------------------------------ the contract

void TestDocumentMail::contractMail_data()
{
    QTest::addColumn<int>("rentId");
    QTest::addColumn<bool>("text"); // the contract text instead of the contract
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("printed");
    const QString body77 = QStringLiteral("Dobrý den,\n\nv příloze Vám zasíláme smlouvu o zapůjčení č. 77.\n\n"
                                          "S pozdravem\nPůjčovna Kolo s.r.o.");
    QTest::newRow("contract, stored customer")
        << 5 << false
        << QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"), QStringLiteral("Smlouva o zapůjčení č. 77"),
                       QStringLiteral("--body"), body77, QStringLiteral("--attach"), QStringLiteral("@PDF"),
                       QStringLiteral("jiří.dvořák@příklad.cz")}
        << QStringLiteral("Smlouva 77.pdf") << QStringLiteral("77");
    QTest::newRow("contract text, stored customer")
        << 5 << true
        << QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"), QStringLiteral("Smlouva o zapůjčení č. 77"),
                       QStringLiteral("--body"), body77, QStringLiteral("--attach"), QStringLiteral("@PDF"),
                       QStringLiteral("jiří.dvořák@příklad.cz")}
        << QStringLiteral("Text smlouvy 77.pdf") << QStringLiteral("Všeobecné podmínky");
    // A customer typed into the rental has no address: the mail program opens without one.
    QTest::newRow("contract, typed-in customer")
        << 6 << false
        << QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"), QStringLiteral("Smlouva o zapůjčení č. 78"),
                       QStringLiteral("--body"),
                       QStringLiteral("Dobrý den,\n\nv příloze Vám zasíláme smlouvu o zapůjčení č. 78.\n\n"
                                      "S pozdravem\nPůjčovna Kolo s.r.o."),
                       QStringLiteral("--attach"), QStringLiteral("@PDF")}
        << QStringLiteral("Smlouva 78.pdf") << QStringLiteral("78");
}

void TestDocumentMail::contractMail()
{
    QFETCH(int, rentId);
    QFETCH(bool, text);
    QFETCH(QStringList, expected);
    QFETCH(QString, fileName);
    QFETCH(QString, printed);
    SqlExecutor &sql = m_m->vypujcka->IBSQL1;
    rows::addText(sql, 50, QStringLiteral("Obecná"), QStringLiteral("Všeobecné podmínky zapůjčení."));
    m_m->main.CommitWork();
    Treport_smlouva report;
    Treport_smlouvaText textReport;

    // The rentals list is open while the mail goes out.
    m_m->openAll();
    Query *lent = m_m->vypujcka->IBQVypujckyP;
    ListColumnsModel model(lent, RentsColumns());
    const int sentCol = model.columnOf(QStringLiteral("ODESLANO"));
    QVERIFY(sentCol >= 0);
    auto rowOf = [&] {
        const int idCol = lent->fieldIndex(QStringLiteral("ID"));
        for (int r = 0; r < lent->recordCount(); ++r)
            if (lent->value(r, idCol).toInt() == rentId)
                return r;
        return -1;
    };
    QVERIFY(rowOf() >= 0);
    QCOMPARE(model.data(model.index(rowOf(), sentCol)).toString(), QString());

    // Through the print dialog of the rentals list, as the user prints.
    Tfrm_tiskSmlouvy dialog;
    dialog.RentId = rentId;
    dialog.RentNumber = rentId == 5 ? 77 : 78;
    dialog.show();
    dialog.FormCreate();
    dialog.comboSmlouvy->setCurrentIndex(dialog.comboSmlouvy->findText(QStringLiteral("Obecná")));
    dialog.checkDetail->setChecked(!text);
    dialog.checkText->setChecked(text);
    QStringList previews;
    m_msgs->onModal = [&](QDialog *d) {
        if (auto *preview = qobject_cast<QPrintPreviewDialog *>(d)) {
            previews << preview->objectName();
            if (!screenshotDir().isEmpty() && !text)
                preview->grab().save(screenshotDir() + QStringLiteral("/preview-contract-mail.png"));
            if (!clickAction(preview, QStringLiteral("actionMail"))) {
                auto *bar = preview->findChild<QToolBar *>();
                auto *a = preview->findChild<QAction *>(QStringLiteral("actionMail"));
                previews << QStringLiteral("no button %1x%2 bar %3 hint %4 action %5 widget %6")
                                .arg(preview->width()).arg(preview->height()).arg(bar ? bar->width() : -1)
                                .arg(bar ? bar->sizeHint().width() : -1).arg(a != nullptr)
                                .arg(bar && a && bar->widgetForAction(a) ? bar->widgetForAction(a)->isVisible() : -1);
            }
        }
        return int(QDialog::Accepted);
    };
    QTest::mouseClick(dialog.btnPrint, Qt::LeftButton);
    QCOMPARE(previews.join(u';'), text ? QStringLiteral("previewSmlouvaText") : QStringLiteral("previewSmlouva"));
    QVERIFY2(m_msgs->all().isEmpty(), qPrintable(m_msgs->all().join(u'\n')));

    const QStringList args = recordedArguments();
    const int attach = int(args.indexOf(QStringLiteral("--attach"))) + 1;
    QVERIFY(attach > 0 && attach < args.size());
    const QString pdf = args[attach];
    QStringList got = args;
    got[attach] = QStringLiteral("@PDF");
    QCOMPARE(got, expected);
    QCOMPARE(QFileInfo(pdf).fileName(), fileName);
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.read(5), QByteArray("%PDF-"));
    QVERIFY(pdfText(pdf).contains(printed));

    QCOMPARE(sentColumn(QStringLiteral("RENT"), rentId), kNow.toString(Qt::ISODate));
    QTRY_COMPARE(model.data(model.index(rowOf(), sentCol)).toString(), QStringLiteral("10.03.2026 14:25"));
}

// ------------------------------------------------------------ the mail program and the folder

// A mail program that xdg-email starts in its foreground keeps xdg-email
// running as long as the mail is being written: that is not a failure, and
// the window does not wait for it.
void TestDocumentMail::foregroundMailProgramCountsAsOpened()
{
    qputenv("KOLVEX_TEST_XDG_SLEEP", "3");
    QElapsedTimer t;
    t.start();
    const MailProgramResult r = RunXdgEmail({QStringLiteral("--utf8"), QStringLiteral("a@b.cz")}, 300);
    QVERIFY(r.ok);
    QVERIFY2(t.elapsed() < 2500, qPrintable(QString::number(t.elapsed())));
    QCOMPARE(recordedArguments(), (QStringList{QStringLiteral("--utf8"), QStringLiteral("a@b.cz")}));
}

// The mail program reads the attachment after xdg-email returns: the recent
// folders stay, those older than two days go at the next sending.
void TestDocumentMail::oldAttachmentsRemoved()
{
    const QString first = NewMailPdfFolder();
    const QString old = NewMailPdfFolder();
    QVERIFY(!first.isEmpty() && !old.isEmpty() && first != old);
    QFile f(old + QStringLiteral("/Faktura 1.pdf"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("%PDF-");
    f.close();
    std::filesystem::last_write_time(old.toStdString(),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(72));
    const QString next = NewMailPdfFolder();
    QVERIFY(!next.isEmpty());
    QVERIFY(QFileInfo::exists(first));
    QVERIFY(!QFileInfo::exists(old));
    QCOMPARE(QFileInfo(next).permissions() & 0x0077, QFile::Permissions());
}

// ------------------------------------------------------------ the templates

void TestDocumentMail::templatesInCompanyWindow()
{
    Tfrm_my window;
    window.resize(900, 640);
    window.show();
    window.PageControl1->setCurrentWidget(window.TabSheet3);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The language file's texts until the shop writes its own; the placeholders in the tooltip.
    QCOMPARE(window.editMailFaktPredmet->text(), QStringLiteral("Faktura {cislo}"));
    QVERIFY(window.memoMailSmlText->toPlainText().startsWith(QStringLiteral("Dobrý den,\n\nv příloze")));
    for (const char *p : {"{cislo}", "{zakaznik}", "{castka}", "{splatnost}", "{firma}"})
        QVERIFY(window.editMailFaktPredmet->toolTip().contains(QLatin1String(p)));
    if (!screenshotDir().isEmpty())
        window.grab().save(screenshotDir() + QStringLiteral("/company-mail-templates.png"));

    window.editMailFaktPredmet->selectAll();
    QTest::keyClicks(window.editMailFaktPredmet, QStringLiteral("Doklad {cislo} pro {zakaznik}"));
    QTest::mouseClick(window.btnSave, Qt::LeftButton);
    SqlExecutor &sql = m_m->faktura->IBSQL1;
    const db::RowSet row = sql.select(
        QStringLiteral("SELECT MAIL_FAKT_PREDMET, MAIL_FAKT_TEXT, MAIL_SML_PREDMET, MAIL_SML_TEXT FROM KOLVEX WHERE ID=1"));
    QCOMPARE(row.toString(0, 0), QStringLiteral("Doklad {cislo} pro {zakaznik}"));
    // Texts left as the language file has them are not stored: they follow the language.
    QVERIFY(row.isNull(0, 1));
    QVERIFY(row.isNull(0, 2));
    QVERIFY(row.isNull(0, 3));

    // The new subject is the one the invoice goes out with.
    QVERIFY(sendInvoice());
    const QStringList args = recordedArguments();
    QCOMPARE(args.mid(0, 3), (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"),
                                          QStringLiteral("Doklad 2026042 pro Stavby Hora a.s., Ing. Jana Horová")}));
}

// ------------------------------------------------------------ an older database

void TestDocumentMail::olderDatabaseGetsTheColumns()
{
    m_msgs.reset();
    m_m.reset();
    {
        // A database of the version before: none of the new columns.
        db::Attachment att;
        db::LoginParams login;
        login.password = QStringLiteral("tulipwand");
        att.open(m_db->fileName(), login);
        for (const char *ddl : {"ALTER TABLE RENT DROP ODESLANO", "ALTER TABLE INVOICE DROP ODESLANO",
                                "ALTER TABLE KOLVEX DROP MAIL_FAKT_PREDMET", "ALTER TABLE KOLVEX DROP MAIL_SML_TEXT"})
            att.executeImmediate(QLatin1String(ddl));
        att.close();
    }
    m_m = std::make_unique<TestModules>(m_db->dbPath());
    QVERIFY(m_m->connected);
    m_msgs = std::make_unique<ScriptedMessages>();
    QVERIFY(sendInvoice());
    QCOMPARE(sentColumn(QStringLiteral("INVOICE"), 1), kNow.toString(Qt::ISODate));
    QCOMPARE(recordedArguments().value(2), QStringLiteral("Faktura 2026042"));
}

QTEST_MAIN(TestDocumentMail)
#include "tst_documentmail.moc"
