// settings.ini in the program folder and the one settings record the whole
// program works with.
//
// - IniFile: case-insensitive reading and writing of one ini file (UTF-8,
//   "key=value" lines under "[Section]" lines). Every window that keeps its own
//   keys (filter panels, invoice book) reads and writes them through it.
// - TSettings / Settings: every program setting, filled by LoadSettings().
// - SaveProgramSettings(): the program settings, written whenever a dialog that
//   changes them confirms.
// - SaveSettings(): the window layout, written when the main window closes. The
//   windows register the writers of their own sections (RegisterLayoutWriter).
#pragma once

#include <QColor>
#include <QDate>
#include <QList>
#include <QRect>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <span>

// ---------------------------------------------------------------------------
// The ini file

// How a yes/no key is read. Written values are always "True" or "False"; the
// comparisons are exact (letter case counts).
enum class YesNo {
    OnUnlessFalse,            // on unless the value is "False"; missing reads as on
    OffUnlessTrue,            // on only when the value is "True"; missing reads as off
    OffUnlessPresentNotFalse, // missing reads as off; any value but "False" reads as on
    OnWhenMissingOrTrue,      // on when missing or "True"; any other value reads as off
};

class IniFile {
public:
    // Reads the file. A missing or unreadable file reads as an empty one (every
    // key missing); nothing is reported (see readProblem()). Text after a NUL
    // byte is not read. Only a regular file of at most 1 MB is read.
    explicit IniFile(const QString &path);
    ~IniFile();
    IniFile(IniFile &&) noexcept;
    IniFile &operator=(IniFile &&) noexcept;
    IniFile(const IniFile &) = delete;
    IniFile &operator=(const IniFile &) = delete;

    QString path() const;
    // Why an existing file was not read (not a regular file, larger than 1 MB,
    // no access); empty when it was read or does not exist. A file that is no
    // regular file is not written over either (save() answers false).
    QString readProblem() const;
    // Why the last save() failed.
    QString saveProblem() const;

    // Section and key names are matched without regard to letter case. When a
    // key appears twice in a section, the first one counts.
    bool contains(const QString &section, const QString &key) const;

    QString readString(const QString &section, const QString &key, const QString &def = QString()) const;
    // A value that is not a decimal 32-bit integer gives `def`.
    int readInt(const QString &section, const QString &key, int def) const;
    // A value that is not a finite decimal number ("." or "," as the separator)
    // gives `def`.
    double readDouble(const QString &section, const QString &key, double def) const;
    bool readBool(const QString &section, const QString &key, YesNo rule) const;
    // "dd.mm.yyyy"; any other form gives `def`.
    QDate readDate(const QString &section, const QString &key, const QDate &def) const;

    // Writing replaces the key in place (keeping the spelling it already has in
    // the file) or appends it to its section, creating the section at the end.
    // Line breaks in a value become blanks.
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInt(const QString &section, const QString &key, int value);
    // Shortest decimal form: 1 -> "1", 0.5 -> "0.5".
    void writeDouble(const QString &section, const QString &key, double value);
    void writeBool(const QString &section, const QString &key, bool value); // "True" / "False"
    void writeDate(const QString &section, const QString &key, const QDate &value); // "dd.mm.yyyy"

    // Removes every value of the key.
    void removeKey(const QString &section, const QString &key);

    // Writes the whole file (UTF-8, no byte-order mark), creating it when
    // missing. False when it could not be written.
    bool save();

private:
    struct Data;
    std::unique_ptr<Data> d;
};

// The texts used in the file.
QString BoolText(bool value);           // "True" / "False"
QString DoubleText(double value);       // shortest decimal form
QString DateText(const QDate &date);    // "dd.mm.yyyy"

// Path of settings.ini in the program folder.
QString SettingsFilePath();

// ---------------------------------------------------------------------------
// Column keys of the lists, in column order (position 0 first). The same key
// names a column under the list's ...ColumnView and ...ColumnHeight sections.

inline constexpr int MaxListColumns = 34;

