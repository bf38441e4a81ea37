#include "data/schemaupgrade.h"

#include "data/changejournal.h"
#include "data/fbclient.h"

namespace {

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
    {"IX_RENT_EVID_DESC", "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME='IX_RENT_EVID_DESC'",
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
};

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
