// What the parts of the program need from the main window. The main window
// (app/) implements it; customers, goods, rentals and the other parts reach it
// only through Host(), never through the main window's own class.
#pragma once

#include <QPoint>
#include <QString>
#include <functional>

class QAbstractItemView;
class QAction;
class QMdiSubWindow;
class QMenu;
class QWidget;
class QObject;

class MainHost {
public:
    virtual ~MainHost();

    // The main window itself, as the parent of dialogs and panels.
    virtual QWidget *hostWidget() = 0;
    // A menu or toolbar command of the main window by its object name
    // ("mnuWindowsViewCustomers", "btnNovyZakaznik", "Prihlas"); null when unknown.
    virtual QAction *command(const QString &objectName) const = 0;

    // A list window in the MDI area.
    virtual QMdiSubWindow *AddChildWindow(QWidget *child) = 0;
    // An MDI child's own menu, shown in the main menu while the child is active.
    virtual void RegisterChildMenu(QWidget *child, QMenu *menu) = 0;
    // Items usable only with the database open (enabled when it opens).
    virtual void RegisterDataBound(QObject *item) = 0;
    // A grid's context menu, attached while the database is open.
    virtual void RegisterGridMenu(QAbstractItemView *grid, QMenu *menu) = 0;
    // Rebuilding a list's own view after the database opens; lower order first
    // (customers 10, goods 20, invoice book 30, rentals 40).
    virtual void RegisterViewRebuild(int order, std::function<void()> rebuild) = 0;
    // A floating panel restored at the first show from its settings.
    struct PanelEntry {
        QWidget *panel;
        QAction *menuItem;
        std::function<bool()> visibleSetting;
        std::function<QPoint()> position;
    };
    virtual void RegisterPanel(const PanelEntry &entry) = 0;

    // Opening the database, and reloading the lists after a change.
    virtual void ConnectOpenDB() = 0;
    virtual bool RefreshViews(bool customers, bool goods, bool rentals, bool users, bool invoices) = 0;
    void RefreshAll() { RefreshViews(true, true, true, true, true); }
    // The caption and the login commands after a login or logout.
    virtual void ShowLoginState(bool loggedIn) = 0;
    virtual void UpdateMainCaption() = 0;
    virtual void showBackground() = 0;
    virtual bool inTray() const = 0;

    // Hooks the parts fill and the main window calls.
    std::function<void()> autoLogin;
    std::function<void()> loginDialog;
    std::function<void()> showSettingsDialog;
    std::function<void()> showCompanyDetails;
    std::function<void()> showInvoiceBook;
    std::function<void()> showMessages;
    std::function<void(bool checkVersion, bool downloadMessages)> showUpdater;
    std::function<void()> newRental, newCustomer, newGood;
    // Run once the start is over: the goods inspection timer, and the update
    // window when automatic checks are on.
    std::function<void()> enableInspectionTimer;
    std::function<void()> runUpdateWindow;
    // The events panel (its own part of the program sets it).
    QWidget *eventsPanel = nullptr;
    std::function<void()> eventsPanelShowRoutine;
};

// The main window, or null before it exists and after it is gone.
MainHost *Host();
void SetHost(MainHost *host);

// Every window of the program has been created (false during the start, when
// windows must not yet react to data).
bool FormsReady();
void SetFormsReady(bool ready);
