/*
 * Builds the program's main window and steers what hangs on it: menus, toolbar, MDI list windows,
 * floating panels, the tray icon and the database connection. The constructor makes the widgets
 * first, then loads the settings, places the window and translates it; other code plugs in through
 * the function members and the Register methods. ConnectOpenDB() opens the database, switches the
 * data-bound commands on and starts the refresh, and DisableDataViews() is the way back. Settings
 * is shared state: Settings.Db.Connected decides what may run, and Settings.TrayState tells the
 * tray, panel and language code whether the window counts as hidden.
 */
#include "app/zelmanto.h"

#include "app/about.h"
#include "base/appexception.h"
#include "base/applog.h"
#include "app/backup.h"
#include "base/dialogs.h"
#include "base/programfolder.h"
#include "base/programicon.h"
#include "base/settings.h"
#include "base/shared.h"
#include "base/windowplace.h"
#include "lists/textinput.h"
#include "data/datamodule_main.h"
#include "data/datamodules.h"
#include "data/writeunit.h"
#include "lists/codebookfilters.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QProgressBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QScopeGuard>
#include <algorithm>

// Set by the first window constructed and cleared by that same window's destructor, so it is null
// outside that window's life.
TZelmanto *Zelmanto = nullptr;

namespace {

// Looks a text up in the "frmMain" section. Callers that cannot do with an empty text test for it
// and bring their own fallback.
QString fm(const char *key)
{
    return Tr(QStringLiteral("frmMain"), QLatin1String(key));
}

// A status bar panel draws its sunken box only while it has something to say.
class StatusLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // Skipping the base call leaves out the frame as well as the text, because QLabel draws both.
    // The label still takes up its place, so the neighbouring panels do not move when a text comes
    // or goes.
    void paintEvent(QPaintEvent *event) override
    {
        if (!text().isEmpty())
            QLabel::paintEvent(event);
    }
};

} // namespace

// The order matters. The MDI area comes before the actions, which connect to it; the actions come
// before the menus and the toolbar, which only add them; and the tray menu must exist before its
// check item is set from the loaded settings. Translation runs near the end, when all the objects
// it renames are there.
TZelmanto::TZelmanto(bool trayStart, QWidget *parent) : QMainWindow(parent), m_trayStart(trayStart)
{
    setObjectName(QStringLiteral("TZelmanto"));
    setWindowIcon(ProgramIcon());
    // Only the first window becomes the global one and the host; a further instance leaves both as
    // they are.
    if (!Zelmanto) {
        Zelmanto = this;
        SetHost(this);
    }

    mdiArea = new QMdiArea(this);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setBackground(QColor(0x8a, 0x9b, 0xae));
    setCentralWidget(mdiArea);
    // The label is a child of the viewport and belongs to no layout, so layoutBackground() has to
    // size it by hand. The event filter installed below reports the viewport's resizes for that.
    imgBackground = new QLabel(mdiArea->viewport());
    imgBackground->setObjectName(QStringLiteral("imgBackground"));
    imgBackground->setAlignment(Qt::AlignCenter);
    imgBackground->hide();
    mdiArea->viewport()->installEventFilter(this);
    connect(mdiArea, &QMdiArea::subWindowActivated, this, [this] { updateChildMenus(); });

    createActions();
    createMenus();
    createToolBar();
    createStatusBar();
    createTray();

    // The creation step: tray state, first show, the settings, date formats.
    Settings.TrayState = m_trayStart ? QStringLiteral("hide") : QStringLiteral("show");
    // This item is offered only while the window is in the tray; the tray handlers below show and
    // hide it at each change.
    Zobrazovatpaneludlost1->setVisible(m_trayStart);
    // Makes the next showEvent() call restoreToolbarAndPanels(), which clears the flag again.
    m_firstShow = true;
    Settings.Db.Connected = false;
    JvTrayIcon1->setVisible(QSystemTrayIcon::isSystemTrayAvailable());
    // Everything below that reads Settings depends on this call: the check mark, the window's
    // place, the language and the caption.
    LoadSettings();
    MoveDatabasePasswordToSecretStore();
    Zobrazovatpaneludlost1->setChecked(Settings.PanelEvents);
    placeFromSettings();
    RegisterLocalizable(this);
    registerLayoutWriters();
    Jazyk();
    // New actions start enabled, so the data-bound ones collected by createActions() are switched
    // off here until ConnectOpenDB() succeeds.
    setDataCommandsEnabled(false);
    StatusPanel[0]->setText(fm("STR_NO_CONNECT_DB"));
    UpdateMainCaption();
}

TZelmanto::~TZelmanto()
{
    // The MDI area's children go before it: no menu updates on half-destroyed windows.
    disconnect(mdiArea, nullptr, this, nullptr);
    // The writers capture this window, so they must be gone before its members are; a later save
    // would otherwise call into a destroyed object.
    for (int id : m_layoutWriters)
        UnregisterLayoutWriter(id);
    UnregisterLocalizable(this);
    if (Zelmanto == this)
        Zelmanto = nullptr;
}

// The object name is more than a label: command() finds actions by it, and Jazyk() uses object
// names as text keys, so renaming one breaks both. The window is the parent, which gives the
// action the window's lifetime and lets findChild() reach it.
QAction *TZelmanto::action(const char *name, const QString &caption, const QKeySequence &shortcut)
{
    auto *a = new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    return a;
}

