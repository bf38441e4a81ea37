#include "import/importer.h"

#include "base/language.h"
#include "data/datamodule_main.h"
#include "data/fbclient.h"
#include "data/newids.h"
#include "data/query.h"
#include "data/writeunit.h"

namespace {
struct ImportCancelled {};

QStringList codebook(SqlExecutor &sql, const QString &statement)
{
    QStringList names;
    const db::RowSet r = sql.select(statement);
    for (int i = 0; i < r.rowCount(); ++i)
        names << r.toString(i, 0).trimmed();
    return names;
}
} // namespace

ImportContext LoadImportContext(TDataModule_main &main, ImportKind kind)
{
    SqlExecutor sql(main);
    ImportContext c;
    c.now = QDateTime::currentDateTime();
    if (kind == ImportKind::Customers) {
        const db::RowSet t = sql.select(QStringLiteral("SELECT TYP, SLEVA FROM TYPE_CUSTOMER ORDER BY ID"));
        for (int i = 0; i < t.rowCount(); ++i) {
            c.types << t.toString(i, 0).trimmed();
            c.typeDiscounts << int(t.toInt(i, 1));
        }
        const db::RowSet r = sql.select(QStringLiteral("SELECT ICO, JMENO, RODNE_CIS FROM CUSTOMERS WHERE ID > 0"));
        for (int i = 0; i < r.rowCount(); ++i) {
            const QString ico = DuplicateKey(r.toString(i, 0));
            if (!ico.isEmpty())
                c.customerIcos.insert(ico);
            const QString birth = DuplicateKey(r.toString(i, 2));
            if (!birth.isEmpty())
                c.customerNameBirth.insert(DuplicateKey(r.toString(i, 1)) + u'\t' + birth);
        }
    } else {
        c.types = codebook(sql, QStringLiteral("SELECT TYP FROM TYPE_GOOD ORDER BY ID"));
        c.states = codebook(sql, QStringLiteral("SELECT STAV FROM STATE_GOOD ORDER BY ID"));
        const db::RowSet r = sql.select(QStringLiteral("SELECT KOD1 FROM GOODS WHERE ID > 0"));
        for (int i = 0; i < r.rowCount(); ++i) {
            const QString code = DuplicateKey(r.toString(i, 0));
            if (!code.isEmpty())
                c.goodsCodes.insert(code);
        }
    }
    return c;
}

QString ProblemText(const RowProblem &p)
{
    const QString section = QStringLiteral("Import");
    QString text = Tr(section, QStringLiteral("Why") + p.reason, p.reason);
    text.replace(QStringLiteral("%s"), p.value);
    if (!p.field.isEmpty())
        text = Tr(section, p.field, p.field) + QStringLiteral(": ") + text;
    return text;
}

QString ReportLine(const PreparedRow &row)
{
    QStringList why;
    for (const RowProblem &p : row.problems)
        why << ProblemText(p);
    return Tr(QStringLiteral("Import"), QStringLiteral("Line"), QStringLiteral("Line %s")).replace(QStringLiteral("%s"), QString::number(row.line))
           + QStringLiteral(": ") + why.join(QStringLiteral("; "));
}

ImportOutcome RunImport(TDataModule_main &main, ImportKind kind, const QList<PreparedRow> &rows, bool skipDuplicates,
                        const ImportProgress &progress)
{
    ImportOutcome out;
    QList<const PreparedRow *> store;
    for (const PreparedRow &row : rows) {
        const bool storableDuplicate = row.duplicate && kind == ImportKind::Customers;
        if (row.ok() || (storableDuplicate && !skipDuplicates)) {
            store << &row;
        } else {
            if (row.duplicate && storableDuplicate)
                ++out.skipped;
            else
                ++out.refused;
            out.report << ReportLine(row);
        }
    }
    if (store.isEmpty())
        return out;

    const QString table = kind == ImportKind::Customers ? QStringLiteral("CUSTOMERS") : QStringLiteral("GOODS");
    QStringList columns = store.first()->columns;
    columns << QStringLiteral("ID");
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(u','), marks.join(u','));
    const int total = int(store.size());
    try {
        out.committed = RunWrite(main, [&] {
            SqlExecutor sql(main);
            const int first = NextIds(sql, kind == ImportKind::Customers ? KeyColumn::CustomerId : KeyColumn::GoodId, total);
            // One prepared statement for every row.
            db::Statement st(main.transaction(), insert);
            for (int i = 0; i < total; ++i) {
                QVariantList values = store[i]->values;
                values << first + i;
                st.execute(values);
                if (progress && (i % 250 == 0 || i + 1 == total) && !progress(i + 1, total))
                    throw ImportCancelled{};
            }
            main.noteRowsWritten(total);
        });
    } catch (const ImportCancelled &) {
        out.cancelled = true;
        out.committed = false;
    }
    if (out.committed)
        out.imported = total;
    return out;
}