inline constexpr std::array<const char *, 20> CustomersColumnKeys = {
    "PocetPujceni", "Typ", "Jmeno", "Firma", "Ico", "Dic", "FUlice", "FCislo", "FMesto", "FPsc",
    "RodneCislo", "CisloOP", "Tel1", "Tel2", "Tel3", "Email", "Web", "PujcPocet", "Vydelano", "Sleva"};

inline constexpr std::array<const char *, 17> GoodsColumnKeys = {
    "Pujceno", "Typ", "Stav", "Nazev", "PujcOd", "PujcDo", "Rezervace", "Kod1", "Kod2",
    "Cena1", "Cena2", "Cena3", "Zaloha", "PujcPocet", "Vydelano", "Kontrola1", "Kontrola2"};

inline constexpr std::array<const char *, 34> RentsColumnKeys = {
    "Cislo", "CisFakt", "VypujcOd", "VypujcDo", "CelkCena", "CelkZaloha", "Sleva", "ZasJmeno",
    "JmenoDB", "FirmaDB", "IcoDB", "DicDB", "Jmeno", "Firma", "Ico", "Dic",
    "Zbozi1", "Zbozi2", "Zbozi3", "Zbozi4", "Zbozi5", "Zbozi6", "Zbozi7", "Zbozi8",
    "Zbozi9", "Zbozi10", "Zbozi11", "Zbozi12", "Zbozi13", "Zbozi14", "Zbozi15",
    "Vystavil", "Editoval", "Odeslano"};

inline constexpr std::array<const char *, 20> InvoicesColumnKeys = {
    "EvidCis", "CisVyp", "CenaSDph", "CenaBezDph", "Sleva", "DatumVys", "DatumUZP", "DatumSplat",
    "Nazev", "Jmeno", "Ico", "Dic", "Ulice", "Cislo", "Mesto", "Psc", "Forma", "Vystavil", "Editoval",
    "Odeslano"};

// Sections of the lists' columns.
inline constexpr const char *CustomersColumnViewSection = "CustomersColumnView";
inline constexpr const char *CustomersColumnHeightSection = "CustomersColumnHeight";
inline constexpr const char *GoodsColumnViewSection = "GoodsColumnView";
inline constexpr const char *GoodsColumnHeightSection = "GoodsColumnHeight";
inline constexpr const char *RentsColumnViewSection = "RentsColumnView";
inline constexpr const char *RentsColumnHeightSection = "RentsColumnHeight";
inline constexpr const char *InvoicesColumnHeightSection = "InvoicesColumnHeight";

// ---------------------------------------------------------------------------
// The settings record

// Column visibility ("True"/"False") and widths in pixels (as text) of one list,
// by column position. Positions past the list's last column stay empty.
struct TParamsColumn {
    std::array<QString, MaxListColumns> View;
    std::array<QString, MaxListColumns> Height;
};

// A picture: the main window's background or the company logo.
struct TBackground {
    QString Cesta;        // path of the picture
    bool Stretch = true;
    bool Visible = false; // background: `Visible`; logo: `Use` (print it)
    bool Center = true;   // logo only
};

// Names of the three price rates.
struct TCenSazba {
    QString Sazba1;
    QString Sazba2;
    QString Sazba3;
};

struct Tdb {
    QString Cesta;              // database folder, ending with a separator
    QString Typ;                // "Local", "LocalOther" or "Remote"
    bool AutoBackups = false;   // back up at shut-down
    bool AutoDelBackups = false;
    int BackupsKept = 30;       // automatic backups kept by AutoDelBackups
    bool Connected = false;     // the database is open
    bool EventRefresh = true;   // leave the reload of the views to EVENT_DB
    // The server login: the user (`Uzivatel`, SYSDBA unless the shop has a
    // user of its own on the server) and its password, kept in the desktop's
    // secret store where one runs, else as `Heslo` in this file (readable by
    // its owner only); never written back by the program.
    QString Uzivatel = QStringLiteral("SYSDBA");
    QString Heslo = QStringLiteral("tulipwand");
};