// Creates the commands that the menus and the toolbar share and connects them. Several pairs, such
// as mnuDataReload and btnReload, are separate actions on one handler, so enabling or checking one
// does not touch the other.
void TZelmanto::createActions()
{
    QStyle *st = style();
    mnuDataReload = action("mnuDataReload", QStringLiteral("Aktualizovat data"), QKeySequence(Qt::Key_F5));
    mnuDataZpravy = action("mnuDataZpravy", QStringLiteral("Zprávy"));
    mnuDataZpravyAkt = action("mnuDataZpravyAkt", QStringLiteral("Aktualizace zpráv"));
    mnuDataBackup = action("mnuDataBackup", QStringLiteral("Záloha databáze"));
    mnuDataRestore = action("mnuDataRestore", QStringLiteral("Obnovit ze zálohy"), QKeySequence(Qt::CTRL | Qt::Key_R));
    mnuDataAktualizaceSW = action("mnuDataAktualizaceSW", QStringLiteral("Aktualizace programu"));
    Prihlas = action("Prihlas", QStringLiteral("Přihlásit"));
    Odhlas = action("Odhlas", QStringLiteral("Odhlásit"));
    NastavUser = action("NastavUser", QStringLiteral("Nastavení"));
    Pehledy1 = action("Pehledy1", QStringLiteral("Přehledy"));
    mnuToolsSettings = action("mnuToolsSettings", QStringLiteral("Nastavení programu"));
    mnuToolsOur = action("mnuToolsOur", QStringLiteral("Údajů o nás"));
    mnuWindowsCascade = action("mnuWindowsCascade", QStringLiteral("Kaskáda"));
    mnuWindowsTile = action("mnuWindowsTile", QStringLiteral("Vedle sebe"));
    mnuWindowsArrange = action("mnuWindowsArrange", QStringLiteral("Seřadit minimalizovaná"));
    mnuWindowsKnihaFakt = action("mnuWindowsKnihaFakt", QStringLiteral("Kniha faktur"), QKeySequence(Qt::CTRL | Qt::Key_F));
    mnuWindowsRents = action("mnuWindowsRents", QStringLiteral("Vypůjčky - filtry"));
    mnuWindowsViewGoods = action("mnuWindowsViewGoods", QStringLiteral("Zboží - filtry"));
    mnuWindowsViewCustomers = action("mnuWindowsViewCustomers", QStringLiteral("Zákazníci - filtry"));
    mnuWindowsViewEvents = action("mnuWindowsViewEvents", QStringLiteral("Události"));
    mnuWindowsViewTool = action("mnuWindowsViewTool", QStringLiteral("Nástrojová lišta"));
    for (QAction *a : {mnuWindowsKnihaFakt, mnuWindowsRents, mnuWindowsViewGoods, mnuWindowsViewCustomers,
                       mnuWindowsViewEvents, mnuWindowsViewTool})
        a->setCheckable(true);
    mnuHlpManual = action("mnuHlpManual", QStringLiteral("Uživatelský manuál"), QKeySequence(Qt::Key_F1));
    mnuHlpHowTo = action("mnuHlpHowTo", QStringLiteral("Jak správně hlásit chyby"));
    mnuHlpBug = action("mnuHlpBug", QStringLiteral("Ohlásit chybu"));
    mnuHlpWish = action("mnuHlpWish", QStringLiteral("Poslat návrh na vylepšení / úpravu"));
    mnuHlpAbout = action("mnuHlpAbout", QStringLiteral("O programu"));

    btnNovaZakazka = action("btnNovaZakazka", QStringLiteral("Nová zakázka"));
    btnNovaZakazka->setIcon(st->standardIcon(QStyle::SP_FileIcon));
    btnNovyZakaznik = action("btnNovyZakaznik", QStringLiteral("Nový zákazník"));
    btnNovyZakaznik->setIcon(st->standardIcon(QStyle::SP_FileDialogNewFolder));
    btnNoveZbozi = action("btnNoveZbozi", QStringLiteral("Přidat nové zboží"));
    btnNoveZbozi->setIcon(st->standardIcon(QStyle::SP_FileDialogContentsView));
    btnReload = action("btnReload", QStringLiteral("Aktualizovat data"));
    btnReload->setIcon(st->standardIcon(QStyle::SP_BrowserReload));
    btnZaloha = action("btnZaloha", QStringLiteral("Záloha dat"));
    btnZaloha->setIcon(st->standardIcon(QStyle::SP_DriveHDIcon));
    btnKnihaFaktur = action("btnKnihaFaktur", QStringLiteral("Kniha faktur"));
    btnKnihaFaktur->setIcon(st->standardIcon(QStyle::SP_FileDialogDetailedView));
    btnSetup = action("btnSetup", QStringLiteral("Nastavení"));
    btnSetup->setIcon(st->standardIcon(QStyle::SP_FileDialogListView));
    btnAbout = action("btnAbout", QStringLiteral("Info"));
    btnAbout->setIcon(st->standardIcon(QStyle::SP_MessageBoxInformation));
    btnMinimalized = action("btnMinimalized", QStringLiteral("Minimalizovat"));
    btnMinimalized->setIcon(st->standardIcon(QStyle::SP_TitleBarMinButton));
    btnAppClose = action("btnAppClose", QStringLiteral("Konec"));
    btnAppClose->setIcon(st->standardIcon(QStyle::SP_DialogCloseButton));

    connect(mnuDataReload, &QAction::triggered, this, &TZelmanto::ConnectOpenDB);
    connect(btnReload, &QAction::triggered, this, &TZelmanto::ConnectOpenDB);
    // The show and new functions are filled in from outside. Calling an empty std::function
    // throws, so each handler tests its function first and a command without one does nothing.
    connect(mnuDataZpravy, &QAction::triggered, this, [this] {
        if (showMessages)
            showMessages();
    });
    connect(mnuDataZpravyAkt, &QAction::triggered, this, [this] {
        if (showUpdater)
            showUpdater(false, true);
    });
    connect(mnuDataAktualizaceSW, &QAction::triggered, this, [this] {
        if (showUpdater)
            showUpdater(true, false);
    });
    connect(mnuDataBackup, &QAction::triggered, this, &TZelmanto::backupOnDemand);
    connect(btnZaloha, &QAction::triggered, this, &TZelmanto::backupOnDemand);
    connect(mnuDataRestore, &QAction::triggered, this, &TZelmanto::restoreFromBackup);
    // When there is no connection the first test succeeds and PassLoginGuard() is not called at
    // all; with a connection the guard must agree before the dialog opens.
    auto settingsDialog = [this] {
        // Without a database there are no users to log in and nothing to guard,
        // and the settings dialog is the way to a database that moved.
        if ((!Settings.Db.Connected || PassLoginGuard()) && showSettingsDialog)
            showSettingsDialog();
    };
    connect(mnuToolsSettings, &QAction::triggered, this, settingsDialog);
    connect(btnSetup, &QAction::triggered, this, settingsDialog);
    connect(mnuToolsOur, &QAction::triggered, this, [this] {
        if (showCompanyDetails)
            showCompanyDetails();
    });
    connect(btnNovaZakazka, &QAction::triggered, this, [this] {
        if (newRental)
            newRental();
    });
    connect(btnNovyZakaznik, &QAction::triggered, this, [this] {
        if (newCustomer)
            newCustomer();
    });
    connect(btnNoveZbozi, &QAction::triggered, this, [this] {
        if (newGood)
            newGood();
    });
    connect(mnuWindowsCascade, &QAction::triggered, mdiArea, &QMdiArea::cascadeSubWindows);
    connect(mnuWindowsTile, &QAction::triggered, mdiArea, &QMdiArea::tileSubWindows);
    connect(mnuWindowsArrange, &QAction::triggered, this, [this] {
        // Minimised children lined up along the bottom edge.
        int x = 0;
        const int y = mdiArea->viewport()->height();
        for (QMdiSubWindow *w : mdiArea->subWindowList()) {
            if (!w->isMinimized())
                continue;
            // Puts the lower edge of each minimised child on the lower edge of the viewport, one
            // beside the other. In a viewport 600 high, a child 160 wide and 30 high goes to (0,
            // 570) and the next one starts at x = 160.
            w->move(x, y - w->height());
            x += w->width();
        }
    });
    // A click on the checkable menu item has already flipped its check mark when this runs, so the
    // mark is set explicitly both ways: off when the guard refuses, on otherwise, also after a
    // second click or a click on the toolbar button. setChecked() does not emit triggered, so the
    // handler does not call itself.
    auto invoiceBook = [this] {
        if (!PassLoginGuard()) {
            mnuWindowsKnihaFakt->setChecked(false);
            return;
        }
        mnuWindowsKnihaFakt->setChecked(true);
        if (showInvoiceBook)
            showInvoiceBook();
    };
    connect(mnuWindowsKnihaFakt, &QAction::triggered, this, invoiceBook);
    connect(btnKnihaFaktur, &QAction::triggered, this, invoiceBook);
    // Listens to toggled, not triggered, so that setChecked() from code moves the toolbar too. The
    // toolbar's own visibilityChanged handler sets the check mark back, and the circle ends there
    // because setting an unchanged state emits nothing.
    connect(mnuWindowsViewTool, &QAction::toggled, this, [this](bool on) { ToolBarUp1->setVisible(on); });
    // Uses triggered so that only the user's choice is stored. The setChecked() calls in
    // restoreToolbarAndPanels(), which untick the item when there is no connection, must leave
    // Settings.PanelEventsVisible alone.
    connect(mnuWindowsViewEvents, &QAction::triggered, this, [this](bool on) {
        Settings.PanelEventsVisible = on;
        if (!eventsPanel)
            return;
        if (on) {
            if (eventsPanelShowRoutine)
                eventsPanelShowRoutine();
            else
                eventsPanel->show();
        } else {
            eventsPanel->close();
        }
    });
    connect(mnuHlpManual, &QAction::triggered, this, [this] { openHelp(QStringLiteral("STR_MAIN_MANUAL")); });
    connect(mnuHlpHowTo, &QAction::triggered, this, [this] { openHelp(QStringLiteral("STR_MAIN_HOWTO")); });
    connect(mnuHlpBug, &QAction::triggered, this, [this] { openHelp(QStringLiteral("STR_MAIN_BUG")); });
    connect(mnuHlpWish, &QAction::triggered, this, [this] { openHelp(QStringLiteral("STR_MAIN_WISH")); });
    connect(mnuHlpAbout, &QAction::triggered, this, &TZelmanto::showAbout);
    connect(btnAbout, &QAction::triggered, this, &TZelmanto::showAbout);
    connect(btnMinimalized, &QAction::triggered, this, &TZelmanto::btnMinimalizedClick);
    // The question comes before close(), and close() leads to closeEvent(), which saves the
    // settings and may make the backup. Closing the window by its frame goes straight to
    // closeEvent() without the question.
    connect(btnAppClose, &QAction::triggered, this, [this] {
        AskAndDo(fm("STR_CLOSE_TEXT"), fm("STR_CLOSE_CAPT"), [this] { close(); });
    });

    // Items usable only with the database open.
    for (QObject *o : std::initializer_list<QObject *>{btnNovaZakazka, btnNovyZakaznik, btnNoveZbozi, btnZaloha,
                                                       btnKnihaFaktur, mnuDataBackup, mnuWindowsRents,
                                                       mnuWindowsViewGoods, mnuWindowsViewCustomers,
                                                       mnuWindowsViewEvents, mnuToolsOur})
        m_dataBound.push_back(o);
}

