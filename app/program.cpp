#include "app/program.h"

#include "app/appexception.h"
#include "app/instancesocket.h"
#include "app/settings.h"
#include "app/splash.h"
#include "app/zelmanto.h"
#include "data/datamodule_main.h"
#include "data/datamodules.h"

#include <QElapsedTimer>
#include <QThread>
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
    if (g_program == this)
        g_program = nullptr;
}

Program *Program::instance()
{
    return g_program;
}

void Program::created(const QString &name)
{
    creationLog << name;
}

void Program::CreateWindowsAndModules()
{
    formsReady = false;
    main = new TZelmanto(trayStart);
    created(QStringLiteral("TZelmanto"));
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
    // Tfrm_zakaznik, Tfrm_good, Tfrm_vypujcka, Tfrm_knihaFakt, Tfrm_vypujcky, Tpanel_zbozi,
    // Tpanel_zakaznici, Tfrm_my, Tfrm_goods, Tpanel_udalosti, Tfrm_vystavFakt, Treport_faktura,
    // Treport_prehledFakt, Treport_smlouva, Treport_smlouvaText, Tfrm_nastaveni: their parts add them here.
    dataModuleUser = std::make_unique<TDataModule_user>(*dataModuleMain);
    created(QStringLiteral("TDataModule_user"));
    formsReady = true;

    // Every committed change, by this copy or another, reloads the views.
    QObject::connect(dataModuleMain.get(), &TDataModule_main::databaseChanged, main, [] {
        if (Settings.Db.Connected && Zelmanto)
            Zelmanto->RefreshAll();
    });
}

void Program::ConnectAndPlace()
{
    Settings.Db.Connected = false;
    dataModuleMain->attemptCounter = 0;
    main->ConnectOpenDB();
}

int RunProgram(int &argc, char **argv)
{
    KolvexApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    const bool tray = argc > 1 && QString::fromLocal8Bit(argv[1]) == QLatin1String("-m");
    std::unique_ptr<Tfrm_screen> splash;
    QElapsedTimer tick;
    if (!tray) {
        splash = std::make_unique<Tfrm_screen>();
        splash->show();
        splash->setMessage(QStringLiteral("starting application..."));
        QCoreApplication::processEvents();
        tick.start();
    }
    app.setApplicationDisplayName(QStringLiteral("Kolvex"));

    Program program(tray);
    program.CreateWindowsAndModules();
    InstanceSocket socket;
    socket.listen();

    if (!tray)
        splash->setMessage(QStringLiteral("connecting with database..."));
    program.ConnectAndPlace();

    if (!tray) {
        while (tick.elapsed() < kSplashMinimumMs) {
            QCoreApplication::processEvents();
            if (TerminateRequested())
                std::_Exit(0);
            QThread::msleep(10);
        }
        splash->hide();
        splash.reset();
        program.main->show();
    } else {
        TZelmanto *m = program.main;
        if (m->eventsPanel) {
            m->eventsPanel->move(Settings.PanelEventsLeft, Settings.PanelEventsTop);
            if (Settings.PanelEvents && Settings.Db.Connected)
                m->eventsPanel->show();
        }
        if (Settings.Db.Connected)
            m->RefreshAll();
        Settings.TrayState = QStringLiteral("hide");
    }
    if (program.enableInspectionTimer)
        program.enableInspectionTimer();
    if ((Settings.UpdateSW.AutoCheckVersion || Settings.UpdateSW.AutoDownloadMessages) && program.runUpdateWindow)
        program.runUpdateWindow();
    if (TerminateRequested())
        return 0;
    return app.exec();
}