// The server password in settings.ini (`[Database] Heslo`, typed in by hand)
// goes to the desktop's secret store when one runs, and the key leaves the
// file; where none runs it stays there and the file is made readable by its
// owner only. Logged once either way. Called after LoadSettings.
void MoveDatabasePasswordToSecretStore();
// The key of the server password in the secret store (one per program folder).
QString DatabasePasswordSecretKey();

// The logged-in user; Id 0 and an empty Name when nobody is logged in.
struct TUser {
    QString Name;
    int Id = 0;
};

struct TUserSettings {
    QString AutoLoginName;
    int AutoLoginId = 0; // 0 switches the automatic login off
    bool ViewLogScreen = false;
    bool RequireLogin = true;
};

struct TUpdateSW {
    bool AutoCheckVersion = false;
    bool AutoDownloadMessages = false;
    bool ProxyUse = false;
    QString ProxyName;
    int ProxyPort = 0;
    // Base address of the update server (http or https), e.g.
    // "https://updates.example.com/kolvex/"; empty: no server to ask.
    QString Server;
};

// Where a window was: `MainForm` and `InvoicesBook` sections.
struct TWindowPlacement {
    QString WindowState; // "wsMaximized" maximises; anything else: normal at the rectangle below
    int Left = 260;
    int Top = 100;
    int Height = 570;
    int Width = 660;

    bool maximized() const { return WindowState == QLatin1String("wsMaximized"); }
    QRect rect() const { return QRect(Left, Top, Width, Height); }
};

// The column mappings of the last imports: "FIELD=file heading" pairs joined by
// tabs, one text per kind of import (section [Import]).
struct TImportSettings {
    QString Customers;
    QString Goods;
};

// The goods labels (section [Labels]): the label sheet by its key
// ("3x8", "4x10", …), where its grid sits on the paper (millimetres from the
// paper's left and top edge to the first label, gaps between the columns and
// between the rows) and the position of the first label to print on the first
// sheet (1 = top left, then along the rows), so a sheet used in part is used up.
struct TLabelSettings {
    QString Sheet = QStringLiteral("3x8");
    double MarginLeft = 0;
    double MarginTop = 0.5;
    double GapX = 0;
    double GapY = 0;
    int Start = 1;
};

struct TSettings {
    TParamsColumn CustomersColumn;
    TParamsColumn GoodsColumn;
    TParamsColumn RentsColumn;
    TParamsColumn InvoicesColumn; // only Height is used

    TBackground Background;
    TBackground Logo;

    TCenSazba CenSazba;

    int DefaultTextContract = 1;  // ID of the contract text chosen by default
    QString Language;             // language file under lng/; empty until localisation picks one
    QString TrayState;            // "show", "hide" or "no"
    QString Currency = QStringLiteral("Kč");

    int DatumSplatnosti = 30;     // invoice due period, days
    int DPH = 19;                 // VAT rate, per cent
    bool PlatceDPH = true;        // the company pays VAT
    QColor SelectColor;           // selected grid rows: the system highlight colour
    int RemindControls = 14;      // days before an inspection expiry
    bool RemindControlsUse = false;
    double RoundOn = 1;           // price rounding steps per currency unit: 1, 2, 5, 10 or 100

    Tdb Db;
    TUser User;

    TWindowPlacement MainForm;
    bool ToolBarVisible = true;

    TUserSettings UserSettings;

    bool PanelEventsVisible = true;
    int PanelEventsLeft = 10;
    int PanelEventsTop = 100;
    bool PanelRentsVisible = true;
    int PanelRentsLeft = 10;
    int PanelRentsTop = 100;
    bool PanelCustomersVisible = true;
    int PanelCustomersLeft = 10;
    int PanelCustomersTop = 100;
    bool PanelGoodsVisible = true;
    int PanelGoodsLeft = 10;
    int PanelGoodsTop = 100;
    // Whether the settings file holds a place for any panel: until it does
    // (the first start), the panels are put at free spots beside the main window.
    bool PanelPlacesStored = false;
    bool AutoRun = true;          // start with the system
    bool PanelEvents = true;      // open the events panel while the program sits in the tray