void TZelmanto::createMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("mnuMain"));
    mnuData = bar->addMenu(QStringLiteral("Data"));
    mnuData->setObjectName(QStringLiteral("mnuData"));
    mnuData->addAction(mnuDataReload);
    mnuData->addSeparator();
    mnuData->addAction(mnuDataZpravy);
    mnuData->addAction(mnuDataZpravyAkt);
    mnuData->addSeparator();
    mnuData->addAction(mnuDataBackup);
    mnuData->addAction(mnuDataRestore);
    mnuData->addSeparator();
    mnuData->addAction(mnuDataAktualizaceSW);
    mnuData->addSeparator();
    mnuDataUsers = mnuData->addMenu(QStringLiteral("Uživatelé"));
    mnuDataUsers->setObjectName(QStringLiteral("mnumnuDataUsers"));
    mnuDataUsers->addAction(Prihlas);
    mnuDataUsers->addAction(Odhlas);
    mnuDataUsers->addSeparator();
    mnuDataUsers->addAction(NastavUser);
    mnuDataUsers->addAction(Pehledy1);
    mnuData->addSeparator();
    mnuData->addAction(btnAppClose);

    mnuSettings = bar->addMenu(QStringLiteral("Nastavení"));
    mnuSettings->setObjectName(QStringLiteral("mnuSettings"));
    mnuSettings->addAction(mnuToolsSettings);
    mnuSettings->addAction(mnuToolsOur);

    // The list windows' own menus are inserted before "Okna" while they are active.
    m_childMenuAnchor = nullptr;
    mnuWindows = bar->addMenu(QStringLiteral("Okna"));
    mnuWindows->setObjectName(QStringLiteral("mnuWindows"));
    // RegisterChildMenu() inserts before this action, which keeps the list windows' menus to the
    // left of this one in the order they were registered.
    m_childMenuAnchor = mnuWindows->menuAction();
    mnuWindows->addAction(mnuWindowsCascade);
    mnuWindows->addAction(mnuWindowsTile);
    mnuWindows->addAction(mnuWindowsArrange);
    mnuWindows->addSeparator();
    mnuWindows->addAction(mnuWindowsKnihaFakt);
    mnuWindowsPanely = mnuWindows->addMenu(QStringLiteral("Panely"));
    mnuWindowsPanely->setObjectName(QStringLiteral("mnuWindowsPanely"));
    mnuWindowsPanely->addAction(mnuWindowsRents);
    mnuWindowsPanely->addAction(mnuWindowsViewGoods);
    mnuWindowsPanely->addAction(mnuWindowsViewCustomers);
    mnuWindowsPanely->addAction(mnuWindowsViewEvents);
    mnuWindowsPanely->addSeparator();
    mnuWindowsPanely->addAction(mnuWindowsViewTool);
    mnuWindows->addSeparator();
    // The window list is built anew each time the menu is about to open, so titles and the active
    // mark are current and nothing has to follow the children's changes.
    connect(mnuWindows, &QMenu::aboutToShow, this, &TZelmanto::rebuildWindowList);

    mnuHelp = bar->addMenu(QStringLiteral("Nápověda"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuHelp->addAction(mnuHlpManual);
    mnuHelp->addAction(mnuHlpHowTo);
    mnuHelp->addSeparator();
    mnuHelp->addAction(mnuHlpBug);
    mnuHelp->addAction(mnuHlpWish);
    mnuHelp->addSeparator();
    mnuHelp->addAction(mnuHlpAbout);
}

// Takes out the entries of the last opening and appends one for each MDI child.
// m_windowListActions holds just these entries, so the fixed items above the separator stay.
void TZelmanto::rebuildWindowList()
{
    for (QAction *a : m_windowListActions) {
        mnuWindows->removeAction(a);
        a->deleteLater();
    }
    m_windowListActions.clear();
    int n = 0;
    for (QMdiSubWindow *w : mdiArea->subWindowList()) {
        // The number is the keyboard shortcut within the open menu: a second window titled "ABC"
        // gives "&2 ABC".
        auto *a = new QAction(QStringLiteral("&%1 %2").arg(++n).arg(w->windowTitle()), mnuWindows);
        a->setCheckable(true);
        a->setChecked(w == mdiArea->activeSubWindow());
        // The entry keeps a plain pointer to the window until the next rebuild. That relies on
        // AddChildWindow(), which stops a closed list window from being deleted. showNormal() also
        // brings back a window that is hidden or minimised before it is activated.
        connect(a, &QAction::triggered, this, [this, w] {
            w->showNormal();
            mdiArea->setActiveSubWindow(w);
        });
        mnuWindows->addAction(a);
        m_windowListActions << a;
    }
}

void TZelmanto::createToolBar()
{
    ToolBarUp1 = new QToolBar(QStringLiteral("Nástrojová lišta"), this);
    ToolBarUp1->setObjectName(QStringLiteral("ToolBarUp1"));
    ToolBarUp1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBarUp1->setIconSize(QSize(24, 24));
    addToolBar(Qt::TopToolBarArea, ToolBarUp1);
    ToolBarUp1->addAction(btnNovaZakazka);
    ToolBarUp1->addAction(btnNovyZakaznik);
    ToolBarUp1->addAction(btnNoveZbozi);
    ToolBarUp1->addSeparator();
    ToolBarUp1->addAction(btnKnihaFaktur);
    ToolBarUp1->addAction(btnReload);
    ToolBarUp1->addAction(btnZaloha);
    ToolBarUp1->addSeparator();
    ToolBarUp1->addAction(btnSetup);
    ToolBarUp1->addAction(btnAbout);
    ToolBarUp1->addSeparator();
    ToolBarUp1->addAction(btnMinimalized);
    ToolBarUp1->addAction(btnAppClose);
    // The main commands carry their captions; the rest show icons with tooltips,
    // so the toolbar fits a window of the default size.
    for (QAction *a : {btnReload, btnZaloha, btnSetup, btnAbout, btnMinimalized, btnAppClose})
        if (auto *b = qobject_cast<QToolButton *>(ToolBarUp1->widgetForAction(a)))
            b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Closing the toolbar unchecks its menu item.
    connect(ToolBarUp1, &QToolBar::visibilityChanged, this, [this](bool visible) {
        // The toolbar also becomes invisible when the whole window is hidden to the tray. Without
        // this test that would uncheck the menu item, whose toggled signal would then hide the
        // toolbar itself, and it would be missing when the window came back.
        if (!isHidden())
            mnuWindowsViewTool->setChecked(visible);
    });
}

void TZelmanto::createStatusBar()
{
    QStatusBar *sb = statusBar();
    sb->setObjectName(QStringLiteral("StatusBar"));
    // The first width is a minimum, and that panel alone has a stretch factor, so it takes the
    // spare room for long texts such as the database path. The other two keep exactly 150 and 100
    // pixels.
    const int widths[3] = {410, 150, 100};
    const Qt::Alignment align[3] = {Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignCenter, Qt::AlignRight | Qt::AlignVCenter};
    for (int i = 0; i < 3; ++i) {
        StatusPanel[i] = new StatusLabel(sb);
        StatusPanel[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        if (i == 0)
            StatusPanel[i]->setMinimumWidth(widths[i]);
        else
            StatusPanel[i]->setFixedWidth(widths[i]);
        StatusPanel[i]->setAlignment(align[i]);
        StatusPanel[i]->setFrameShape(QFrame::StyledPanel);
        StatusPanel[i]->setFrameShadow(QFrame::Sunken);
        sb->addWidget(StatusPanel[i], i == 0 ? 1 : 0);
    }
}

// Needs the window icon to be set already, because the tray icon copies it. The icon stays
// invisible here; the constructor shows it where the system has a notification area.
void TZelmanto::createTray()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N11 = PopupMenu1->addAction(QStringLiteral("Show/ Hide"));
    N11->setObjectName(QStringLiteral("N11"));
    Zobrazovatpaneludlost1 = PopupMenu1->addAction(QStringLiteral("Zobrazovat panel událostí"));
    Zobrazovatpaneludlost1->setObjectName(QStringLiteral("Zobrazovatpaneludlost1"));
    Zobrazovatpaneludlost1->setCheckable(true);
    PopupMenu1->addSeparator();
    Koecn1 = PopupMenu1->addAction(QStringLiteral("Konec"));
    Koecn1->setObjectName(QStringLiteral("Koecn1"));
    connect(N11, &QAction::triggered, this, &TZelmanto::N11Click);
    connect(Zobrazovatpaneludlost1, &QAction::triggered, this, &TZelmanto::ZobrazovatpaneludlostClick);
    // Ending from the tray saves nothing and makes no automatic backup.
    connect(Koecn1, &QAction::triggered, this, [] { TerminateApplication(0); });

    JvTrayIcon1 = new QSystemTrayIcon(windowIcon(), this);
    JvTrayIcon1->setObjectName(QStringLiteral("JvTrayIcon1"));
    JvTrayIcon1->setToolTip(QStringLiteral("Program"));
    JvTrayIcon1->setContextMenu(PopupMenu1);
    connect(JvTrayIcon1, &QSystemTrayIcon::activated, this, [](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick)
            ShowInfo(fm("STR_TRAYICON_CLICK"));
    });
}

