// Language files and the language step of the windows.
//
// Every text the program shows comes from one language file in lng/ beside the
// program ("czech.ini", "english.ini", ...): a Windows-style ini file whose
// section and key names are matched without regard to letter case (Czech
// letters included). A file is read as UTF-8 when it is valid UTF-8, otherwise
// as Windows-1250 (older files written on Windows).
//
// Header section `Language`: `Version`, `LangIco` (icon file under lng/),
// `LangId`, `LangDesc`. One section per window or printout, plus `CommonStrings`,
// `Month` and the grid column sections.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

class QWidget;

// The bytes of a text file as text: UTF-8 when they are valid UTF-8 (a leading
// byte order mark is dropped), otherwise Windows-1250. Never fails: bytes that
// Windows-1250 leaves undefined become U+FFFD.
QString DecodeUtf8OrWindows1250(const QByteArray &bytes);

class LanguageFile {
public:
    // An empty file: every value is its default.
    LanguageFile() = default;
    // Reads `path`; a missing or unreadable file gives an empty one.
    explicit LanguageFile(const QString &path);

    // Replace the contents by those of `path` / of `bytes`. false when the
    // file could not be read (the contents are then empty).
    bool load(const QString &path);
    void loadData(const QByteArray &bytes);

    // A value longer than this is no text a window can show: laid out on a
    // button or a check box it makes the control, and with it the main window,
    // hundreds of thousands of pixels wide (hundreds of MB of window memory).
    // Such a value is left out, as if the file did not have the key, so the
    // built-in text is shown; bug.log gets one line per file naming them. The
    // longest text the shipped files hold is about 150 characters.
    static constexpr qsizetype kMaxValueLength = 4096;
    // The values left out for their length, as "[Section] Key", in file order.
    QStringList tooLongValues() const { return m_tooLong; }

    // The path given to load(), empty for data loaded from memory.
    QString path() const { return m_path; }
    bool isEmpty() const { return m_sections.isEmpty(); }

    // The value of `key` in `section`, or `def` when either is missing. Names are
    // compared without regard to case; the first occurrence in the file wins.
    // A value written in matching quotes ("..." or '...') loses them.
    QString value(const QString &section, const QString &key, const QString &def = QString()) const;
    bool contains(const QString &section, const QString &key) const;
    bool hasSection(const QString &section) const;

    // Section names in file order, as first written (each once).
    QStringList sections() const;
    // Key names of a section in file order, as first written (each once).
    QStringList keys(const QString &section) const;

private:
    struct Section {
        QString name;
        QStringList keyOrder;                 // as written
        QHash<QString, QString> values;       // folded key -> value
    };
    const Section *find(const QString &section) const;
    void parse(const QByteArray &bytes);
    void logTooLong(const QString &source) const;

    QString m_path;
    QStringList m_tooLong;
    QList<Section> m_sections;
    QHash<QString, qsizetype> m_index;        // folded section name -> position
};

// The main window's message texts and month names, stored at its language step
// and read by the rest of the program (charts, the login guard, row counters).
struct TLanguageString {
    TLanguageString();

    std::array<QString, 12> Month;  // section Month, keys "1".."12"; default the number
    QString CelkemRok;              // section Month
    QString STR_MAIN_WISH;          // the help addresses take the main caption as their one %s
    QString STR_MAIN_BUG;
    QString STR_MAIN_HOWTO;
    QString STR_MAIN_MANUAL;
    QString STR_MAIN_SUPPORT;
    QString STR_GRAF_Y_POCET;       // section CommonStrings
    QString popOpenSW;
    QString popHideSW;
    QString STR_RESTOREDB_TEXT;
    QString STR_RESTOREDB_CAPT;
    QString STR_RESTOREDB_INFO;
    QString STR_RESTORE_ONLYLOCALDB;
    QString STR_CONNECT_DB_ON;
    QString STR_BACKUP_ONLYLOCALDB;
    QString STR_DB_NOTCONNECT;
    QString STR_CLOSE_TEXT;
    QString STR_CLOSE_CAPT;
    QString STR_ODHLASIT_TEXT;
    QString STR_ODHLASIT_CAPT;
    QString STR_FAULTMAIL_TEXT;
    QString STR_FAULTMAIL_CAPT;
    QString STR_RECORD_NUM_OF;      // "%s of %s": current row, row count
    QString STR_WAS_RESTORE;
    QString STR_WAS_BACKUP_ON;
    QString STR_MISTAKE_BACKUP;
    QString STR_ONLYLOGIN;          // section CommonStrings
    QString STR_CONNECTING_DB;
    QString STR_NO_CONNECT_DB;
    QString STR_TRAYICON_CLICK;
    QString Caption;                // the main window caption (before the version)
    QString STR_REOPENDB_ERR;
};

