#include "app/program.h"

#include "app/termsignals.h"
#include "base/appexception.h"
#include "base/applog.h"
#include "base/dialogs.h"
#include "app/instancesocket.h"
#include "app/newdatabase.h"
#include "base/settings.h"
#include "base/stallwatch.h"
#include "app/splash.h"
#include "base/windowplace.h"
#include "lists/textinput.h"
#include "app/zelmanto.h"
#include "data/datamodule_main.h"
#include "data/datamodules.h"
#include "customers/install.h"
#include "import/install.h"
#include "labels/install.h"
#include "contracts/install.h"
#include "events/install.h"
#include "planner/install.h"
#include "invoicing/install.h"
#include "online/install.h"
#include "goods/install.h"
#include "rentals/install.h"
#include "rentals/install_editor.h"
#include "settings/install.h"
#include "users/install.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <cstdlib>

namespace {
Program *g_program = nullptr;
}

Program::Program(bool tray) : trayStart(tray)
{
    g_program = this;
}

Program::~Program()
{
    others.clear();
    dataModuleUser.reset();
    dataModuleZakaznik.reset();
    dataModuleFaktura.reset();
    dataModuleZbozi.reset();
    dataModuleVypujcka.reset();
    delete main;
    main = nullptr;
    dataModuleMain.reset();
    if (g_program == this) {
        g_program = nullptr;
        SetFormsReady(true);
        BeforeMessageHook() = nullptr;
        SetEndingUnattended(false);
    }
}

Program *Program::instance()
{
    return g_program;
}

void Program::created(const QString &name)
{
    creationLog << name;
}