// Gives the layout saving one callback for each part of the window, so the values are read at the
// moment of saving. The ids are kept because the destructor needs them to take the callbacks back.
void TZelmanto::registerLayoutWriters()
{
    m_layoutWriters << RegisterLayoutWriter(LayoutStep::MainForm, [this](IniFile &ini) {
        // Minimised is tested first because a window minimised from the maximised state carries
        // both flags.
        const WindowShow show = isMinimized() ? WindowShow::Minimized
                                : isMaximized() ? WindowShow::Maximized : WindowShow::Normal;
        WriteWindowLayout(ini, QStringLiteral("MainForm"), show, QRect(StoredWindowPoint(this), size()));
    });
    m_layoutWriters << RegisterLayoutWriter(LayoutStep::ToolBar, [this](IniFile &ini) {
        // isVisibleTo() asks whether the toolbar would show if the window did. A save made while
        // the window is in the tray therefore stores the user's choice, where isVisible() would
        // give false.
        ini.writeBool(QStringLiteral("ToolBar1"), QStringLiteral("Visible"), ToolBarUp1->isVisibleTo(this));
    });
    m_layoutWriters << RegisterLayoutWriter(LayoutStep::PanelEvents, [this](IniFile &ini) {
        // Without an events panel the place read from the settings is written back, so a save does
        // not lose it.
        const QPoint at = eventsPanel ? StoredWindowPoint(eventsPanel) : QPoint(Settings.PanelEventsLeft, Settings.PanelEventsTop);
        WritePanelLayout(ini, QStringLiteral("panelEvents"), mnuWindowsViewEvents->isChecked(), at.x(), at.y());
    });
}

// The normal rectangle is set before the maximised flag, so leaving the maximised state later
// returns to the stored size. The flag is added to the current state, which keeps any other flag
// that is set.
void TZelmanto::placeFromSettings()
{
    const TWindowPlacement &p = Settings.MainForm;
    PlaceWindow(this, QRect(p.Left, p.Top, p.Width, p.Height));
    if (p.maximized())
        setWindowState(windowState() | Qt::WindowMaximized);
}

// Applies the current language to the window and can run again at any time. The texts must be
// loaded first, since every lookup below reads them. Texts that depend on state, like the status
// panel and the tray item, are then worked out anew from that state.
void TZelmanto::Jazyk()
{
    // The main window's texts are the ones the whole program shares.
    LoadLangStr(CurrentLanguage());
    ApplySectionToChildren(this, QStringLiteral("frmMain"));
    for (QMenu *m : {mnuData, mnuSettings, mnuWindows, mnuHelp, mnuDataUsers, mnuWindowsPanely}) {
        const QString t = Tr(QStringLiteral("frmMain"), m->objectName());
        // A menu without a translation keeps the title it has, so no menu ends up blank.
        if (!t.isEmpty())
            m->setTitle(t);
    }
    // The item names what a click will do, not the present state: open while in the tray, hide
    // otherwise.
    N11->setText(inTray() ? fm("popOpenSW") : fm("popHideSW"));
    for (QAction *a : {Zobrazovatpaneludlost1, Koecn1}) {
        const QString t = Tr(QStringLiteral("frmMain"), a->objectName());
        if (!t.isEmpty())
            a->setText(t);
    }
    StatusPanel[0]->setText(Settings.Db.Connected ? fm("STR_CONNECT_DB_ON") + QLatin1Char(' ') + m_connectedPath
                                                  : fm("STR_NO_CONNECT_DB"));
    // Comes after the line above on purpose: while the connection is lost Settings.Db.Connected
    // may still be true, and the "connected" text must then give way.
    if (DataModule_main && DataModule_main->connectionLost())
        ShowConnectionState(true);
    // The present message is passed as the default, so a missing translation leaves it unchanged.
    DuplicateIdMessage() = Tr(QStringLiteral("CommonStrings"), QStringLiteral("STR_DUPLICATE_ID"), DuplicateIdMessage());
    RecordDeletedMessage() = Tr(QStringLiteral("CommonStrings"), QStringLiteral("STR_RECORD_DELETED"), RecordDeletedMessage());
    UpdateMainCaption();
}

// ---------------------------------------------------------------- database