// The texts as the main window's language step reads them from `lang`:
// months and CelkemRok from `Month`, STR_GRAF_Y_POCET and STR_ONLYLOGIN from
// `CommonStrings`, everything else from `frmMain`. Missing keys give empty texts
// (month names: their number).
TLanguageString ReadLanguageStrings(const LanguageFile &lang);
// The program's one copy, filled by the main window's language step.
TLanguageString &LangStr();
// LangStr() := ReadLanguageStrings(lang).
void LoadLangStr(const LanguageFile &lang);

// ---------------------------------------------------------------------------
// The current language

// Path of a language file: lng/ + fileName under the program folder. When no file
// of exactly that name exists, a file whose name differs only in letter case is
// taken (the program treats file names as Windows does).
QString LanguageFilePath(const QString &fileName);
// The locale of Qt's own translations for a language file ("cs"): its
// [Language] Locale, else derived from LangId; empty when unknown.
QString QtLocaleOfLanguage(const LanguageFile &file);
bool LanguageFileExists(const QString &fileName);

// The language every window reads at its language step. Until
// SetCurrentLanguage runs it is "czech.ini".
const LanguageFile &CurrentLanguage();
QString CurrentLanguageFileName();
// Reads lng/ + fileName (a missing file gives empty texts).
void SetCurrentLanguage(const QString &fileName);

// CurrentLanguage().value(section, key, def).
QString Tr(const QString &section, const QString &key, const QString &def = QString());

// ---------------------------------------------------------------------------
// The language step of the windows

// Every window implements its language step: it reads its own section of
// CurrentLanguage() and sets its captions, hints and stored message texts.
class Localizable {
public:
    virtual void Jazyk() = 0;

protected:
    // A window leaves the registry when it is destroyed.
    virtual ~Localizable();
};

// The windows that live for the whole run, which take a new language at once.
// Register them in the order in which they take it: main window, company details,
// invoice editor, customers list, customer editor, goods editor, goods list,
// rentals list, settings dialog, invoice book, events panel, rentals filter panel,
// customers filter panel, goods filter panel, rental editor, then the printouts
// (invoice, invoice overview, contract, contract text).
void RegisterLocalizable(Localizable *window);   // a second registration is ignored
void UnregisterLocalizable(Localizable *window);
QList<Localizable *> RegisteredLocalizables();
// Runs Jazyk of every registered window once, in registration order.
void ApplyLanguageToAllWindows();

// Sets the text of every descendant of `root` (and the caption of `root` itself from
// the key `Caption`) whose objectName is a key of `section`: QAbstractButton and
// QLabel text, QAction text, QMenu and QGroupBox title, and the page texts of a
// QTabWidget from the keys "<objectName>_<index>". Controls without a key are left
// alone. Returns how many texts were set.
int ApplySectionToChildren(QWidget *root, const QString &section,
                           const LanguageFile &lang = CurrentLanguage());

// ---------------------------------------------------------------------------
// Choosing the language (settings dialog)

struct LanguageInfo {
    QString fileName;   // e.g. "czech.ini"
    QString version;    // Language/Version (informative)
    QString langIco;    // Language/LangIco
    QString langId;     // Language/LangId
    QString langDesc;   // Language/LangDesc
    QImage icon;        // lng/ + LangIco; empty when that file is missing
};

// Every "*.ini" file in lng/ (the pattern ignores letter case) with its header,
// ordered by name without regard to case.
QList<LanguageInfo> ListLanguageFiles();

struct LanguageSetup {
    QString setting;                  // the checked setting; the caller stores it
    QList<LanguageInfo> languages;    // the language list
    int selected = -1;                // item whose file name equals the setting exactly
    bool applied = false;             // the long-lived windows took the language
};

// The caption of the chosen item of the language list: four blanks and "»".
QString LanguageMarker();

// Checks the language setting, lists the languages and applies the chosen one:
// 1. an empty setting becomes "czech.ini"; when lng/ + setting does not exist the
//    setting becomes "english.ini" (whether or not that file exists);
// 2. the current language becomes that file;
// 3. when a listed file name equals the setting exactly (letter case counts), that
//    item is selected and ApplyLanguageToAllWindows runs.
LanguageSetup NastavZobrazJazyk(const QString &languageSetting);

// Whether a click on the language `clickedFile` asks to change the language.
bool IsLanguageChange(const QString &clickedFile, const QString &languageSetting);
