// TZelmanto, the main window: the MDI area with the list windows, menus and
// toolbar, the status bar, the tray icon, opening the database, reloading the
// views after every change, and the shut-down.
#pragma once

#include "app/language.h"

#include <QMainWindow>
#include <functional>
#include <vector>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QSystemTrayIcon;
class QToolBar;
class QAbstractItemView;

class TZelmanto : public QMainWindow, public Localizable {
    Q_OBJECT
public:
    // trayStart: the program was started with "-m".
    explicit TZelmanto(bool trayStart, QWidget *parent = nullptr);
    ~TZelmanto() override;

    // Components (object names as given).
    QMdiArea *mdiArea = nullptr;
    QLabel *imgBackground = nullptr;
    QToolBar *ToolBarUp1 = nullptr;
    QLabel *StatusPanel[3] = {};
    QSystemTrayIcon *JvTrayIcon1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *N11, *Zobrazovatpaneludlost1, *Koecn1;
    QMenu *mnuData, *mnuDataUsers, *mnuSettings, *mnuWindows, *mnuWindowsPanely, *mnuHelp;
    QAction *mnuDataReload, *mnuDataZpravy, *mnuDataZpravyAkt, *mnuDataBackup, *mnuDataRestore, *mnuDataAktualizaceSW;
    QAction *Prihlas, *Odhlas, *NastavUser, *Pehledy1;
    QAction *mnuToolsSettings, *mnuToolsOur;
    QAction *mnuWindowsCascade, *mnuWindowsTile, *mnuWindowsArrange, *mnuWindowsKnihaFakt;
    QAction *mnuWindowsRents, *mnuWindowsViewGoods, *mnuWindowsViewCustomers, *mnuWindowsViewEvents, *mnuWindowsViewTool;
    QAction *mnuHlpManual, *mnuHlpHowTo, *mnuHlpBug, *mnuHlpWish, *mnuHlpAbout;
    QAction *btnReload, *btnNovaZakazka, *btnNovyZakaznik, *btnNoveZbozi, *btnZaloha, *btnKnihaFaktur, *btnSetup,
        *btnAbout, *btnMinimalized, *btnAppClose;

    void ConnectOpenDB();
    void DisableDataViews();
    // Commits, restarts the shared transaction and reopens the selected groups of
    // queries. Answers false after an error (the data commands are then off).
    bool RefreshViews(bool customers, bool goods, bool rentals, bool users, bool invoices);
    void RefreshAll() { RefreshViews(true, true, true, true, true); }
    void UpdateMainCaption();
    void showBackground();
    void Jazyk() override;

    // Going to the tray and back.
    void btnMinimalizedClick();
    void N11Click();
    void ZobrazovatpaneludlostClick(bool checked);
    bool inTray() const;

    // What the other parts of the program plug in.
    // Items that are usable only with the database open (enabled by ConnectOpenDB).
    void RegisterDataBound(QObject *item);
    // A grid's context menu, attached while the database is open.
    void RegisterGridMenu(QAbstractItemView *grid, QMenu *menu);
    // Rebuilding a list's own view after the database opens; lower order first
    // (customers 10, goods 20, invoice book 30, rentals 40); the filter panels'
    // codebook boxes follow (settings/codebookfilters.h).
    void RegisterViewRebuild(int order, std::function<void()> rebuild);
    // A floating panel restored at the first show from its settings.
    struct PanelEntry {
        QWidget *panel;
        QAction *menuItem;
        std::function<bool()> visibleSetting;
        std::function<QPoint()> position;
    };
    void RegisterPanel(const PanelEntry &entry);
    // An MDI child's own menu, shown in the main menu while the child is active.
    void RegisterChildMenu(QWidget *child, QMenu *menu);
    QMdiSubWindow *AddChildWindow(QWidget *child);
    // The events panel (its own part of the program sets it).
    QWidget *eventsPanel = nullptr;
    std::function<void()> eventsPanelShowRoutine;

    // Hooks that the users part fills: automatic login at each show and the
    // login dialog when ViewLogScreen is on and nobody is logged in.
    std::function<void()> autoLogin;
    std::function<void()> loginDialog;
    // The settings dialog and the other windows reached from the menu.
    std::function<void()> showSettingsDialog;
    std::function<void()> showCompanyDetails;
    std::function<void()> showInvoiceBook;
    std::function<void()> showMessages;
    std::function<void(bool checkVersion, bool downloadMessages)> showUpdater;
    std::function<void()> newRental, newCustomer, newGood;
    // Restore, when it succeeded, reopens the database (defaults to ConnectOpenDB).
    QString helpAddress(const QString &key) const;

    bool firstShow() const { return m_firstShow; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createActions();
    void createMenus();
    void createToolBar();
    void createStatusBar();
    void createTray();
    void setDataCommandsEnabled(bool on);
    void restoreToolbarAndPanels();
    void updateChildMenus();
    void rebuildWindowList();
    void openHelp(const QString &key);
    void backupOnDemand();
    void restoreFromBackup();
    void placeFromSettings();
    void layoutBackground();
    QAction *action(const char *name, const QString &caption, const QKeySequence &shortcut = {});
    void showAbout();
    void hideToTray();
    void closeAndReopenEventsPanel(bool focus);
    void registerLayoutWriters();
    QList<int> m_layoutWriters;
    QString m_connectedPath;

    bool m_trayStart;
    bool m_firstShow = true;
    std::vector<QObject *> m_dataBound;
    std::vector<std::pair<QAbstractItemView *, QMenu *>> m_gridMenus;
    std::vector<std::pair<int, std::function<void()>>> m_rebuilds;
    std::vector<PanelEntry> m_panels;
    std::vector<std::pair<QWidget *, QMenu *>> m_childMenus;
    QList<QAction *> m_windowListActions;
    QAction *m_childMenuAnchor = nullptr;
};

extern TZelmanto *Zelmanto;
