// TZelmanto, the main window: the MDI area with the list windows, menus and
// toolbar, the status bar, the tray icon, opening the database, reloading the
// views after every change, and the shut-down.
#pragma once

#include "base/language.h"
#include "base/mainhost.h"

#include <QMainWindow>
#include <functional>
#include <vector>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QProgressBar;
class QSystemTrayIcon;
class QToolBar;
class QAbstractItemView;

class TZelmanto : public QMainWindow, public MainHost, public Localizable {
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

    void ConnectOpenDB() override;
    void DisableDataViews();
    // Commits, restarts the shared transaction and reopens the selected groups of
    // queries. Answers false after an error (the data commands are then off).
    bool RefreshViews(bool customers, bool goods, bool rentals, bool users, bool invoices) override;
    void UpdateMainCaption() override;
    void showBackground() override;
    void ShowLoginState(bool loggedIn) override;
    QWidget *hostWidget() override { return this; }
    QAction *command(const QString &objectName) const override;
    // A commit or rollback that no EVENT_DB follows: reload once control is back
    // in the event loop (several in a row reload once).
    void ReloadSoon();
    // The status bar while the connection to the database is lost, and again
    // once it is back.
    void ShowConnectionState(bool lost);
    // The progress of a background load in the status bar (and the splash); done < 0 hides it.
    void showLoadProgress(int done, int total, const QString &what);
    void Jazyk() override;

    // Going to the tray and back.
    void btnMinimalizedClick();
    void N11Click();
    void ZobrazovatpaneludlostClick(bool checked);
    bool inTray() const override;
    // Whether the desktop has a notification area (tests set their answer).
    // Without one the program minimises to the task bar instead.
    static std::function<bool()> &TrayAvailable();

    // What the other parts of the program plug in (see MainHost).
    void RegisterDataBound(QObject *item) override;
    void RegisterGridMenu(QAbstractItemView *grid, QMenu *menu) override;
    void RegisterViewRebuild(int order, std::function<void()> rebuild) override;
    void RegisterPanel(const PanelEntry &entry) override;
    void RegisterChildMenu(QWidget *child, QMenu *menu) override;
    QMdiSubWindow *AddChildWindow(QWidget *child) override;
    // Restore, when it succeeded, reopens the database (defaults to ConnectOpenDB).
    QString helpAddress(const QString &key) const;

    bool firstShow() const { return m_firstShow; }
    // Shows how the connecting goes ("attempt 2 of 9"); the start points it at the splash.
    std::function<void(const QString &)> connectProgress;
    bool connecting() const { return m_connecting; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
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
    void showFromTray();
    void hidePanelsWithMain();
    void showPanelsWithMain();
    std::vector<QWidget *> m_panelsHiddenWithMain;
    void closeAndReopenEventsPanel(bool focus);
    void registerLayoutWriters();
    QList<int> m_layoutWriters;
    QString m_connectedPath;
    bool m_refreshing = false;
    bool m_connecting = false;
    bool m_reloadPending = false;
    bool m_loadProgressShown = false;
    QProgressBar *m_loadBar = nullptr;

    bool m_trayStart;
    bool m_firstShow = true;
    std::vector<QObject *> m_dataBound;
    std::vector<std::pair<QAbstractItemView *, QMenu *>> m_gridMenus;
    std::vector<std::pair<int, std::function<void()>>> m_rebuilds;
    std::vector<PanelEntry> m_panels;
    std::vector<std::pair<QWidget *, QMenu *>> m_childMenus;
    QList<QAction *> m_windowListActions;
    std::vector<QMdiSubWindow *> m_childWindows;
    QAction *m_childMenuAnchor = nullptr;
};

extern TZelmanto *Zelmanto;