void TZelmanto::setDataCommandsEnabled(bool on)
{
    // The list is kept as QObject pointers because it mixes actions and widgets, which have no
    // common base with setEnabled(). An object that is neither is passed over.
    for (QObject *o : m_dataBound) {
        if (auto *a = qobject_cast<QAction *>(o))
            a->setEnabled(on);
        else if (auto *w = qobject_cast<QWidget *>(o))
            w->setEnabled(on);
    }
    // With CustomContextMenu the grid emits the signal that RegisterGridMenu() connected to the
    // menu; with NoContextMenu it does not, so the menu cannot open without a database.
    for (auto &[grid, menu] : m_gridMenus) {
        grid->setContextMenuPolicy(on ? Qt::CustomContextMenu : Qt::NoContextMenu);
        grid->setProperty("kolvexGridMenuOn", on);
    }
}

// One command with three meanings, checked in this order: a lost connection is tried again, an
// open one is refreshed, and only a closed one goes through the full connection below. Only that
// last path runs the view rebuilds and loads the filters.
void TZelmanto::ConnectOpenDB()
{
    // While the connection is lost, F5 asks for an attempt now; the lists keep
    // their rows.
    if (DataModule_main && DataModule_main->connectionLost()) {
        DataModule_main->reconnectNow();
        return;
    }
    if (Settings.Db.Connected) {
        RefreshAll();
        return;
    }
    TDataModule_main *dm = DataModule_main;
    // The pauses between attempts run the event loop: a second request while
    // one is under way joins it.
    if (!dm || m_connecting)
        return;
    m_connecting = true;
    // Resets the flag on every way out, exceptions included; a flag left set would block all later
    // attempts.
    const auto done = qScopeGuard([this] { m_connecting = false; });
    // Event registration is dropped before connecting. RefreshViews() registers again once the
    // database is open.
    dm->IBEvents1.unregisterEvents();
    StatusPanel[0]->setText(fm("STR_CONNECTING_DB"));
    StatusPanel[0]->repaint();
    dm->user = Settings.Db.Uzivatel;
    dm->password = Settings.Db.Heslo;
    // Passed as a function, so the module reads the path when it needs it and not the value of
    // this moment.
    dm->pathSetting = [] { return Settings.Db.Cesta; };
    // Called between attempts; after attempt 1 the panel shows number 2. The translated pattern
    // gets the number as %1 and the total as %2, while the built-in one puts the connecting text
    // first.
    dm->onRetry = [this](int attempt) {
        // The next attempt's number, of the nine the program makes.
        QString text = fm("STR_CONNECT_ATTEMPT");
        if (text.isEmpty())
            text = QStringLiteral("%1 (%2/%3)").arg(fm("STR_CONNECTING_DB")).arg(attempt + 1).arg(TDataModule_main::kMaxAttempts);
        else
            text = text.arg(attempt + 1).arg(TDataModule_main::kMaxAttempts);
        StatusPanel[0]->setText(text);
        if (connectProgress)
            connectProgress(text);
    };
    // An empty setting stands for the db folder of the program. A path that does not start with a
    // slash is left out of the cleaning below.
    const QString path = Settings.Db.Cesta.isEmpty() ? ProgramPath(QStringLiteral("db/")) : Settings.Db.Cesta;
    // What a killed creation or restore left beside a local database goes first.
    if (path.startsWith(QLatin1Char('/')))
        RemoveDatabaseLeftovers(TDataModule_main::databaseFileName(path));
    if (!dm->ConnectDatabase(Settings.Db.Cesta)) {
        // The engine's own reason (not a database, another on-disk format, no
        // access, a bad lock folder, …) goes under the program's text and into
        // bug.log: without it nobody can tell what to mend.
        const QString reason = dm->lastError();
        AppendLog(fm("STR_DB_NOTCONNECT") + QLatin1Char(' ') + TDataModule_main::databaseFileName(path)
                  + (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason));
        DisableDataViews();
        ShowInfo(reason.isEmpty() ? fm("STR_DB_NOTCONNECT") : fm("STR_DB_NOTCONNECT") + QStringLiteral("\n\n") + reason);
        return;
    }
    // Remembered so that Jazyk() and ShowConnectionState() can write the same status text again
    // later.
    m_connectedPath = path;
    StatusPanel[0]->setText(fm("STR_CONNECT_DB_ON") + QLatin1Char(' ') + path);
    if (eventsPanel && eventsPanel->isVisible() && eventsPanelShowRoutine)
        eventsPanelShowRoutine();
    setDataCommandsEnabled(true);
    Settings.Db.Connected = true;
    RefreshAll();
    // The flag was set just above, but a refresh that fails calls DisableDataViews() and clears
    // it. The rebuilds must not run on closed queries, so it is read once more.
    if (!Settings.Db.Connected)
        return;
    // Lower numbers run first, and the stable sort keeps equal ones in the order they were
    // registered: 20, 10, 20 runs as 10, the first 20, the second 20.
    std::stable_sort(m_rebuilds.begin(), m_rebuilds.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (auto &[order, rebuild] : m_rebuilds)
        rebuild();
    LoadCustomerTypeFilters();
    LoadGoodsTypeStateFilters();
}

// Returns the window to the unconnected state after a failed connection or reload and before
// reconnecting to a restored database. It closes the modules' queries but not the database itself;
// modules that do not exist yet are skipped.
void TZelmanto::DisableDataViews()
{
    StatusPanel[0]->setText(fm("STR_NO_CONNECT_DB"));
    setDataCommandsEnabled(false);
    Settings.Db.Connected = false;
    for (DataModuleBase *m : std::initializer_list<DataModuleBase *>{DataModule_faktura, DataModule_user, DataModule_vypujcka,
                                                                      DataModule_zakaznik, DataModule_zbozi})
        if (m)
            m->CloseQueries();
}

// Commits, starts a new transaction and loads those wanted lists that are closed. True means the
// whole run ended without an error. False has two meanings: after a lost connection the lists and
// Settings.Db.Connected are left alone, while after any other database error DisableDataViews()
// has run.
bool TZelmanto::RefreshViews(bool customers, bool goods, bool rentals, bool users, bool invoices)
{
    TDataModule_main *dm = DataModule_main;
    if (!dm)
        return false;
    // A commit below may close the queries (a database without the change
    // journal): that is this reload, not a new one.
    m_refreshing = true;
    // While the flag is set ReloadSoon() ignores requests, so changes caused by this reload do not
    // start another one. The guard clears it on each return.
    const auto done = qScopeGuard([this] { m_refreshing = false; });
    // Without the connection the lists keep what they show: the reconnect
    // brings them up to date.
    if (dm->connectionLost())
        return false;
    try {
        // Thrown into the handler below, so a closed database takes the same way as a failed
        // query: a message, then the unconnected state.
        if (!dm->IBDatabase1.isOpen())
            throw db::DbError(QStringLiteral("The database is not open."));
        // The open lists are patched with what changed since they were read.
        // Where the journal cannot tell (it stopped after a failed read, or
        // was pruned past this copy's position) the commit closes them and
        // they load whole below, also when no transaction was running: F5
        // always brings every list up to what is committed.
        dm->CommitWork();
        dm->StartTransaction();
        // Runs on each refresh, so the test keeps an existing registration from being made twice.
        if (!dm->IBEvents1.registered())
            dm->IBEvents1.registerEvents(dm->IBDatabase1);
        // The lists not open yet (at start, after a reconnect or a rollback)
        // load on a worker thread; the window keeps running meanwhile and
        // shows the progress, and what follows finds them open.
        std::vector<Query *> closed;
        // Pairs each parameter with its module. A list that is not wanted, a module that does not
        // exist and a query already open all add nothing, so an ordinary F5 often finds nothing to
        // load here.
        const std::pair<bool, DataModuleBase *> groups[] = {{customers, DataModule_zakaznik}, {goods, DataModule_zbozi},
                                                           {rentals, DataModule_vypujcka}, {users, DataModule_user},
                                                           {invoices, DataModule_faktura}};
        for (const auto &[wanted, module] : groups)
            if (wanted && module)
                for (Query *q : module->closedQueries())
                    closed.push_back(q);
        if (!closed.empty()) {
            // Connected once for the life of the window. Connecting at each refresh would add
            // another copy, and every progress report would then be handled several times.
            if (!m_loadProgressShown) {
                m_loadProgressShown = true;
                connect(dm, &TDataModule_main::loadProgress, this, &TZelmanto::showLoadProgress);
                // Every load ends here, also those a list starts by itself
                // (the invoice book, a changed filter) and the hand-over of
                // rows that comes after the wait below.
                connect(dm, &TDataModule_main::loadsDone, this, [this] { showLoadProgress(-1, 0, {}); });
            }
            // A total of 0 skips the loading() test in showLoadProgress(), so an empty bar is
            // already there before the worker has begun.
            showLoadProgress(0, 0, {});
            dm->LoadQueries(closed);
            // When the worker cannot load them, they open here instead.
            dm->waitForLoads();
            showLoadProgress(-1, 0, {});
        }
    } catch (const db::DbError &e) {
        // Either sign is enough: the error itself may tell, or the module may have noticed the
        // loss before. This branch must not call DisableDataViews(), because the lists are to keep
        // their rows until the reconnect.
        if (e.isConnectionLost() || dm->connectionLost()) {
            dm->noteConnectionLost(e.message());
            showLoadProgress(-1, 0, {});
            return false;
        }
        ShowInfo(fm("STR_REOPENDB_ERR"));
        DisableDataViews();
        return false;
    } catch (const std::exception &) {
        ShowInfo(fm("STR_REOPENDB_ERR"));
        DisableDataViews();
        return false;
    }
    return true;
}

// Changes only the text in the status panel. When the loss is over but no database is counted as
// connected, the text stays as it is.
void TZelmanto::ShowConnectionState(bool lost)
{
    if (lost) {
        QString text = fm("STR_CONNECTION_LOST");
        StatusPanel[0]->setText(text.isEmpty() ? QStringLiteral("Connection lost, trying again…") : text);
    } else if (Settings.Db.Connected) {
        StatusPanel[0]->setText(fm("STR_CONNECT_DB_ON") + QLatin1Char(' ') + m_connectedPath);
    }
}

// Searches the window's children at all depths by object name; an unknown name gives null, which
// the caller has to expect.
QAction *TZelmanto::command(const QString &objectName) const
{
    return findChild<QAction *>(objectName);
}

void TZelmanto::ShowLoginState(bool loggedIn)
{
    Prihlas->setEnabled(!loggedIn);
    Odhlas->setEnabled(loggedIn);
    UpdateMainCaption();
}

// A negative done hides the bar; otherwise done and total set it. The bar is made at the first
// call of either kind, so the hiding calls need no test for its existence.
void TZelmanto::showLoadProgress(int done, int total, const QString &what)
{
    if (!m_loadBar) {
        m_loadBar = new QProgressBar(statusBar());
        m_loadBar->setObjectName(QStringLiteral("LoadProgress"));
        m_loadBar->setMaximumWidth(160);
        m_loadBar->setTextVisible(false);
        statusBar()->addPermanentWidget(m_loadBar);
    }
    if (done < 0) {
        m_loadBar->hide();
        return;
    }
    // The worker's last progress can arrive after its rows are in: no bar
    // then, or it would stay full until the next load.
    if (total > 0 && DataModule_main && !DataModule_main->loading())
        return;
    // The upper end is at least 1, because a range of 0 to 0 makes QProgressBar show its endless
    // busy animation. With a total of 0 the bar is simply empty.
    m_loadBar->setRange(0, std::max(total, 1));
    m_loadBar->setValue(done);
    m_loadBar->show();
    QString text = fm("STR_LOADING_DATA");
    if (text.isEmpty())
        text = QStringLiteral("%1 (%2/%3)");
    // The pattern takes the name, the done count and the total, in that order: "ABC", 3 and 8 give
    // "abc (3/8)" with the built-in one. The bar itself carries no text, so this goes into its
    // tooltip.
    text = text.arg(what.toLower()).arg(done).arg(total);
    m_loadBar->setToolTip(text);
    // The opening call with a total of 0 has no count worth reporting, so the progress function is
    // left out then.
    if (connectProgress && total > 0)
        connectProgress(text);
}

// Gathers requests: however many calls come before control returns to the event loop, one timer is
// set and one reload follows. The zero delay also lets the caller finish its own work first.
void TZelmanto::ReloadSoon()
{
    if (m_refreshing || m_reloadPending)
        return;
    m_reloadPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the reload, so that a later change can ask again. The connection is
        // tested here and not at the request, since it may have been closed in between.
        m_reloadPending = false;
        if (Settings.Db.Connected)
            RefreshAll();
    });
}

