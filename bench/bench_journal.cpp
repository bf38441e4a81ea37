// bench_journal: what bringing the lists up to date costs after another
// copy's commit, now that the lists are patched from the change journal.
//
//   bench_journal <folder-with-ZELM07.GDB> [--rounds 5]
//
// The lists are open as in a running program (every module's reload group and
// both rental lists in their window's form). A second connection, as another
// copy of the program, commits one change; EVENT_DB reaches this copy, whose
// handler patches the open lists (TDataModule_main::ApplyJournal). Measured:
// that handler's time, the longest gap of a 10 ms timer on this thread while
// the change goes through, and the floor: the journal read plus the changed
// rows fetched by primary key by a minimal loop that stores nothing.
//
// Changes: one customer edited; one rental with 15 goods lent (the rental, its
// 15 slots, the 15 goods and the customer's figures), then returned; one invoice.
#include "bench/benchutil.h"

#include "data/changejournal.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

using namespace bench;

namespace {

// A change only writes and notes what it touched; it must not commit, because the caller commits
// and starts the latency clock right after. The noted rows tell the floor which keys to fetch, so
// a row left out of the set would make the floor too cheap.
struct Change {
    QString name;
    // Runs the change in the other copy's transaction; returns the rows it touched, by table.
    std::function<void(db::Transaction &, ChangeSet &)> run;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const auto options = parseBenchOptions(app, "bench_journal", QStringLiteral("Times patching the lists after a commit."),
                                           QStringLiteral("Unused."), 0);
    if (!options)
        return 2;
    const int rounds = options->rounds;