void Program::turn()
{
    // The splash repaints and timers run between the windows being made, so the
    // window thread is never held for the whole creation. Input waits: nothing
    // the user can reach is there yet.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void Program::CreateWindowsAndModules()
{
    formsReady = false;
    SetFormsReady(false);
    InstallTextInputChecks();
    main = new TZelmanto(trayStart);
    created(QStringLiteral("TZelmanto"));
    turn();
    // Tpanel_zakazky: the rentals filter panel.
    dataModuleMain = std::make_unique<TDataModule_main>();
    created(QStringLiteral("TDataModule_main"));
    dataModuleVypujcka = std::make_unique<TDataModule_vypujcka>(*dataModuleMain);
    created(QStringLiteral("TDataModule_vypujcka"));
    dataModuleZbozi = std::make_unique<TDataModule_zbozi>(*dataModuleMain);
    created(QStringLiteral("TDataModule_zbozi"));
    dataModuleFaktura = std::make_unique<TDataModule_faktura>(*dataModuleMain);
    created(QStringLiteral("TDataModule_faktura"));
    // Tfrm_customers: the customers list.
    dataModuleZakaznik = std::make_unique<TDataModule_zakaznik>(*dataModuleMain);
    created(QStringLiteral("TDataModule_zakaznik"));
    // Tfrm_customers (the list is its own window in the MDI area), Tfrm_zakaznik, Tpanel_zakaznici.
    turn();
    InstallCustomers(*main);
    created(QStringLiteral("Tfrm_customers"));
    // Tfrm_good, Tfrm_goods, Tpanel_zbozi.
    turn();
    InstallGoods(*main);
    created(QStringLiteral("Tfrm_goods"));
    // Tfrm_vypujcka: the rental editor (after the goods).
    turn();
    InstallRentalEditor(*main);
    created(QStringLiteral("Tfrm_vypujcka"));
    // Tfrm_vypujcky (the rentals list, its own window in the MDI area), Tpanel_zakazky.
    turn();
    InstallRentals(*main);
    created(QStringLiteral("Tfrm_vypujcky"));
    // Tfrm_zakaznik, Tfrm_good, Tfrm_vypujcka, Tfrm_knihaFakt, Tfrm_vypujcky, Tpanel_zbozi,
    // Tpanel_zakaznici, Tfrm_my, Tfrm_goods, Tpanel_udalosti, Tfrm_vystavFakt, Treport_faktura,
    // Treport_prehledFakt, Treport_smlouva, Treport_smlouvaText: their parts add them here.
    // Tfrm_knihaFakt, Tfrm_vystavFakt, Treport_faktura, Treport_prehledFakt.
    turn();
    InstallInvoicing(*main);
    created(QStringLiteral("Tfrm_knihaFakt"));
    // Tfrm_my, Treport_smlouva, Treport_smlouvaText: the company details and the contract printouts.
    InstallContracts(*main);
    created(QStringLiteral("Tfrm_my"));
    created(QStringLiteral("Treport_smlouva"));
    created(QStringLiteral("Treport_smlouvaText"));
    // Tpanel_udalosti: the events panel.
    InstallEvents(*main);
    created(QStringLiteral("Tpanel_udalosti"));
    // Tfrm_planner: goods and days at a glance.
    turn();
    InstallPlanner(*main);
    // The update window and the news messages (made for each use).
    InstallOnline(*main);
    // The settings dialog comes after every window whose texts it sets: creating
    // it applies the chosen language to all of them.
    turn();
    InstallSettings(*main);
    created(QStringLiteral("Tfrm_nastaveni"));
    dataModuleUser = std::make_unique<TDataModule_user>(*dataModuleMain);
    created(QStringLiteral("TDataModule_user"));
    turn();
    InstallUsers(*main);
    // Data → import of customers and goods from files.
    InstallImport(*main);
    // The goods list's label sheets.
    InstallLabels(*main);
    formsReady = true;
    SetFormsReady(true);

    // Every committed change, by this copy or another, reloads the views.
    QObject::connect(dataModuleMain.get(), &TDataModule_main::databaseChanged, main, [] {
        if (Settings.Db.Connected && Zelmanto)
            Zelmanto->RefreshAll();
    });
    // A commit that changed nothing and every rollback post no event: the
    // lists reload all the same.
    QObject::connect(dataModuleMain.get(), &TDataModule_main::reloadNeeded, main, [m = main] { m->ReloadSoon(); });
    QObject::connect(dataModuleMain.get(), &TDataModule_main::connectionStateChanged, main,
                     [m = main](bool lost) { m->ShowConnectionState(lost); });
}

void Program::ConnectAndPlace()
{
    main->connectProgress = [this](const QString &text) {
        if (splash)
            splash->setMessage(text);
    };
    Settings.Db.Connected = false;
    dataModuleMain->attemptCounter = 0;
    main->ConnectOpenDB();
}

void Program::ShowSplash()
{
    if (trayStart)
        return;
    splash = std::make_unique<Tfrm_screen>();
    splash->show();
    splash->setMessage(QStringLiteral("starting application..."));
    // The splash stays on top: it goes before any message, which would hide behind it.
    BeforeMessageHook() = [this] {
        if (splash) {
            splash->hide();
            splash.reset();
        }
    };
    QCoreApplication::processEvents();
    m_splashTick.start();
}

bool Program::FinishStart(int splashMs)
{
    if (!trayStart) {
        while (splash && m_splashTick.isValid() && m_splashTick.elapsed() < splashMs) {
            QCoreApplication::processEvents();
            if (TerminateRequested())
                return false;
            QThread::msleep(10);
        }
        if (splash) {
            splash->hide();
            splash.reset();
        }
        main->show();
    } else {
        if (main->eventsPanel) {
            PlaceWindow(main->eventsPanel, QPoint(Settings.PanelEventsLeft, Settings.PanelEventsTop));
            if (Settings.PanelEvents && Settings.Db.Connected)
                main->eventsPanel->show();
        }
        if (Settings.Db.Connected)
            main->RefreshAll();
        Settings.TrayState = QStringLiteral("hide");
        // No notification area to wait in: the task bar holds the program.
        if (!TZelmanto::TrayAvailable()())
            main->showMinimized();
    }
    if (main->enableInspectionTimer)
        main->enableInspectionTimer();
    if ((Settings.UpdateSW.AutoCheckVersion || Settings.UpdateSW.AutoDownloadMessages) && main->runUpdateWindow)
        main->runUpdateWindow();
    return !TerminateRequested();
}

void Program::EndOnSignal(int signal)
{
    if (m_signal)
        return;
    AppendLog(QStringLiteral("Program ended by ") + SignalName(signal));
    m_signal = signal;
    // Nobody may be at the computer: nothing from here on waits for an answer.
    SetEndingUnattended(true);
    if (main && (started || main->isVisible())) {
        // The close box's own step: settings, automatic backup, quit.
        main->close();
        // Every event loop ends, a modal window's too (its exec returns at once,
        // and so does any later one): also before the main loop has started,
        // where quit() alone does nothing.
        QCoreApplication::exit(0);
        return;
    }
    // During the start: it stops at its next step, and the destructors close
    // the database.
    TerminateApplication(0);
}

int RunProgram(int &argc, char **argv)
{
    KolvexApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    // With KOLVEX_STALL_LOG set: every hold-up of the window thread is written down.
    StallWatch::StartFromEnvironment();
    const bool tray = argc > 1 && QString::fromLocal8Bit(argv[1]) == QLatin1String("-m");
    Program program(tray);
    TerminationSignals termSignals;
    termSignals.onSignal = [&program](int signal) { program.EndOnSignal(signal); };
    // A signal that came before the window system was there (the handlers are
    // set by main's first step) ends the start at its next step; so does one
    // that comes while a step runs without the event loop.
    const auto ending = [&program] {
        if (const int sig = TerminationSignals::Received(); sig && !program.endedBySignal())
            program.EndOnSignal(sig);
        return TerminateRequested() || program.endedBySignal();
    };
    // Every error before the event loop goes through the same handler as the
    // later ones: a line in bug.log and a message, then the program ends.
    try {
        if (ending())
            return 0;
        program.ShowSplash();
        QCoreApplication::setApplicationName(QStringLiteral("Kolvex"));
        // The desktop entry the installed package brings (its icon on the task bar).
        QGuiApplication::setDesktopFileName(QStringLiteral("kolvex07"));
        if (ending())
            return 0;
        program.CreateWindowsAndModules();
        if (ending())
            return 0;
        InstanceSocket socket;
        socket.listen();
        if (program.splash)
            program.splash->setMessage(QStringLiteral("connecting with database..."));
        // An installed copy's first start: the database is made in the user's
        // data folder, the administrator's password asked in a window.
        if (!ending())
            OfferNewDatabase();
        if (!ending())
            program.ConnectAndPlace();
        // The database engine is loaded by now and has put its own handlers on
        // SIGINT and SIGTERM: ours take their place again.
        TerminationSignals::Install();
        if (!TerminateRequested() && !program.endedBySignal() && program.FinishStart(kSplashMinimumMs)
            && !TerminateRequested() && !program.endedBySignal()) {
            QTimer::singleShot(0, [] { TerminationSignals::Install(); });
            program.started = true;
            const int code = app.exec();
            return program.endedBySignal() ? 0 : code;
        }
    } catch (const std::exception &e) {
        AppException(QString::fromUtf8(e.what()));
    } catch (...) {
        AppException(QStringLiteral("Unknown error"));
    }
    // Asked to end while starting (a signal, an error): the database is closed
    // by the destructors.
    return program.endedBySignal() ? 0 : TerminateExitCode();
}
