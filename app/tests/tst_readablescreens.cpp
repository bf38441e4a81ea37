// Pictures of the windows that show the most at once, at the size the program
// opens them with, in Czech and in English: every chart, the reservations
// calendar with ten items on one day, the rentals list and the invoice book.
// Written only when KOLVEX_SCREENSHOT_DIR names a folder (docs/screenshots).
#include "app/program.h"
#include "app/zelmanto.h"
#include "base/appexception.h"
#include "base/clock.h"
#include "base/language.h"
#include "base/mainhost.h"
#include "base/settings.h"
#include "goods/frm_good.h"
#include "goods/goodscalendar.h"
#include "lists/openers.h"
#include "tests/testdb.h"

#include <QChartView>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStackedWidget>
#include <QTabWidget>
#include <QtTest>

namespace {

// Brings the tab pages that hold `inner` to the front.
void reveal(QWidget *inner)
{
    // QTabWidget keeps its pages in an inner QStackedWidget, so a widget whose parent is such a
    // stack and whose grandparent is a tab widget is a page. The climb goes on to the window, so
    // nested tabs all come to the front. A null `inner` only processes events.
    for (QWidget *w = inner; w && !w->isWindow(); w = w->parentWidget()) {
        auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget());
        if (stack)
            if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()))
                tabs->setCurrentWidget(w);
    }
    QCoreApplication::processEvents();
}

// Finds the child by the object name of its content but returns the surrounding QMdiSubWindow, so
// a picture includes the title bar. Returns null when no child has that name.
QWidget *mdiChild(Program &p, const char *name)
{
    for (QMdiSubWindow *s : p.main->mdiArea->subWindowList()) {
        if (s->widget() && s->widget()->objectName() == QLatin1String(name)) {
            s->show();
            s->widget()->show();
            p.main->mdiArea->setActiveSubWindow(s);
            return s;
        }
    }
    return nullptr;
}

} // namespace

class TestReadableScreens : public QObject {
    Q_OBJECT
private slots:
    void screens_data();
    void screens();
};

void TestReadableScreens::screens_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("cs") << QStringLiteral("czech.ini");
    QTest::newRow("en") << QStringLiteral("english.ini");
}