    Shop shop;
    if (!shop.connect(options->folder)) {
        std::fprintf(stderr, "bench_journal: %s\n", qPrintable(shop.main.lastError()));
        return 1;
    }
    // The measured handler works from the journal, so without one there is nothing to time and the
    // run ends before the lists are loaded.
    if (!shop.main.journalReady) {
        std::fprintf(stderr, "bench_journal: the database keeps no change journal\n");
        return 1;
    }
    try {
        // The start: every module's lists loaded on the worker while a 10 ms
        // timer on this thread measures the longest stall.
        double startGap = 0;
        Sample load;
        {
            QElapsedTimer last;
            QTimer startPing;
            startPing.setInterval(10);
            // The first tick only starts the clock; gaps are counted from the second tick on.
            QObject::connect(&startPing, &QTimer::timeout, &app, [&] {
                if (last.isValid())
                    startGap = std::max(startGap, double(last.nsecsElapsed()) / 1e6);
                last.restart();
            });
            startPing.start();
            // The event loop runs for 50 ms on both sides of the load. Before it, the timer gets
            // going, so a stall at the very start is measured from a recent tick; after it, a tick
            // held up by the load can still arrive and be counted.
            QEventLoop settle;
            QTimer::singleShot(50, &settle, &QEventLoop::quit);
            settle.exec();
            Meter loadMeter;
            // The closed queries of all modules are gathered first and handed over in one call, so
            // the sample spans the whole load up to the return of waitForLoads.
            std::vector<Query *> closed;
            for (DataModuleBase *m : shop.modules())
                for (Query *q : m->closedQueries())
                    closed.push_back(q);
            shop.main.LoadQueries(closed);
            shop.main.waitForLoads();
            load = loadMeter.sample();
            QTimer::singleShot(50, &settle, &QEventLoop::quit);
            settle.exec();
        }
        // Must come before the first change is committed: without the registration no EVENT_DB
        // arrives and the wait below gives up after five seconds.
        shop.main.IBEvents1.registerEvents(shop.main.IBDatabase1);

        // A separate attachment to the same database file, with its own transactions, so its
        // commits reach this copy as those of another program would.
        db::Attachment other;
        db::LoginParams login;
        login.password = shop.main.password;
        other.open(shop.main.IBDatabase1.fileName(), login);

        // The next free numbers are read once and then counted up here, so nothing else may insert
        // into these tables during the run. The rows added by the changes are committed and not
        // deleted, which is why a later run has to start from the current maximum again.
        qint64 nextRent = 0, nextRentGood = 0, nextInvoice = 0, evid = 0;
        {
            db::Transaction t(other);
            t.start();
            nextRent = db::Statement(t, QStringLiteral("SELECT MAX(ID) FROM RENT")).scalar().toLongLong() + 1;
            nextRentGood = db::Statement(t, QStringLiteral("SELECT MAX(ID) FROM RENT_GOOD")).scalar().toLongLong() + 1;
            nextInvoice = db::Statement(t, QStringLiteral("SELECT MAX(ID) FROM INVOICE")).scalar().toLongLong() + 1;
            evid = db::Statement(t, QStringLiteral("SELECT MAX(EVID_CISLO) FROM RENT")).scalar().toLongLong() + 1;
            t.commit();
        }
        // Declared outside the loop because the changes capture it by reference. It makes each
        // edit write new values: round 3 stores the phone 777 3.
        int round = 0;
        // Carries the rental's ID from the lending to the return and the invoice, so those changes
        // must stay in this order in the list.
        qint64 lentRent = 0;
        const std::vector<Change> changes = {
            {QStringLiteral("one customer edited"),
             [&](db::Transaction &t, ChangeSet &c) {
                 db::execSql(t, QStringLiteral("UPDATE CUSTOMERS SET JMENO=?, TEL1=? WHERE ID=?"),
                             {QStringLiteral("Jan Nový %1").arg(round), QStringLiteral("777 %1").arg(round), 17});
                 c.add(QStringLiteral("CUSTOMERS"), 17);
             }},
            {QStringLiteral("rental with 15 goods lent"),
             [&](db::Transaction &t, ChangeSet &c) {
                 // The ID_ZBOZI1 to ID_ZBOZI15 columns of the rental take IDs of RENT_GOOD rows,
                 // not of goods, so the slots are inserted first and their IDs collected in order.
                 QVariantList slotIds;
                 for (int k = 0; k < 15; ++k) {
                     // Fixed goods 100 to 114, which the database has to contain: an UPDATE that
                     // matches no row raises no error, and the set would still name the goods as
                     // changed.
                     const qint64 good = 100 + k;
                     db::execSql(t, QStringLiteral("INSERT INTO RENT_GOOD (ID, ID_ZBOZI, CENA1, CENA2, CENA3, ZALOHA) VALUES (?, ?, 100, 80, 60, 500)"),
                                 {nextRentGood, good});
                     db::execSql(t, QStringLiteral("UPDATE GOODS SET PUJCENI=1, POCET_PUJC=POCET_PUJC+1 WHERE ID=?"), {good});
                     c.add(QStringLiteral("RENT_GOOD"), nextRentGood);
                     c.add(QStringLiteral("GOODS"), good);
                     // The counter moves on only here, after the insert and the change set have
                     // both used the same ID.
                     slotIds << nextRentGood++;
                 }
                 const QDateTime now = QDateTime::currentDateTime();
                 // Six values followed by the 15 slot IDs fill the 21 placeholders in order; the
                 // state and the two users are literals in the statement. The price of 1500 is 15
                 // goods at 100 each.
                 QVariantList p{nextRent, evid++, now, now.addDays(3), 1500.0, 42};
                 p += slotIds;
                 db::execSql(t, QStringLiteral("INSERT INTO RENT (ID, EVID_CISLO, STAV_PUJC, PUJC_OD, PUJC_DO, CENA_CELK, ID_ZAK, "
                                               "ID_ZBOZI1, ID_ZBOZI2, ID_ZBOZI3, ID_ZBOZI4, ID_ZBOZI5, ID_ZBOZI6, ID_ZBOZI7, "
                                               "ID_ZBOZI8, ID_ZBOZI9, ID_ZBOZI10, ID_ZBOZI11, ID_ZBOZI12, ID_ZBOZI13, ID_ZBOZI14, "
                                               "ID_ZBOZI15, USER_PUJC, USER_EDIT) VALUES (?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 1)"),
                             p);
                 db::execSql(t, QStringLiteral("UPDATE CUSTOMERS SET AKT_PUJC=1, POCET_PRONAJMU=POCET_PRONAJMU+1 WHERE ID=42"));
                 c.add(QStringLiteral("RENT"), nextRent);
                 c.add(QStringLiteral("CUSTOMERS"), 42);
                 lentRent = nextRent++;
             }},
            {QStringLiteral("that rental returned"),
             [&](db::Transaction &t, ChangeSet &c) {
                 db::execSql(t, QStringLiteral("UPDATE RENT SET STAV_PUJC=0 WHERE ID=?"), {lentRent});
                 // The same goods 100 to 114 as lent above. Each earns 100, which adds up to the
                 // 1500 put on the customer below. The slots are not written, so they are not in
                 // the set.
                 for (int k = 0; k < 15; ++k) {
                     db::execSql(t, QStringLiteral("UPDATE GOODS SET PUJCENI=0, VYDELANO=VYDELANO+100 WHERE ID=?"), {100 + k});
                     c.add(QStringLiteral("GOODS"), 100 + k);
                 }
                 db::execSql(t, QStringLiteral("UPDATE CUSTOMERS SET AKT_PUJC=0, VYDELANO=VYDELANO+1500 WHERE ID=42"));
                 c.add(QStringLiteral("RENT"), lentRent);
                 c.add(QStringLiteral("CUSTOMERS"), 42);
             }},
            {QStringLiteral("one invoice issued"),
             [&](db::Transaction &t, ChangeSet &c) {
                 // The invoice number is derived from the ID, so it is new in each round: ID 5001
                 // gives 900005001. The rental gets the same number as text, which is why RENT
                 // counts as changed too.
                 db::execSql(t, QStringLiteral("INSERT INTO INVOICE (ID, CIS_FAKT, ID_VYP, FORMA, STORNO, USER_VYSTAV, USER_EDIT, NAZEV, "
                                               "DAT_VYSTAV, CENA_S_DPH, CENA_BEZ_DPH) VALUES (?, ?, ?, 1, 0, 1, 1, 'Bench s.r.o.', ?, 1210, 1000)"),
                             {nextInvoice, 900000000 + nextInvoice, lentRent, QDateTime::currentDateTime()});
                 db::execSql(t, QStringLiteral("UPDATE RENT SET CIS_FAKT=? WHERE ID=?"), {QString::number(900000000 + nextInvoice), lentRent});
                 c.add(QStringLiteral("INVOICE"), nextInvoice++);
                 c.add(QStringLiteral("RENT"), lentRent);
             }},
        };

        struct Result {
            Series ours, floor, latency;
            double longestGap = 0;
        };
        // Runs parallel to the list of changes: the same index means the same change.
        std::vector<Result> results(changes.size());

        // The handler the program runs on EVENT_DB, timed.
        Sample handled;
        bool arrived = false;
        // Runs on this thread while events are processed. Only the patching is inside the meter;
        // the wait for the event shows up in the latency instead. The flag is set last, so the
        // wait below ends only once the lists are patched.
        QObject::connect(&shop.main, &TDataModule_main::databaseChanged, &app, [&] {
            Meter m;
            shop.main.ApplyJournal();
            handled = m.sample();
            arrived = true;
        });
        QElapsedTimer tick;
        double longestGap = 0;
        QTimer ping;
        ping.setInterval(10);
        QObject::connect(&ping, &QTimer::timeout, &app, [&] {
            if (tick.isValid())
                longestGap = std::max(longestGap, double(tick.nsecsElapsed()) / 1e6);
            tick.restart();
        });
        ping.start();

        // One round more than asked for, because round 0 is run but not recorded.
        for (round = 0; round < rounds + 1; ++round) {
            for (size_t i = 0; i < changes.size(); ++i) {
                // A quiet moment first, so the gap measured is the change's.
                QEventLoop settle;
                QTimer::singleShot(100, &settle, &QEventLoop::quit);
                settle.exec();
                longestGap = 0;
                // No events are processed between here and the wait after the commit, so the next
                // tick only restarts the clock. The time this thread spends writing as the other
                // copy is therefore not taken for a stall.
                tick.invalidate();
                arrived = false;
                ChangeSet changed;
                // Remembered before the change, because the floor reads the journal again after
                // the handler has run and must start from the same place.
                const qint64 before = shop.main.journal.position();
                db::Transaction t(other);
                t.start();
                changes[i].run(t, changed);
                QElapsedTimer sinceCommit;
                t.commit();
                sinceCommit.start();
                // Waits for the handler, at most five seconds. The 10 ms timer keeps waking the
                // event loop, so the flag and the limit are checked again even if no database
                // event comes.
                while (!arrived && sinceCommit.elapsed() < 5000)
                    app.processEvents(QEventLoop::WaitForMoreEvents, 50);
                // Taken before the short wait that follows, so those 30 ms do not count. That wait
                // lets the timer tick once more, which records a gap caused by the patching.
                const double latency = double(sinceCommit.nsecsElapsed()) / 1e6;
                QEventLoop after;
                QTimer::singleShot(30, &after, &QEventLoop::quit);
                after.exec();
                if (!arrived) {
                    std::fprintf(stderr, "bench_journal: no EVENT_DB after %s\n", qPrintable(changes[i].name));
                    return 1;
                }
                // The floor: the journal since the position, then each changed row by its key.
                Meter f;
                {
                    db::Transaction &ft = shop.main.transaction();
                    db::Statement j(ft, QStringLiteral("SELECT SEQ, TABLE_NAME, ROW_ID FROM CHANGE_LOG WHERE SEQ > ? ORDER BY SEQ"));
                    j.fetchCountOnly({before});
                    // One statement per table, run once for each changed key. For the lending that
                    // is 32 rows: 15 slots, 15 goods, the rental and the customer.
                    for (const QString &table : changed.tables()) {
                        db::Statement byKey(ft, QStringLiteral("SELECT * FROM %1 WHERE ID=?").arg(table));
                        for (qint64 id : changed.ids(table))
                            byKey.fetchCountOnly({id});
                    }
                }
                const Sample floor = f.sample();
                if (round == 0)
                    continue; // the first round warms the caches
                results[i].ours.add(handled);
                results[i].floor.add(floor);
                // Only the wall time is known for the latency, so the other two figures of the
                // sample are zero.
                results[i].latency.add({latency, 0, 0});
                results[i].longestGap = std::max(results[i].longestGap, longestGap);
            }
        }

        print(QStringLiteral("bench_journal %1  (%2, rounds %3)")
                  .arg(options->dbFile, QDateTime::currentDateTime().toString(Qt::ISODate))
                  .arg(rounds));
        // Counted after the rounds, so rows the changes added to the open lists are included.
        qint64 rows = 0;
        for (Query *q : shop.main.queries())
            if (q->isOpen())
                rows += q->recordCount();
        print(QStringLiteral("start: lists loaded on the worker in %1 ms (%2 rows), longest stall of this thread %3 ms; %4")
                  .arg(ms(load.wall))
                  .arg(rows)
                  .arg(ms(startGap), memoryLine()));
        for (size_t i = 0; i < changes.size(); ++i) {
            const Result &r = results[i];
            // Both limits must hold: the patch time from its series and the single worst stall of
            // all recorded rounds. The floor is shown for comparison and does not decide.
            const bool met = r.ours.wallMs() <= 50 && r.longestGap <= 100;
            print(QStringLiteral("%1: patch %2; floor %3; commit to patched %4 ms; longest stall %5 ms  (goal <= 50 ms, stall <= 100 ms: %6)")
                      .arg(changes[i].name, times(r.ours, false), times(r.floor, false), ms(r.latency.wallMs()), ms(r.longestGap),
                           met ? QStringLiteral("met") : QStringLiteral("NOT met")));
        }
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "bench_journal: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
