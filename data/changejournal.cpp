/*
 * Sets up a change log in the database and turns its entries into sets of changed row IDs.
 * install() creates what the triggers need and then the triggers themselves, which fill the log
 * from then on. start() fixes a position and the holes below it; each read() fetches from the
 * lowest hole upwards, reports what is new and moves the position on. prune() deletes entries by
 * age, and read() gives up after a pause slightly shorter than that age.
 */
#include "data/changejournal.h"

#include "data/fbclient.h"

// Each name goes unquoted into the trigger DDL and is matched, with _EVENT_DB added, against the
// system tables, so it must be upper case and its table needs an ID column. present() compares
// with the size of this list: after a name is added it stays false until install() has made that
// trigger.
const QStringList &ChangeJournal::tables()
{
    static const QStringList names = {
        QStringLiteral("CUSTOMERS"),    QStringLiteral("TYPE_CUSTOMER"), QStringLiteral("GOODS"),
        QStringLiteral("TYPE_GOOD"),    QStringLiteral("STATE_GOOD"),    QStringLiteral("RESERVE"),
        QStringLiteral("RENT"),         QStringLiteral("RENT_GOOD"),     QStringLiteral("INVOICE"),
        QStringLiteral("INVOICE_FORM"), QStringLiteral("TEXT_CONTRACT"), QStringLiteral("KOLVEX"),
        QStringLiteral("USERS"),
    };
    return names;
}

namespace {

// The trigger body: one journal entry per changed row (two when an update
// changes the row's ID), then the event that wakes the other copies.
QString triggerSql(const QString &table)
{
    const QString insert = QStringLiteral("INSERT INTO CHANGE_LOG (SEQ, TABLE_NAME, ROW_ID, KIND, CHANGED_AT) "
                                          "VALUES (GEN_ID(GEN_CHANGE_LOG, 1), '%1', %2, '%3', 'NOW');");
    // An update that changes ID from 5 to 9 logs U for 9 and D for 5, so a list still holding row
    // 5 hears of it too.
    return QStringLiteral("CREATE OR ALTER TRIGGER %1_EVENT_DB FOR %1 ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 0 AS\n"
                          "BEGIN\n"
                          "  IF (DELETING) THEN\n    %2\n"
                          "  ELSE IF (INSERTING) THEN\n    %3\n"
                          "  ELSE BEGIN\n    %4\n    IF (OLD.ID <> NEW.ID) THEN\n      %5\n  END\n"
                          "  POST_EVENT 'EVENT_DB';\n"
                          "END")
        .arg(table, insert.arg(table, QStringLiteral("OLD.ID"), QStringLiteral("D")),
             insert.arg(table, QStringLiteral("NEW.ID"), QStringLiteral("I")),
             insert.arg(table, QStringLiteral("NEW.ID"), QStringLiteral("U")),
             insert.arg(table, QStringLiteral("OLD.ID"), QStringLiteral("D")));
}

qint64 scalarIn(db::Attachment &att, const QString &sql)
{
    db::Transaction t(att);
    t.start();
    qint64 v = 0;
    {
        db::Statement s(t, sql);
        v = s.scalar().toLongLong();
    }
    t.commit();
    return v;
}

} // namespace

bool ChangeJournal::install(db::Attachment &att, QString *error)
{
    QStringList reasons;
    // Runs the DDL only when the query counts 0. An error is kept as a reason and does not stop
    // the next step. The index step turns the test round: RDB$DATABASE has one row, so the count
    // is 0 just when the index exists and has to be dropped.
    auto step = [&](const QString &presentSql, const QString &ddl) {
        try {
            if (scalarIn(att, presentSql) == 0)
                att.executeImmediate(ddl);
        } catch (const db::DbError &e) {
            reasons << e.message();
        }
    };
    step(QStringLiteral("SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME='GEN_CHANGE_LOG'"),
         QStringLiteral("CREATE GENERATOR GEN_CHANGE_LOG"));
    step(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME='CHANGE_LOG'"),
         QStringLiteral("CREATE TABLE CHANGE_LOG (SEQ INTEGER NOT NULL PRIMARY KEY, TABLE_NAME VARCHAR(31) NOT NULL, "
                        "ROW_ID INTEGER, KIND CHAR(1), CHANGED_AT DATE)"));
    // The journal holds about a day of entries: the prune at start reads them
    // all, which is cheaper than an index that every commit would write to.
    step(QStringLiteral("SELECT COUNT(*) FROM RDB$DATABASE WHERE NOT EXISTS "
                        "(SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME='IX_CHANGE_LOG_AT')"),
         QStringLiteral("DROP INDEX IX_CHANGE_LOG_AT"));
    // The trigger bodies use the table and the generator, so they wait until both are there. A
    // trigger whose source already mentions CHANGE_LOG is left as it is: a later edit of
    // triggerSql() does not reach it.
    if (reasons.isEmpty()) {
        for (const QString &table : tables())
            step(QStringLiteral("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME='%1_EVENT_DB' "
                                "AND RDB$TRIGGER_SOURCE CONTAINING 'CHANGE_LOG'")
                     .arg(table),
                 triggerSql(table));
    }
    if (error)
        *error = reasons.join(QLatin1Char('\n'));
    return reasons.isEmpty();
}