void TZelmanto::UpdateMainCaption()
{
    QString caption = fm("Caption");
    if (caption.isEmpty())
        caption = QStringLiteral("Kolvex");
    caption += QLatin1Char(' ') + Settings.Version;
    // An id of 0 or less means that nobody is logged in. With a user the title is the program's
    // caption, the version and the name in square brackets.
    if (Settings.User.Id > 0 && !Settings.User.Name.isEmpty())
        caption += QStringLiteral(" [") + Settings.User.Name + QLatin1Char(']');
    setWindowTitle(caption);
}

// --------------------------------------------------------------- background

void TZelmanto::showBackground()
{
    if (Settings.Background.Visible && !Settings.Background.Cesta.isEmpty()) {
        const QPixmap pm(Settings.Background.Cesta);
        // The file must exist and also be readable as a picture; a pixmap that failed to load is
        // null. In either case the setting is cleared below, so the next show does not try again.
        if (QFileInfo::exists(Settings.Background.Cesta) && !pm.isNull()) {
            imgBackground->setPixmap(pm);
            imgBackground->setScaledContents(Settings.Background.Stretch);
            layoutBackground();
            // Moves the label beneath the list windows, which are children of the same viewport.
            imgBackground->lower();
            imgBackground->show();
            return;
        }
        // The picture is gone: switch it off (the file learns it with the next save).
        imgBackground->hide();
        Settings.Background.Visible = false;
        Settings.Background.Cesta.clear();
        return;
    }
    imgBackground->hide();
}

void TZelmanto::layoutBackground()
{
    imgBackground->setGeometry(mdiArea->viewport()->rect());
}

void TZelmanto::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    layoutBackground();
}

// Watches the viewport, to keep the background at its size, and the windows added by
// AddChildWindow(). Nothing is swallowed: each event goes on to the base class.
bool TZelmanto::eventFilter(QObject *watched, QEvent *event)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(watched)) {
        if (std::find(m_childWindows.begin(), m_childWindows.end(), sub) != m_childWindows.end()) {
            if (event->type() == QEvent::Show && sub->widget() && sub->widget()->isHidden())
                sub->widget()->show(); // closing the child window closed the list in it too
            // Put off to the next turn of the event loop, because visibility and the active window
            // are still changing while the event is being handled.
            if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
                QTimer::singleShot(0, this, [this] { updateChildMenus(); });
        }
    }
    if (watched == mdiArea->viewport() && event->type() == QEvent::Resize)
        layoutBackground();
    return QMainWindow::eventFilter(watched, event);
}

// --------------------------------------------------------------- show, close