    QString Version = QStringLiteral("1.0");

    TUpdateSW UpdateSW;

    int Messages = 0;             // number of the last news message fetched
    bool FaultMailReport = true;  // offer the error report after an unhandled error

    TImportSettings Import;
    TLabelSettings Labels;
};

extern TSettings Settings;

// Reads settings.ini into Settings: the program settings, the main window's
// placement, toolbar and panel states and the lists' columns. Leaves TrayState,
// Connected and User alone. Sets BackupsKept to 30, EventRefresh on and
// SelectColor to the system highlight colour.
void LoadSettings();

// Writes the program settings of Settings into settings.ini. False when the
// file could not be written.
bool SaveProgramSettings();

// Writes only the [Import] section. False when the file could not be written.
bool SaveImportSettings();

// Writes only the [Labels] section. False when the file could not be written.
bool SaveLabelSettings();

// The end of every save of settings.ini: a failed one is logged and the user
// is told, once until a save succeeds again. Returns `saved`.
bool SettingsSaved(const IniFile &ini, bool saved);

// ---------------------------------------------------------------------------
// Window layout, written when the main window closes

// Steps of SaveSettings. Writers of one step run in the order they registered.
namespace LayoutStep {
inline constexpr int InvoicesBook = 2;   // InvoicesBook: period, checkStrono, window
inline constexpr int GridColumns = 3;    // customers, goods and rentals columns
inline constexpr int InvoicesColumns = 4; // InvoicesColumnHeight (SaveSettings itself writes it first)
inline constexpr int MainForm = 5;
inline constexpr int ToolBar = 6;        // ToolBar1/Visible
inline constexpr int PanelRents = 7;
inline constexpr int PanelGoods = 8;
inline constexpr int PanelCustomers = 9;
inline constexpr int PanelEvents = 10;
}

using LayoutWriter = std::function<void(IniFile &)>;

// Registers a writer of a window's layout keys; returns its id (> 0).
int RegisterLayoutWriter(int step, LayoutWriter writer);
void UnregisterLayoutWriter(int id);

// Writes Others/RemindControls, then runs the registered writers by step and
// InvoicesColumnHeight from Settings at step 4, and saves the file. False when
// the file could not be written.
bool SaveSettings();

enum class WindowShow { Normal, Maximized, Minimized };

// Maximized: WindowState=wsMaximized. Normal: WindowState=wsNormal and Left,
// Top, Height, Width. Minimized: nothing.
void WriteWindowLayout(IniFile &ini, const QString &section, WindowShow show, const QRect &geometry);
// WindowState and the four values, defaults as TWindowPlacement's.
TWindowPlacement ReadWindowPlacement(const IniFile &ini, const QString &section);

// One column of a list as the list shows it.
struct ColumnState {
    bool visible = true;
    int width = 100;
};

// For each key (position i, while `columns` has one): a visible column writes
// "True" under viewSection and its width under heightSection; a hidden one
// writes "False" under viewSection and leaves its width as it was.
void WriteColumnLayout(IniFile &ini, const QString &viewSection, const QString &heightSection,
                       std::span<const char *const> keys, const QList<ColumnState> &columns);

// A panel's Visible, Left and Top.
void WritePanelLayout(IniFile &ini, const QString &section, bool visible, int left, int top);

// What the invoice book keeps in section InvoicesBook.
struct TInvoicesBookSettings {
    QDate DatumOd;    // default: today minus 365 days
    QDate DatumDo;    // default: today plus 31 days
    bool checkStrono = false; // show cancelled invoices
    TWindowPlacement Window;
};

TInvoicesBookSettings ReadInvoicesBookSettings(const IniFile &ini);
// DatumOd, DatumDo, checkStrono and the window (as WriteWindowLayout).
void WriteInvoicesBookSettings(IniFile &ini, const QDate &datumOd, const QDate &datumDo, bool checkStrono,
                               WindowShow show, const QRect &geometry);
