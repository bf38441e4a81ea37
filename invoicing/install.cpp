/*
 * Creates the invoice book, the invoice editor and the two reports, and joins them to each other
 * and to the main window through callbacks. InstallInvoicing builds the objects and restores the
 * saved window placement, then ConnectInvoicing links them: a saved invoice refreshes the book,
 * and a new one also opens its preview. The other parts reach these windows through
 * main.showInvoiceBook and Open().invoiceEditor. The callbacks can outlive the windows, so they
 * hold QPointer copies and test them before use. The column view and the layout writer are
 * unregistered when the book is destroyed.
 */
#include "invoicing/install.h"

#include "base/dialogs.h"
#include "base/mainhost.h"
#include "base/settings.h"
#include "data/datamodules.h"
#include "invoicing/frm_knihafakt.h"
#include "invoicing/frm_vystavfakt.h"
#include "invoicing/report_faktura.h"
#include "invoicing/report_prehledfakt.h"
#include "lists/columnviews.h"
#include "lists/openers.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>

void ConnectInvoicing(Tfrm_knihaFakt *book, Tfrm_vystavFakt *editor, Treport_faktura *invoice,
                      Treport_prehledFakt *overview)
{
    book->setEditor(editor);
    book->setReports(invoice, overview);
    QPointer<Tfrm_knihaFakt> b(book);
    QPointer<Treport_faktura> r(invoice);
    // The book is reloaded first, so the new invoice is already listed behind the preview. The
    // report takes its input from fields, so mode and both IDs must be set before Preview().
    editor->onInserted = [b, r](int invoiceId, int rentId) {
        if (b)
            b->ViewInvoices();
        if (r) {
            r->PrintMode = QStringLiteral("create");
            r->InvoiceId = invoiceId;
            r->RentId = rentId;
            r->Preview();
        }
    };
    editor->onUpdated = [b] {
        if (b)
            b->ViewInvoices();
    };
    // The recipient entries are rebuilt before the list is read, because the list is filtered by
    // the chosen recipient.
    invoice->odberatele = [b] {
        if (b) {
            b->Odberatele();
            b->ViewInvoices();
        }
    };
    // The VAT-payer setting of the company details acts on the book and the editor at once.
    const int columnView = RegisterColumnView(QStringLiteral("Invoices"), [b, e = QPointer<Tfrm_vystavFakt>(editor)] {
        if (b) {
            b->ZobrazVybraneSloupce();
            b->ViewInvoices();
        }
        if (e)
            e->Jazyk();
    });
    // The destroyed signal comes when the form's own part is already gone, so the handler captures
    // just the registration number and never the book.
    QObject::connect(book, &QObject::destroyed, [columnView] { UnregisterColumnView(columnView); });
}

void InstallInvoicing(MainHost &main)
{
    // The book: a child window of the main window, shown from its menu and toolbar.
    auto *book = new Tfrm_knihaFakt;
    QMdiSubWindow *sub = main.AddChildWindow(book);
    sub->setWindowIcon(book->windowIcon());
    const TInvoicesBookSettings placement = ReadInvoicesBookSettings(IniFile(SettingsFilePath()));
    sub->setGeometry(placement.Window.rect());
    sub->hide();

    auto *editor = new Tfrm_vystavFakt(main.hostWidget());
    auto *invoice = new Treport_faktura(book);
    invoice->previewParent = main.hostWidget();
    auto *overview = new Treport_prehledFakt(book);
    overview->previewParent = main.hostWidget();
    ConnectInvoicing(book, editor, invoice, overview);

    auto show = [s = QPointer<QMdiSubWindow>(sub), b = QPointer<Tfrm_knihaFakt>(book), maximized = placement.Window.maximized()] {
        if (!s || !b)
            return;
        // The saved maximized state counts only when the window comes up from hidden. A book that
        // is already visible keeps the size the user gave it.
        if (maximized && !s->isVisible())
            s->showMaximized();
        else
            s->show();
        // The form inside the frame has its own visibility, so showing the frame alone would not
        // bring back a form that was hidden itself.
        b->show();
        s->raise();
        if (s->mdiArea())
            s->mdiArea()->setActiveSubWindow(s);
        b->FormActivate();
    };
    main.showInvoiceBook = show;
    // A hidden book stays hidden: a preview started from elsewhere must not make it pop up.
    invoice->bringBookToFront = [s = QPointer<QMdiSubWindow>(sub)] {
        if (s && s->isVisible()) {
            s->raise();
            if (s->mdiArea())
                s->mdiArea()->setActiveSubWindow(s);
        }
    };

    // The rentals list issues an invoice for a rental; the book edits and shows.
    Open().invoiceEditor = [e = QPointer<Tfrm_vystavFakt>(editor)](const QString &mode, const InvoicePrefill &prefill,
                                                                    int invoiceId) {
        if (!e)
            return;
        e->Mode = mode;
        e->Prefill = prefill;
        e->RecordId = invoiceId;
        if (mode == QLatin1String("EDIT") || mode == QLatin1String("SHOW")) {
            // Cleared first, so that without a connection the editor does not keep the number of
            // the invoice it opened before.
            e->OriginalNumber = 0;
            if (DataModule_faktura && Settings.Db.Connected)
                e->OriginalNumber = int(DataModule_faktura->IBSQL1
                                            .scalar(QStringLiteral("SELECT CIS_FAKT FROM INVOICE WHERE ID=?"), {invoiceId})
                                            .toLongLong());
        }
        e->Execute();
    };

    for (QWidget *w : QList<QWidget *>{book->btnStornovat, book->btnDel, book->btnEdit, book->btnShow, book->btnTiskFaktur,
                                        book->btnTiskPrehled, book->btnCreateFakt, book->btnIsdoc})
        main.RegisterDataBound(w);
    main.RegisterViewRebuild(30, [b = QPointer<Tfrm_knihaFakt>(book)] {
        if (b) {
            b->Odberatele();
            b->ViewInvoices();
        }
    });
    // What the program writes when it closes: the period, the cancelled box and the window.
    const int layout = RegisterLayoutWriter(LayoutStep::InvoicesBook, [b = QPointer<Tfrm_knihaFakt>(book)](IniFile &ini) {
        if (b)
            b->WriteLayout(ini);
    });
    QObject::connect(book, &QObject::destroyed, [layout] { UnregisterLayoutWriter(layout); });
}