void TZelmanto::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Spontaneous events come from the window system, for example when the window is restored from
    // the task bar. The steps below belong to a show the program asked for, and would otherwise
    // start the login again.
    if (event->spontaneous())
        return;
    showBackground();
    // A local database is always looked for in the program's own db folder, whatever path was
    // stored.
    if (Settings.Db.Cesta.isEmpty() || Settings.Db.Typ == QLatin1String("Local"))
        Settings.Db.Cesta = ProgramPath(QStringLiteral("db/"));
    if (Settings.Db.Connected) {
        // Puts the commands in the logged-out state first. The automatic login comes before the
        // dialog, so the dialog opens only if the user id is still not above 0 after it.
        Prihlas->setEnabled(true);
        Odhlas->setEnabled(false);
        if (autoLogin)
            autoLogin();
        if (Settings.UserSettings.ViewLogScreen && Settings.User.Id <= 0 && loginDialog)
            loginDialog();
    }
    UpdateMainCaption();
    if (m_firstShow)
        restoreToolbarAndPanels();
    if (isMinimized())
        hidePanelsWithMain(); // started minimised ("-m" without a notification area)
}

// Runs once, at the first show, and puts the toolbar, the panels and their check marks into the
// stored state. Panels must be registered before that; one that comes later gets neither its place
// nor its check mark here.
void TZelmanto::restoreToolbarAndPanels()
{
    // The list windows start filling the work area (not maximised, so the
    // caption stays the program's own), once the area has its size.
    QTimer::singleShot(0, this, [this] {
        const QRect area = mdiArea->viewport()->rect();
        for (QMdiSubWindow *w : mdiArea->subWindowList())
            if (!w->isMaximized() && !w->isMinimized())
                w->setGeometry(area);
    });
    ToolBarUp1->setVisible(Settings.ToolBarVisible);
    mnuWindowsViewTool->setChecked(Settings.ToolBarVisible);
    // At the first start no panel has a stored place: each gets a free spot
    // beside the main window instead of all of them on one point.
    QList<QPoint> places;
    for (const PanelEntry &p : m_panels)
        places << p.position();
    if (!Settings.PanelPlacesStored && !m_panels.empty()) {
        // A frame's caption is not known before the panel is shown: allow for one.
        const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight) + 4;
        QList<QSize> sizes;
        for (const PanelEntry &p : m_panels) {
            p.panel->adjustSize();
            // The caption height is reserved on top of the panel's own size and added again to the
            // spot below. With 28 pixels for the caption, a 200 by 100 panel asks for 200 by 128,
            // and a spot at y = 50 puts its contents at y = 78.
            sizes << p.panel->size() + QSize(0, caption);
        }
        const QRect screenArea = screen() ? screen()->availableGeometry() : QRect(0, 0, 1920, 1080);
        const QList<QPoint> spots = FreePanelSpots(frameGeometry(), sizes, screenArea);
        // Stops at the shorter list: if fewer spots than panels are found, the rest keep the place
        // from their settings.
        for (int i = 0; i < places.size() && i < spots.size(); ++i)
            places[i] = spots[i] + QPoint(0, caption);
    }
    for (size_t i = 0; i < m_panels.size(); ++i) {
        const PanelEntry &p = m_panels[i];
        // A panel wanted by the settings still stays closed without a database, as it would have
        // nothing to show.
        if (p.visibleSetting() && Settings.Db.Connected) {
            p.panel->show();
            p.menuItem->setChecked(true);
        } else {
            p.menuItem->setChecked(false);
        }
        PlaceWindow(p.panel, places.value(qsizetype(i)));
    }
    m_firstShow = false;
    if (!Settings.PanelPlacesStored && !m_panels.empty()) {
        // A panel may grow once its contents arrive (the events panel's first
        // counts): the free spots are measured again with the shown sizes.
        QTimer::singleShot(0, this, [this] {
            QList<QSize> shownSizes;
            QList<PanelEntry> shown;
            for (const PanelEntry &p : m_panels) {
                if (!p.panel->isVisible())
                    continue;
                shown << p;
                // Now that the panel is on screen its frame is known, so the real outer size is
                // used. move() also counts from the frame, which is why no caption is added to the
                // spot this time.
                shownSizes << p.panel->frameGeometry().size();
            }
            if (shown.isEmpty())
                return;
            const QRect screenArea = screen() ? screen()->availableGeometry() : QRect(0, 0, 1920, 1080);
            const QList<QPoint> spots = FreePanelSpots(frameGeometry(), shownSizes, screenArea);
            for (int i = 0; i < shown.size() && i < spots.size(); ++i)
                shown[i].panel->move(spots[i]);
        });
    }
}

// The settings are saved first, so they are kept whatever happens in the backup. Closing then ends
// the whole program, with the panels and the tray icon; staying in the tray is the business of
// hideToTray().
void TZelmanto::closeEvent(QCloseEvent *event)
{
    SaveSettings();
    if (Settings.Db.Connected && Settings.Db.AutoBackups)
        AutoBackupAtClose();
    event->accept();
    QCoreApplication::quit();
}

// ------------------------------------------------------------------ tray

bool TZelmanto::inTray() const
{
    // TrayState has a third value besides "show" and "hide": handlers set "no" while they switch
    // over, and that counts as not being in the tray.
    return Settings.TrayState == QLatin1String("hide");
}

// Shows the panel afresh, through its own show routine when one is set. Closing first makes it a
// new show even if the panel was already open.
void TZelmanto::closeAndReopenEventsPanel(bool focus)
{
    if (!eventsPanel)
        return;
    eventsPanel->close();
    if (eventsPanelShowRoutine)
        eventsPanelShowRoutine();
    else
        eventsPanel->show();
    if (focus) {
        eventsPanel->raise();
        eventsPanel->activateWindow();
    }
}

// Gives the function itself by reference, so the test can be replaced by another one. Callers
// therefore need two pairs of brackets: the first fetches it, the second asks.
std::function<bool()> &TZelmanto::TrayAvailable()
{
    static std::function<bool()> available = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    return available;
}

// Notes only the panels that were visible, so that showPanelsWithMain() does not open one the user
// had closed. A second call in a row finds nothing visible and adds nothing.
void TZelmanto::hidePanelsWithMain()
{
    // The filter panels float above the main window: they go with it.
    for (const PanelEntry &p : m_panels)
        if (p.panel->isVisible()) {
            m_panelsHiddenWithMain.push_back(p.panel);
            p.panel->hide();
        }
}

void TZelmanto::showPanelsWithMain()
{
    for (QWidget *w : m_panelsHiddenWithMain)
        w->show();
    // Once the list is empty a further call does nothing, so more than one path back from the tray
    // may call this.
    m_panelsHiddenWithMain.clear();
}

void TZelmanto::hideToTray()
{
    hidePanelsWithMain();
    // Without a notification area a hidden window could not be brought back:
    // the task bar keeps it instead.
    if (TrayAvailable()())
        hide();
    else
        showMinimized();
}

// showNormal() covers both ways of hiding, the hidden window and the minimised one used without a
// notification area. The panels come last, after the main window is up.
void TZelmanto::showFromTray()
{
    showNormal();
    raise();
    activateWindow();
    showPanelsWithMain();
}

// Does the same steps as the second half of N11Click() for a window that was restored without the
// tray menu. N11Click() sets TrayState to "no" before showing the window, so inTray() is false
// here and the steps do not run twice.
void TZelmanto::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // Brought back from the task bar by the window manager: as from the tray.
    if (!isMinimized() && isVisible() && inTray()) {
        Settings.TrayState = QStringLiteral("no");
        if (!Settings.PanelEventsVisible && eventsPanel)
            eventsPanel->close();
        N11->setText(fm("popHideSW"));
        Zobrazovatpaneludlost1->setVisible(false);
        Settings.TrayState = QStringLiteral("show");
        showPanelsWithMain();
    }
}

