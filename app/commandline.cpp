/*
 * Runs the console side of the program: RunCommandLine picks one action from the arguments and
 * returns its exit code, or nothing so that main goes on to the windows. Code 0 is success, 1
 * means the action was tried and did not succeed, 2 means an unknown option or an unusable
 * password. Results go to stdout, prompts and errors to stderr, through two shared streams.
 * Creating a database settles the password first and leaves the file work to
 * CreateProgramDatabase.
 */
#include "app/commandline.h"

#include "app/instancesocket.h"
#include "app/newdatabase.h"
#include "base/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>
#include <cstdio>
#include <iostream>
#include <termios.h>
#include <unistd.h>

namespace {

// The stream lives until the program's normal exit and writes out its remaining buffer then, so
// lines without Qt::flush still appear. err() works the same way.
QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

// Reads a line from the terminal without echoing it.
QString readSecret(const QString &prompt)
{
    err() << prompt << Qt::flush;
    termios old{};
    const bool tty = tcgetattr(STDIN_FILENO, &old) == 0;
    if (tty) {
        termios quiet = old;
        // Only ECHO is cleared; the terminal's line editing stays, so Backspace works while
        // typing.
        quiet.c_lflag &= tcflag_t(~ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    // Puts back the settings saved above; otherwise the shell would go on without echo after the
    // program ends.
    if (tty)
        tcsetattr(STDIN_FILENO, TCSANOW, &old);
    // The user's Enter was not echoed either, so the line break is written here.
    err() << "\n" << Qt::flush;
    return QString::fromStdString(line);
}

int createDatabase(bool demo)
{
    QString password = qEnvironmentVariable("KOLVEX_CHIEF_PASSWORD");
    // Tests whether the variable is set, not whether it has a value: set to "" it skips the
    // questions and ends at the empty check below with code 2.
    if (!qEnvironmentVariableIsSet("KOLVEX_CHIEF_PASSWORD")) {
        // With input from a pipe or a file there is nobody to ask, so the command stops instead of
        // taking that input as the password.
        if (!isatty(STDIN_FILENO)) {
            err() << "kolvex07: the password of the user \"chief\" is needed. Set KOLVEX_CHIEF_PASSWORD "
                     "or run the command on a terminal.\n";
            return 2;
        }
        password = readSecret(QStringLiteral("Password for the user \"chief\": "));
        const QString again = readSecret(QStringLiteral("The same password again: "));
        if (password != again) {
            err() << "kolvex07: the two passwords differ; nothing was created.\n";
            return 2;
        }
    }
    // The administrator is the one account that can make the others: it never
    // starts without a password (a user may still choose an empty one later).
    if (password.isEmpty()) {
        err() << "kolvex07: the password of the user \"chief\" must not be empty; nothing was created.\n";
        return 2;
    }
    const NewDatabaseResult result = CreateProgramDatabase(password, demo);
    const QString &file = result.file;
    if (result.kind == NewDatabaseResult::Exists) {
        err() << "kolvex07: " << file << " exists already; it is left as it is.\n";
        return 1;
    }
    if (result.kind == NewDatabaseResult::Failed) {
        err() << "kolvex07: the database " << file << " could not be created: " << result.reason << "\n";
        return 1;
    }
    out() << "Created " << file << (demo ? " with the demo shop.\n" : ".\n");
    return 0;
}

} // namespace

QString HelpText()
{
    return QStringLiteral(
        "Usage: kolvex07 [-m]\n"
        "       kolvex07 --create-database [--demo]\n"
        "       kolvex07 --show\n"
        "       kolvex07 --version\n"
        "       kolvex07 --help\n"
        "\n"
        "  -m                 start in the notification area, without the splash window\n"
        "  --create-database  create db/ZELM07.GDB in the program folder with the starter\n"
        "                     rows (refuses to overwrite an existing database)\n"
        "  --demo             with --create-database: add a small demo shop\n"
        "  --show             bring a program that sits in the notification area back\n"
        "                     (for desktops without a notification area)\n"
        "  --version          print the program's version\n"
        "  --help             show this text\n"
        "\n"
        "Environment:\n"
        "  KOLVEX_HOME            the program folder (settings.ini, db/, backups/, bug.log);\n"
        "                         when unset, the executable's folder, or for a copy\n"
        "                         installed as a package $XDG_DATA_HOME/kolvex07\n"
        "                         (~/.local/share/kolvex07) with the settings in\n"
        "                         $XDG_CONFIG_HOME/kolvex07 (~/.config/kolvex07)\n"
        "  KOLVEX_CHIEF_PASSWORD  password of the user \"chief\" for --create-database;\n"
        "                         asked on the terminal when unset\n");
}

std::optional<int> RunCommandLine(const QStringList &arguments)
{
    const QStringList args = arguments.mid(1);
    // The order of these tests is the precedence: "--create-database --help" prints the help and
    // creates nothing.
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        out() << HelpText() << Qt::flush;
        return 0;
    }
    if (args.contains(QStringLiteral("--version"))) {
        // Also what `updater` runs to see that a new executable starts at all.
        out() << "kolvex07 " << KOLVEX_VERSION << "\n" << Qt::flush;
        return 0;
    }
    if (args.contains(QStringLiteral("--show"))) {
        // QCoreApplication keeps referring to argc and argv, so they are declared before app and
        // outlive it. RunProgram has not made its application object yet at this point.
        int argc = 1;
        char name[] = "kolvex07";
        char *argv[] = {name, nullptr};
        QCoreApplication app(argc, argv);
        if (InstanceSocket::send("show"))
            return 0;
        err() << "kolvex07: no running program answered.\n";
        return 1;
    }
    if (args.contains(QStringLiteral("--create-database")))
        return createDatabase(args.contains(QStringLiteral("--demo")));
    // Reached only when no action was asked for, so "--demo" alone is refused with code 2. "-m"
    // has a single dash and passes through to the windowed start.
    for (const QString &a : args) {
        if (a.startsWith(QStringLiteral("--"))) {
            err() << "kolvex07: unknown option " << a << "\n\n" << HelpText() << Qt::flush;
            return 2;
        }
    }
    return std::nullopt;
}
