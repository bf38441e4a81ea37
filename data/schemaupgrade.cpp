#include "data/schemaupgrade.h"

#include "base/applog.h"
#include "data/changejournal.h"
#include "data/fbclient.h"

namespace {

constexpr const char *kEvidenceIndex = "UX_RENT_EVID_CISLO";

struct UpgradeStep {
    const char *name;
    // A SELECT whose first value is above 0 when the object is already there.
    const char *present;
    const char *ddl;
};

// Add new steps at the end; data/schema.sql makes the same objects for new databases.
constexpr UpgradeStep kSteps[] = {
    // Two workstations saving an invoice at the same moment must not both get
    // the same invoice number: the database refuses the second one.
    {"UX_INVOICE_CIS_FAKT",
     "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME='UX_INVOICE_CIS_FAKT'",
     "CREATE UNIQUE INDEX UX_INVOICE_CIS_FAKT ON INVOICE (CIS_FAKT)"},
    // The highest identifiers of the rental tables (new identifiers at every
    // rental save, the next evidence number) come from an index instead of a
    // walk over every row.
    {"IX_RENT_ID_DESC", "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME='IX_RENT_ID_DESC'",
     "CREATE DESCENDING INDEX IX_RENT_ID_DESC ON RENT (ID)"},
    {"IX_RENT_GOOD_ID_DESC", "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME='IX_RENT_GOOD_ID_DESC'",
     "CREATE DESCENDING INDEX IX_RENT_GOOD_ID_DESC ON RENT_GOOD (ID)"},
    // (Not needed where the unique evidence-number index below is there.)
    {"IX_RENT_EVID_DESC",
     "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME IN ('IX_RENT_EVID_DESC', 'UX_RENT_EVID_CISLO')",
     "CREATE DESCENDING INDEX IX_RENT_EVID_DESC ON RENT (EVID_CISLO)"},
    // The same for the new identifiers of customers, goods, reservations and
    // invoices and for the next invoice number.
    {"IX_CUSTOMERS_ID_DESC", "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME='IX_CUSTOMERS_ID_DESC'",
     "CREATE DESCENDING INDEX IX_CUSTOMERS_ID_DESC ON CUSTOMERS (ID)"},
    {"IX_GOODS_ID_DESC", "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME='IX_GOODS_ID_DESC'",
     "CREATE DESCENDING INDEX IX_GOODS_ID_DESC ON GOODS (ID)"},
    {"IX_RESERVE_ID_DESC", "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME='IX_RESERVE_ID_DESC'",
     "CREATE DESCENDING INDEX IX_RESERVE_ID_DESC ON RESERVE (ID)"},
    {"IX_INVOICE_ID_DESC", "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME='IX_INVOICE_ID_DESC'",
     "CREATE DESCENDING INDEX IX_INVOICE_ID_DESC ON INVOICE (ID)"},
    {"IX_INVOICE_CIS_DESC", "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME='IX_INVOICE_CIS_DESC'",
     "CREATE DESCENDING INDEX IX_INVOICE_CIS_DESC ON INVOICE (CIS_FAKT)"},
    // Indexes of RENT that no statement needs, each a page more to write through
    // to the disk at every rental save: the ascending evidence-number index
    // (IX_RENT_EVID_DESC answers the look-ups of one number as well) and the
    // one on slot 1's item (no statement looks a rental up by it). The database
    // drops them while other copies run statements on them (those go on
    // working); a drop it refuses is tried again at the next connection.
    {"IX_RENT_EVID dropped",
     "SELECT COUNT(*) FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME='IX_RENT_EVID')",
     "DROP INDEX IX_RENT_EVID"},
    {"IX_RENT_ZBOZI1 dropped",
     "SELECT COUNT(*) FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME='IX_RENT_ZBOZI1')",
     "DROP INDEX IX_RENT_ZBOZI1"},
    // New identifiers come from a generator per table (data/newids.h), so
    // copies saving at once never take the same one.
    {"G_CUSTOMERS_ID", "SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME='G_CUSTOMERS_ID'", "CREATE GENERATOR G_CUSTOMERS_ID"},
    {"G_GOODS_ID", "SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME='G_GOODS_ID'", "CREATE GENERATOR G_GOODS_ID"},
    {"G_RESERVE_ID", "SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME='G_RESERVE_ID'", "CREATE GENERATOR G_RESERVE_ID"},
    {"G_RENT_ID", "SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME='G_RENT_ID'", "CREATE GENERATOR G_RENT_ID"},
    {"G_RENT_GOOD_ID", "SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME='G_RENT_GOOD_ID'", "CREATE GENERATOR G_RENT_GOOD_ID"},
    {"G_INVOICE_ID", "SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME='G_INVOICE_ID'", "CREATE GENERATOR G_INVOICE_ID"},
    {"G_USERS_ID", "SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME='G_USERS_ID'", "CREATE GENERATOR G_USERS_ID"},
    {"G_TEXT_CONTRACT_ID", "SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME='G_TEXT_CONTRACT_ID'", "CREATE GENERATOR G_TEXT_CONTRACT_ID"},
    // One evidence number, one rental, even when two workstations save at the
    // same moment. A database that already holds a number twice cannot get the
    // index: it goes on working as before, and bug.log names the numbers.
    {kEvidenceIndex, "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME='UX_RENT_EVID_CISLO'",
     "CREATE UNIQUE DESCENDING INDEX UX_RENT_EVID_CISLO ON RENT (EVID_CISLO)"},
    // With it there, the plain descending index of the numbers is one index
    // too many to write at every rental save.
    {"IX_RENT_EVID_DESC dropped",
     "SELECT COUNT(*) FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME='IX_RENT_EVID_DESC') "
     "OR NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME='UX_RENT_EVID_CISLO')",
     "DROP INDEX IX_RENT_EVID_DESC"},
    // The earliest rental's start (the years the overviews offer) is the first
    // entry of this index instead of a walk over every rental at each start.
    {"IX_RENT_OD", "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME='IX_RENT_OD'",
     "CREATE INDEX IX_RENT_OD ON RENT (PUJC_OD)"},
};

// The evidence numbers held by more than one rental, as "2 (2x), 7 (3x)".
QString repeatedEvidenceNumbers(db::Attachment &attachment)
{
    QStringList out;
    db::Transaction t(attachment);
    t.start();
    {
        db::Statement q(t, QStringLiteral("SELECT EVID_CISLO, COUNT(*) FROM RENT GROUP BY EVID_CISLO "
                                          "HAVING COUNT(*) > 1 ORDER BY EVID_CISLO"));
        const db::RowSet rows = q.fetchAll();
        for (int r = 0; r < rows.rowCount(); ++r)
            out << QStringLiteral("%1 (%2x)").arg(rows.toString(r, 0)).arg(rows.toInt(r, 1));
    }
    t.commit();
    return out.join(QStringLiteral(", "));
}

} // namespace