// Hides the window and then, if Settings.PanelEvents asks for it and a database is open, brings
// the events panel back on its own. That order is needed because hideToTray() hides all visible
// registered panels.
void TZelmanto::btnMinimalizedClick()
{
    hideToTray();
    if (Settings.PanelEvents && Settings.Db.Connected) {
        Settings.TrayState = QStringLiteral("no");
        closeAndReopenEventsPanel(true);
    }
    Settings.TrayState = QStringLiteral("hide");
    N11->setText(fm("popOpenSW"));
    Zobrazovatpaneludlost1->setVisible(true);
    Zobrazovatpaneludlost1->setChecked(Settings.PanelEvents);
}

// Decides by what is really on screen, not by TrayState, so a window minimised by other means is
// opened rather than hidden.
void TZelmanto::N11Click()
{
    if (isVisible() && !isMinimized()) {
        Zobrazovatpaneludlost1->setVisible(true);
        hideToTray();
        N11->setText(fm("popOpenSW"));
        Settings.TrayState = QStringLiteral("no");
        if (Settings.PanelEvents)
            closeAndReopenEventsPanel(true);
        Zobrazovatpaneludlost1->setChecked(Settings.PanelEvents);
        Settings.TrayState = QStringLiteral("hide");
    } else {
        Settings.TrayState = QStringLiteral("no");
        showFromTray();
        // Two settings are in play: PanelEvents is for the time in the tray and PanelEventsVisible
        // for the time beside the main window. A panel opened only for the tray is closed here.
        if (!Settings.PanelEventsVisible && eventsPanel)
            eventsPanel->close();
        N11->setText(fm("popHideSW"));
        Zobrazovatpaneludlost1->setVisible(false);
        Settings.TrayState = QStringLiteral("show");
    }
}

// Changes the choice for the tray and applies it at once. Switching on closes the panel before
// showing it, and Settings.PanelEvents is already true when the show routine runs.
void TZelmanto::ZobrazovatpaneludlostClick(bool checked)
{
    if (checked) {
        Settings.TrayState = QStringLiteral("no");
        if (eventsPanel)
            eventsPanel->close();
        Settings.TrayState = QStringLiteral("hide");
        Settings.PanelEvents = true;
        if (eventsPanel) {
            if (eventsPanelShowRoutine)
                eventsPanelShowRoutine();
            else
                eventsPanel->show();
        }
    } else {
        Settings.TrayState = QStringLiteral("hide");
        Settings.PanelEvents = false;
        if (eventsPanel)
            eventsPanel->close();
    }
}

// --------------------------------------------------------------- commands

QString TZelmanto::helpAddress(const QString &key) const
{
    // The address comes from the language texts, so each language can have its own. A "%s" in it
    // is replaced by the window title, which carries the version and the name of the logged-in
    // user.
    QString text = Tr(QStringLiteral("frmMain"), key);
    text.replace(QStringLiteral("%s"), windowTitle());
    return text;
}

// Passes on only web and mail addresses. Any other scheme, and also an empty text from a missing
// key, is dropped without a message.
void TZelmanto::openHelp(const QString &key)
{
    const QUrl url(helpAddress(key));
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"))
        QDesktopServices::openUrl(url);
}

void TZelmanto::showAbout()
{
    Tfrm_about about(this);
    ShowModal(&about);
}

void TZelmanto::backupOnDemand()
{
    if (Settings.Db.Typ == QLatin1String("Remote")) {
        ShowInfo(fm("STR_BACKUP_ONLYLOCALDB"));
        return;
    }
    const QString file = QFileDialog::getSaveFileName(this, QString(), ProgramPath(QStringLiteral("backups/")),
                                                      QStringLiteral("Firebird backup (*.fbk)"));
    // An empty name means that the dialog was cancelled.
    if (file.isEmpty())
        return;
    DataBackup(file);
}

void TZelmanto::restoreFromBackup()
{
    if (Settings.Db.Typ == QLatin1String("Remote")) {
        ShowInfo(fm("STR_RESTORE_ONLYLOCALDB"));
        return;
    }
    const QString file = QFileDialog::getOpenFileName(this, QString(), ProgramPath(QStringLiteral("backups/")),
                                                      QStringLiteral("Firebird backup (*.fbk)"));
    if (file.isEmpty() || !DataModule_main)
        return;
    // The callback must clear the connected state before it connects. With Settings.Db.Connected
    // still true, ConnectOpenDB() would only refresh and would skip the rebuilds and the filters.
    DataRestore(file, *DataModule_main, [this] {
        DisableDataViews();
        ConnectOpenDB();
    });
}

// ----------------------------------------------------- what others plug in

void TZelmanto::RegisterDataBound(QObject *item)
{
    // The item takes the present state at once, so it does not matter whether it is registered
    // before or after the connection. Only the pointer is kept, so the object has to stay alive as
    // long as setDataCommandsEnabled() may run.
    m_dataBound.push_back(item);
    if (auto *a = qobject_cast<QAction *>(item))
        a->setEnabled(Settings.Db.Connected);
    else if (auto *w = qobject_cast<QWidget *>(item))
        w->setEnabled(Settings.Db.Connected);
}

void TZelmanto::RegisterGridMenu(QAbstractItemView *grid, QMenu *menu)
{
    m_gridMenus.emplace_back(grid, menu);
    grid->setContextMenuPolicy(Settings.Db.Connected ? Qt::CustomContextMenu : Qt::NoContextMenu);
    // The menu is the context of the connection, so the connection ends when the menu is
    // destroyed. An item view reports the position relative to its viewport, not to its outer
    // frame, hence the mapping from there.
    connect(grid, &QWidget::customContextMenuRequested, menu, [grid, menu](const QPoint &pos) {
        menu->popup(grid->viewport()->mapToGlobal(pos));
    });
}

// The rebuilds run in ConnectOpenDB() after a new connection has loaded its data, lower orders
// first; an ordinary refresh does not call them.
void TZelmanto::RegisterViewRebuild(int order, std::function<void()> rebuild)
{
    m_rebuilds.emplace_back(order, std::move(rebuild));
}

// The entry's panel, menu item and functions are used without a null test in
// restoreToolbarAndPanels(), so all of them must be set.
void TZelmanto::RegisterPanel(const PanelEntry &entry)
{
    m_panels.push_back(entry);
}

// The menu sits in the bar from now on and is only shown or hidden. One window may register
// several menus, and all of them follow it.
void TZelmanto::RegisterChildMenu(QWidget *child, QMenu *menu)
{
    m_childMenus.emplace_back(child, menu);
    menuBar()->insertMenu(m_childMenuAnchor, menu);
    updateChildMenus();
}

QMdiSubWindow *TZelmanto::AddChildWindow(QWidget *child)
{
    QMdiSubWindow *sub = mdiArea->addSubWindow(child);
    // A list window lives as long as the program: its close box only hides it,
    // and it comes back whole (its contents and its menu) from "Okna".
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    // The filter and the entry in m_childWindows belong together: eventFilter() ignores a
    // subwindow that is not in the list.
    sub->installEventFilter(this);
    m_childWindows.push_back(sub);
    return sub;
}

// Shows a menu only when its window is the active one and is really visible. With no active window
// all these menus are hidden. The last test matters because a list window closed by its box is
// hidden, not deleted, and its menu must go with it.
void TZelmanto::updateChildMenus()
{
    QMdiSubWindow *active = mdiArea->activeSubWindow();
    for (auto &[child, menu] : m_childMenus)
        menu->menuAction()->setVisible(active && active->widget() == child && child->isVisible());
}