void TestReadableScreens::screens()
{
    QFETCH(QString, language);
    const QString dir = qEnvironmentVariable("KOLVEX_SCREENSHOT_DIR");
    if (dir.isEmpty())
        QSKIP("KOLVEX_SCREENSHOT_DIR is not set");
    // The tag ends the file name, so the two rows write rentals-list-cs.png and
    // rentals-list-en.png side by side.
    const QString tag = language.startsWith(QLatin1String("czech")) ? QStringLiteral("cs") : QStringLiteral("en");
    auto save = [&](QWidget *w, const QString &name) {
        QVERIFY(w);
        QCoreApplication::processEvents();
        QVERIFY(w->grab().save(dir + QStringLiteral("/%1-%2.png").arg(name, tag)));
    };

    TestDatabase db(true);
    QVERIFY2(db.ok(), qPrintable(db.error()));
    ScriptedMessages msgs;
    msgs.defaultAnswer = false;
    // Settings is global, so the values left by the previous language row are cleared first.
    Settings = TSettings();
    Settings.UserSettings.RequireLogin = false;
    {
        // Ten reservations of good 1 on one day, two days ahead.
        TestModules m(db.dbPath());
        QVERIFY(m.connected);
        SqlExecutor &sql = m.zbozi->IBSQL1;
        // COALESCE turns the NULL of an empty table into 0, so numbering starts at 1 there and
        // otherwise just above the highest ID.
        int id = int(sql.scalar(QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM RESERVE")).toLongLong()) + 1;
        const QDate day = Clock::today().addDays(2);
        const QStringList owners{QStringLiteral("Jan Novák"), QStringLiteral("Stavby Dvořák s.r.o."), QStringLiteral("Eva Kučerová"),
                                 QStringLiteral("Pavel Veselý"), QStringLiteral("Lucie Černá"), QStringLiteral("Tomáš Marek"),
                                 QStringLiteral("Zahrady Hora"), QStringLiteral("Petr Dlouhý"), QStringLiteral("Jana Malá"),
                                 QStringLiteral("Obec Lhota")};
        // `i % 3` gives lengths of 0, 1 and 2 days in turn. All ten start on `day`, so that day
        // shows all of them whatever their end.
        for (int i = 0; i < owners.size(); ++i)
            sql.exec(QStringLiteral("INSERT INTO RESERVE (ID, ID_ZBOZI, OD_CAS, DO_CAS, VLASTNIK) VALUES (?, 1, ?, ?, ?)"),
                     {id++, day, day.addDays(i % 3), owners[i]});
        // The rows must be committed before the block ends, because the program started below
        // reads them through modules of its own.
        m.main.CommitWork();
    }
    Settings.Language = language;
    SetCurrentLanguage(language);
    Program p(false);
    p.CreateWindowsAndModules();
    p.ConnectAndPlace();
    QVERIFY(p.FinishStart(0));
    NastavZobrazJazyk(language);
    QCoreApplication::processEvents();

    // The lists and their charts.
    QWidget *rents = mdiChild(p, "frm_vypujcky");
    // Taken before reveal() turns to the chart's page; the other way round both pictures would
    // show the chart.
    save(rents, QStringLiteral("rentals-list"));
    reveal(rents->findChild<QChartView *>(QStringLiteral("DBChart1")));
    save(rents, QStringLiteral("chart-rentals-statistics"));
    QWidget *customers = mdiChild(p, "frm_customers");
    reveal(customers->findChild<QChartView *>(QStringLiteral("DBChart1")));
    save(customers, QStringLiteral("chart-customers"));
    QWidget *goods = mdiChild(p, "frm_goods");
    reveal(goods->findChild<QChartView *>(QStringLiteral("DBChart3")));
    save(goods, QStringLiteral("chart-goods"));
    // The book has to be asked for before mdiChild() can find it, unlike the three lists above.
    Host()->showInvoiceBook();
    QWidget *book = mdiChild(p, "frm_knihaFakt");
    save(book, QStringLiteral("invoice-book"));
    reveal(book->findChild<QChartView *>(QStringLiteral("DBChart1")));
    save(book, QStringLiteral("chart-invoice-book"));

    // The editors, as they open.
    int shots = 0;
    // Runs while an editor is open. A dialog with both a chart and a calendar gives two pictures.
    msgs.onModal = [&](QDialog *d) {
        QCoreApplication::processEvents();
        if (auto *chart = d->findChild<QChartView *>(QStringLiteral("DBChart1"))) {
            reveal(chart);
            // The dialog's object name keeps the charts of different editors in separate files.
            save(d, QStringLiteral("chart-%1").arg(d->objectName()));
            ++shots;
        }
        if (auto *calendar = d->findChild<ReservationCalendar *>()) {
            reveal(calendar);
            // Uses the same offset as the inserted reservations, so the right month shows even
            // when two days ahead falls in the next one.
            calendar->setMonth(Clock::today().addDays(2));
            save(d, QStringLiteral("calendar-ten-items"));
            ++shots;
        }
        return int(QDialog::Rejected);
    };
    Open().goodEditor(QStringLiteral("EDIT"), 1);
    Open().customerEditor(QStringLiteral("EDIT"), 1);
    // A chart and a calendar in one editor count as two, and a chart in the other makes three.
    QVERIFY(shots >= 3);
}

int main(int argc, char **argv)
{
    KolvexApplication app(argc, argv);
    // Closing the last window would otherwise quit the application between two rows.
    app.setQuitOnLastWindowClosed(false);
    TestReadableScreens t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_readablescreens.moc"