QStringList SchemaUpgradeSteps()
{
    QStringList names;
    for (const UpgradeStep &s : kSteps)
        names << QLatin1String(s.name);
    return names;
}

bool UpgradeSchema(db::Attachment &attachment, QString *error)
{
    bool ok = true;
    QStringList reasons;
    for (const UpgradeStep &s : kSteps) {
        try {
            bool present = false;
            {
                db::Transaction t(attachment);
                t.start();
                {
                    db::Statement q(t, QLatin1String(s.present));
                    present = q.scalar().toLongLong() > 0;
                }
                t.commit();
            }
            if (!present)
                attachment.executeImmediate(QLatin1String(s.ddl));
        } catch (const db::DbError &e) {
            ok = false;
            reasons << QLatin1String(s.name) + QStringLiteral(": ") + e.message();
            if (qstrcmp(s.name, kEvidenceIndex) == 0) {
                QString repeated;
                try {
                    repeated = repeatedEvidenceNumbers(attachment);
                } catch (const db::DbError &) {
                }
                AppendLog(QStringLiteral("Evidence numbers held by more than one rental: %1. The database cannot "
                                         "keep the numbers apart until those rentals are given numbers of their own.")
                              .arg(repeated.isEmpty() ? e.message() : repeated));
            }
        }
    }
    // The change journal and the trigger bodies that write it.
    QString journalError;
    if (!ChangeJournal::install(attachment, &journalError)) {
        ok = false;
        reasons << QStringLiteral("CHANGE_LOG: ") + journalError;
    }
    if (error)
        *error = reasons.join(QLatin1Char('\n'));
    return ok;
}
