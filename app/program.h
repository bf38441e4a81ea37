// The windowed program: the start-up sequence, the message loop and the end.
#pragma once

#include <QElapsedTimer>
#include <QStringList>
#include <functional>
#include <memory>

class TZelmanto;
class TDataModule_main;
class TDataModule_vypujcka;
class TDataModule_zbozi;
class TDataModule_faktura;
class TDataModule_zakaznik;
class TDataModule_user;
class QObject;

// Every window and data module of the program, created once in a fixed order
// and kept for the whole run.
class Program {
public:
    explicit Program(bool trayStart);
    ~Program();

    // Creates the windows and data modules in their order; each later part of
    // the program adds its windows in its slot here.
    void CreateWindowsAndModules();
    // The names in the order they were created (the start-up order).
    QStringList creationLog;
    bool formsReady = false;
    bool trayStart;

    TZelmanto *main = nullptr;
    std::unique_ptr<TDataModule_main> dataModuleMain;
    std::unique_ptr<TDataModule_vypujcka> dataModuleVypujcka;
    std::unique_ptr<TDataModule_zbozi> dataModuleZbozi;
    std::unique_ptr<TDataModule_faktura> dataModuleFaktura;
    std::unique_ptr<TDataModule_zakaznik> dataModuleZakaznik;
    std::unique_ptr<TDataModule_user> dataModuleUser;
    // Windows of the later parts, owned here (created by their slot).
    std::vector<std::unique_ptr<QObject>> others;

    // The splash window (not with "-m"), shown before anything is created.
    void ShowSplash();
    // Opens the database (step 5 of the start).
    void ConnectAndPlace();
    // Holds the splash until `splashMs` have passed since it appeared, then shows
    // the main window; with "-m" goes to the tray instead. Then the inspection
    // timer and the update window. False when the program was asked to end.
    bool FinishStart(int splashMs);
    std::unique_ptr<class Tfrm_screen> splash;
    static Program *instance();
    // SIGTERM, SIGINT or SIGHUP: logged, then the program ends in order. Once the
    // main window is up, as its close box does (settings written, backup as
    // configured, open modal windows closed); during the start, the start stops
    // (nothing has changed yet, so nothing is written) and the database is closed.
    void EndOnSignal(int signal);
    bool endedBySignal() const { return m_signal != 0; }
    // The start is over: the message loop runs.
    bool started = false;

private:
    void created(const QString &name);
    // A turn of the event loop between the steps of the creation.
    void turn();
    QElapsedTimer m_splashTick;
    int m_signal = 0;
};

int RunProgram(int &argc, char **argv);
// Milliseconds the splash window stays at least.
inline constexpr int kSplashMinimumMs = 4000;