bool ChangeJournal::present(db::Transaction &t)
{
    try {
        // System names are padded with blanks, which LIKE counts, hence the TRIM.
        db::Statement s(t, QStringLiteral("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE TRIM(RDB$TRIGGER_NAME) LIKE '%_EVENT_DB' "
                                          "AND RDB$TRIGGER_SOURCE CONTAINING 'CHANGE_LOG'"));
        return s.scalar().toLongLong() >= tables().size();
    } catch (const db::DbError &) {
        return false;
    }
}

int ChangeJournal::prune(db::Attachment &att, const QDateTime &now)
{
    db::Transaction t(att);
    t.start();
    int n = 0;
    try {
        n = db::execSql(t, QStringLiteral("DELETE FROM CHANGE_LOG WHERE CHANGED_AT < ?"), {now.addDays(-1)});
        t.commit();
    } catch (const db::DbError &) {
        t.rollback();
        throw;
    }
    return n;
}

void ChangeJournal::start(db::Transaction &t)
{
    m_gaps.clear();
    db::Statement top(t, QStringLiteral("SELECT MAX(SEQ) FROM CHANGE_LOG"));
    // MAX over an empty table is null and becomes 0: no holes are sought, and the first read()
    // takes every entry.
    m_position = top.scalar().toLongLong();
    // Numbers just below the top that are not in the table were taken by a
    // transaction still running (or rolled back): looked at again later.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (m_position > 0) {
        db::Statement recent(t, QStringLiteral("SELECT SEQ FROM CHANGE_LOG WHERE SEQ > ?"));
        // With position 100 this is 36, so 37 to 99 are checked; with position 10 it is 0.
        const qint64 from = std::max<qint64>(0, m_position - kStartWindow);
        const db::RowSet rows = recent.fetchAll({from});
        QSet<qint64> seen;
        for (int r = 0; r < rows.rowCount(); ++r)
            seen.insert(rows.toInt(r, 0));
        for (qint64 n = from + 1; n < m_position; ++n)
            if (!seen.contains(n))
                m_gaps.emplace(n, now);
    }
    m_lastRead = now;
    m_started = true;
}

ChangeSet ChangeJournal::read(db::Transaction &t, bool *lost)
{
    ChangeSet changes;
    if (lost)
        *lost = false;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Entries older than a day are pruned by any copy at its start: a copy that
    // has not read for that long cannot trust the journal.
    if (m_started && m_lastRead.secsTo(now) > 23 * 3600) {
        if (lost)
            *lost = true;
        // m_lastRead stays as it was, so further reads report the loss too until start() is
        // called. The 23 hours leave an hour's margin before prune()'s one-day limit.
        return changes;
    }
    m_lastRead = now;
    // The map is ordered, so its first key is the lowest hole. With position 100 and a hole at 98,
    // the query takes numbers above 97.
    const qint64 lowest = m_gaps.empty() ? m_position : std::min(m_position, m_gaps.begin()->first - 1);
    db::Statement s(t, QStringLiteral("SELECT SEQ, TABLE_NAME, ROW_ID FROM CHANGE_LOG WHERE SEQ > ? ORDER BY SEQ"));
    const db::RowSet rows = s.fetchAll({lowest});
    qint64 top = m_position;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const qint64 seq = rows.toInt(r, 0);
        // m_position keeps its old value during the loop, so it separates old numbers from new. In
        // that example 98 is reported if it has now appeared, while 99 and 100 are skipped as
        // already reported.
        if (seq <= m_position) {
            // Below the position only the holes are new.
            if (m_gaps.erase(seq) == 0)
                continue;
        } else {
            // After 101, a 104 makes 102 and 103 holes. This relies on the ORDER BY: a lower
            // number arriving late would already count as missing.
            for (qint64 n = top + 1; n < seq; ++n)
                m_gaps.emplace(n, now);
            top = seq;
        }
        if (!rows.isNull(r, 2))
            changes.add(rows.toString(r, 1).trimmed().toUpper(), rows.toInt(r, 2));
    }
    m_position = top;
    // Runs after the rows, so an old hole gets a last chance to fill. Dropping it lets the next
    // query start higher again.
    for (auto it = m_gaps.begin(); it != m_gaps.end();)
        it = it->second.secsTo(now) > kGapLifeSeconds ? m_gaps.erase(it) : std::next(it);
    return changes;
}
