// Shared by the benchmarks: the program's data modules on a shop database, the
// statements a reload runs, the floor (the same statements fetched by a minimal
// loop over the native interface), isql-fb as an outside reference, medians and
// the process's memory.
#pragma once

#include "data/datamodule_main.h"
#include "data/datamodules.h"
#include "data/fbclient.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QVariant>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace bench {

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline double msSince(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// A field of /proc/self/status in kB (VmHWM: peak resident memory, VmRSS: now).
inline qint64 procStatusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Points the program folder at the shop folder; must run before the data modules exist.
inline QString useShopFolder(const QString &arg)
{
    const QString folder = QDir(arg).absolutePath();
    qputenv("KOLVEX_HOME", folder.toLocal8Bit());
    return folder;
}

// The program's data modules on the shop's database, created in the order a
// reload opens them.
struct Shop {
    TDataModule_main main;
    std::unique_ptr<TDataModule_zakaznik> zakaznik;
    std::unique_ptr<TDataModule_zbozi> zbozi;
    std::unique_ptr<TDataModule_vypujcka> vypujcka;
    std::unique_ptr<TDataModule_user> user;
    std::unique_ptr<TDataModule_faktura> faktura;

    Shop()
    {
        zakaznik = std::make_unique<TDataModule_zakaznik>(main);
        zbozi = std::make_unique<TDataModule_zbozi>(main);
        vypujcka = std::make_unique<TDataModule_vypujcka>(main);
        user = std::make_unique<TDataModule_user>(main);
        faktura = std::make_unique<TDataModule_faktura>(main);
        main.retryPauseMs = 0;
    }
    ~Shop()
    {
        main.CloseDatabase();
        faktura.reset();
        user.reset();
        vypujcka.reset();
        zbozi.reset();
        zakaznik.reset();
    }
    bool connect(const QString &folder)
    {
        if (!main.ConnectDatabase(folder + QLatin1Char('/')))
            return false;
        main.StartTransaction();
        return true;
    }
    std::vector<DataModuleBase *> modules() const
    {
        return {zakaznik.get(), zbozi.get(), vypujcka.get(), user.get(), faktura.get()};
    }
    static const char *moduleName(int i)
    {
        static const char *const names[] = {"zakaznik", "zbozi", "vypujcka", "user", "faktura"};
        return names[i];
    }
    // What RefreshViews does after a commit: commit (closing every query), then
    // open every module's reload group. Fills the times of the commit and of
    // each module when asked.
    void refresh(std::vector<double> *perModule = nullptr)
    {
        QElapsedTimer t;
        t.start();
        main.CommitWork();
        if (perModule) {
            perModule->push_back(msSince(t));
            t.restart();
        }
        for (DataModuleBase *m : modules()) {
            m->OpenQueries();
            if (perModule) {
                perModule->push_back(msSince(t));
                t.restart();
            }
        }
    }
};

// One statement that a reload fetches.
struct Fetch {
    QString name;       // the query's name, or "lookup …" for a rental lookup table
    QString sql;
    QVariantList params;
    Query *query = nullptr; // null for a lookup table
    bool lookup = false;
};

inline const QStringList &rentalLookupSql()
{
    static const QStringList sql{
        QStringLiteral("SELECT ID, CENA1, CENA2, CENA3, ZALOHA, POZNAMKA, ID_ZBOZI FROM RENT_GOOD"),
        QStringLiteral("SELECT ID, NAZEV, ID_TYP FROM GOODS"),
        QStringLiteral("SELECT ID, TYP FROM TYPE_GOOD"),
        QStringLiteral("SELECT ID, JMENO, FIRMA, ICO, DIC, FA_ULICE, FA_CISLO, FA_MESTO, FA_PSC FROM CUSTOMERS"),
        QStringLiteral("SELECT ID, JMENO FROM USERS"),
    };
    return sql;
}

// The statements of a reload, in the order it runs them: every query that is
// open after a reload (the modules register their queries in reload order),
// with the rental lookup tables fetched once before the first rental query.
inline std::vector<Fetch> reloadStatements(Shop &shop)
{
    std::vector<Fetch> out;
    bool lookups = false;
    for (Query *q : shop.main.queries()) {
        if (!q->isOpen())
            continue;
        if (qobject_cast<RentalQuery *>(q) && !lookups) {
            lookups = true;
            for (const QString &sql : rentalLookupSql()) {
                const QString table = sql.section(QStringLiteral(" FROM "), 1).section(QLatin1Char(' '), 0, 0);
                out.push_back({QStringLiteral("lookup ") + table, sql, {}, nullptr, true});
            }
        }
        out.push_back({q->name(), q->sql(), q->params(), q, false});
    }
    return out;
}

// The floor: each statement prepared, executed and every row fetched by the
// minimal loop, nothing stored.
inline double floorFetch(db::Transaction &t, const Fetch &f, qint64 *rows = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    db::Statement st(t, f.sql);
    const qint64 n = st.fetchCountOnly(f.params);
    if (rows)
        *rows += n;
    return msSince(timer);
}

// The floor of a whole reload: a commit, then every statement.
inline double floorReload(TDataModule_main &main, const std::vector<Fetch> &fetches, qint64 *rows = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    main.IBTransaction1.commit();
    db::Transaction &t = main.transaction();
    for (const Fetch &f : fetches)
        floorFetch(t, f, rows);
    return msSince(timer);
}

// A statement parameter written as a literal for isql.
inline QString sqlLiteral(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return v.toString();
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return QLatin1Char('\'') + v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QLatin1Char('\'');
    default: {
        QString s = v.toString();
        s.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QLatin1Char('\'') + s + QLatin1Char('\'');
    }
    }
}

