// Shared by the benchmarks: the program's data modules on a shop database, the
// statements a reload runs, the floor (the same statements fetched by a minimal
// loop over the native interface), isql-fb as an outside reference, medians and
// the process's memory.
#pragma once

#include "data/datamodule_main.h"
#include "data/datamodules.h"
#include "data/fbclient.h"

#include <QCommandLineParser>
#include <QCoreApplication>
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
#include <ctime>
#include <memory>
#include <optional>
#include <sys/resource.h>
#include <vector>

namespace bench {

// A setting of the test Firebird server on loopback (scripts/fbserver.sh): from
// the environment, else from $KOLVEX_TEST_FBENV or <build>/fbserver/fbserver.env.
inline QString serverValue(const char *key)
{
    if (qEnvironmentVariableIsSet(key))
        return qEnvironmentVariable(key);
    QString file = qEnvironmentVariable("KOLVEX_TEST_FBENV");
    if (file.isEmpty())
        file = QCoreApplication::applicationDirPath() + QStringLiteral("/fbserver/fbserver.env");
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray prefix = QByteArray(key) + '=';
    while (!f.atEnd()) {
        const QByteArray line = f.readLine(4096).trimmed();
        if (line.startsWith(prefix))
            return QString::fromUtf8(line.mid(prefix.size()));
    }
    return {};
}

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

inline double cpuMs()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

inline long minorFaults()
{
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

// CPU time of the finished child processes (isql-fb), user and system.
inline double childCpuMs()
{
    rusage u;
    getrusage(RUSAGE_CHILDREN, &u);
    return (double(u.ru_utime.tv_sec) + double(u.ru_stime.tv_sec)) * 1e3
           + (double(u.ru_utime.tv_usec) + double(u.ru_stime.tv_usec)) / 1e3;
}

// One measurement: wall-clock time, the process's CPU time (steadier when other
// work shares the machine) and the page faults taken (fresh memory touched).
struct Sample {
    double wall = 0, cpu = 0;
    long faults = 0;
    Sample &operator+=(const Sample &o)
    {
        wall += o.wall;
        cpu += o.cpu;
        faults += o.faults;
        return *this;
    }
};

class Meter {
public:
    Meter() { restart(); }
    void restart()
    {
        m_cpu = cpuMs();
        m_faults = minorFaults();
        m_wall.start();
    }
    Sample sample() const { return {msSince(m_wall), cpuMs() - m_cpu, minorFaults() - m_faults}; }

private:
    QElapsedTimer m_wall;
    double m_cpu = 0;
    long m_faults = 0;
};

// Samples of repeated runs, reported by their medians.
struct Series {
    std::vector<double> wall, cpu, faults;
    void add(const Sample &s)
    {
        wall.push_back(s.wall);
        cpu.push_back(s.cpu);
        faults.push_back(double(s.faults));
    }
    double wallMs() const { return median(wall); }
    double cpuMs() const { return median(cpu); }
    long faultCount() const { return long(median(faults)); }
    bool empty() const { return wall.empty(); }
};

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

// The options every benchmark takes: the shop folder, --rounds, --isql-rounds.
struct BenchOptions {
    int rounds = 5;
    int isqlRounds = 1;
    QString folder;
    QString dbFile;
};

// Reads the options (showing the usage on a wrong call) and checks that the
// shop's database exists; nothing when it does not (after saying so).
inline std::optional<BenchOptions> parseBenchOptions(QCoreApplication &app, const char *name, const QString &description,
                                                     const QString &isqlHelp, int defaultIsqlRounds)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(description);
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("Folder holding ZELM07.GDB (see gen_shop)."));
    const QCommandLineOption oRounds(QStringLiteral("rounds"), QStringLiteral("Measured rounds."), QStringLiteral("N"), QStringLiteral("5"));
    const QCommandLineOption oIsql(QStringLiteral("isql-rounds"), isqlHelp, QStringLiteral("N"), QString::number(defaultIsqlRounds));
    parser.addOptions({oRounds, oIsql});
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);
    BenchOptions o;
    o.rounds = std::max(1, parser.value(oRounds).toInt());
    o.isqlRounds = std::max(0, parser.value(oIsql).toInt());
    o.folder = useShopFolder(parser.positionalArguments().first());
    o.dbFile = o.folder + QStringLiteral("/ZELM07.GDB");
    if (!QFileInfo::exists(o.dbFile)) {
        std::fprintf(stderr, "%s: %s does not exist (make it with gen_shop)\n", name, qPrintable(o.dbFile));
        return std::nullopt;
    }
    return o;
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
    // open every module's reload group. Gives the whole and, when asked, the
    // commit and each module on their own.
    Sample refresh(std::vector<Sample> *parts = nullptr)
    {
        Meter whole, part;
        main.CommitWork();
        if (parts) {
            parts->push_back(part.sample());
            part.restart();
        }
        for (DataModuleBase *m : modules()) {
            m->OpenQueries();
            if (parts) {
                parts->push_back(part.sample());
                part.restart();
            }
        }
        return whole.sample();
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
inline Sample floorFetch(db::Transaction &t, const Fetch &f, qint64 *rows = nullptr)
{
    Meter m;
    db::Statement st(t, f.sql);
    const qint64 n = st.fetchCountOnly(f.params);
    if (rows)
        *rows += n;
    return m.sample();
}

// The floor of a whole reload: a commit, then every statement.
inline Sample floorReload(TDataModule_main &main, const std::vector<Fetch> &fetches, qint64 *rows = nullptr)
{
    Meter m;
    main.IBTransaction1.commit();
    db::Transaction &t = main.transaction();
    for (const Fetch &f : fetches)
        floorFetch(t, f, rows);
    return m.sample();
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
// environment (FIREBIRD, FIREBIRD_LOCK) is this process's. Its CPU time is the
// child's. Errors go to *error.
inline Sample runIsql(const QString &database, const QString &statements, QString *error = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    const double cpu0 = childCpuMs();
    QProcess p;
    p.setProgram(QStringLiteral("isql-fb"));
    p.setArguments({QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("WIN1250"), QStringLiteral("-u"),
                    QStringLiteral("SYSDBA"), QStringLiteral("-p"), QStringLiteral("x"), database});
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start();
    p.write(db::win1250::encode(statements + QStringLiteral("QUIT;\n")));
    p.closeWriteChannel();
    p.waitForFinished(-1);
    const Sample result{msSince(timer), childCpuMs() - cpu0, 0};
    const QString err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    if (error)
        *error = p.exitStatus() != QProcess::NormalExit ? QStringLiteral("isql-fb did not finish") : err;
    return result;
}

// isql-fb's start on its own (median of three).
inline Series isqlStart(const QString &database)
{
    Series s;
    for (int i = 0; i < 3; ++i)
        s.add(runIsql(database, QStringLiteral("SELECT 1 FROM RDB$DATABASE;\n")));
    return s;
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

// "wall 12.3 ms, cpu 10.1 ms, 120 faults" for a series.
inline QString times(const Series &s, bool faults = true)
{
    QString out = QStringLiteral("wall %1 ms, cpu %2 ms").arg(ms(s.wallMs()), ms(s.cpuMs()));
    if (faults)
        out += QStringLiteral(", %1 page faults").arg(s.faultCount());
    return out;
}

inline QString ratios(const Series &a, const Series &b)
{
    return QStringLiteral("wall %1, cpu %2").arg(ratio(a.wallMs(), b.wallMs()), ratio(a.cpuMs(), b.cpuMs()));
}

inline QString joined(const std::vector<double> &v)
{
    QStringList l;
    for (double x : v)
        l << ms(x);
    return l.join(QLatin1Char(' '));
}

inline QString memoryLine()
{
    return QStringLiteral("memory: VmHWM (peak) %1 MB, VmRSS (now) %2 MB")
        .arg(QString::number(procStatusKb("VmHWM") / 1024.0, 'f', 1), QString::number(procStatusKb("VmRSS") / 1024.0, 'f', 1));
}

} // namespace bench