// The statement with its parameters put in as literals, terminated for isql.
inline QString isqlStatement(const Fetch &f)
{
    QString out;
    int p = 0;
    for (QChar c : f.sql) {
        if (c == QLatin1Char('?') && p < f.params.size())
            out += sqlLiteral(f.params[p++]);
        else
            out += c;
    }
    return out + QStringLiteral(";\n");
}

// Runs isql-fb on the database with the statements on its standard input and
// its output going to /dev/null; the time includes isql's own start. The
// environment (FIREBIRD, FIREBIRD_LOCK) is this process's. Errors go to *error.
inline double runIsql(const QString &database, const QString &statements, QString *error = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    QProcess p;
    p.setProgram(QStringLiteral("isql-fb"));
    p.setArguments({QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("WIN1250"), QStringLiteral("-u"),
                    QStringLiteral("SYSDBA"), QStringLiteral("-p"), QStringLiteral("x"), database});
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start();
    p.write(db::win1250::encode(statements + QStringLiteral("QUIT;\n")));
    p.closeWriteChannel();
    p.waitForFinished(-1);
    const double ms = msSince(timer);
    const QString err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    if (error)
        *error = p.exitStatus() != QProcess::NormalExit ? QStringLiteral("isql-fb did not finish") : err;
    return ms;
}

inline double isqlStartMs(const QString &database)
{
    std::vector<double> t;
    for (int i = 0; i < 3; ++i)
        t.push_back(runIsql(database, QStringLiteral("SELECT 1 FROM RDB$DATABASE;\n")));
    return median(t);
}

inline QString ratio(double a, double b)
{
    return b > 0 ? QString::number(a / b, 'f', 2) : QStringLiteral("-");
}

inline void print(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

inline QString ms(double v)
{
    return QString::number(v, 'f', v < 10 ? 2 : 1);
}

inline QString memoryLine()
{
    return QStringLiteral("memory: VmHWM (peak) %1 MB, VmRSS (now) %2 MB")
        .arg(QString::number(procStatusKb("VmHWM") / 1024.0, 'f', 1), QString::number(procStatusKb("VmRSS") / 1024.0, 'f', 1));
}

} // namespace bench
