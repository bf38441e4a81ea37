/*
 * Turns ini text into lookup tables that ignore letter case and hands the texts to the windows.
 * Bytes are decoded, parsed by SimpleIni and copied into LanguageFile's own lists, so lookups no
 * longer need the parser. One process-wide LanguageFile is the current language: CurrentLanguage
 * loads it on first use, SetCurrentLanguage replaces it and switches Qt's own texts and the locale
 * along with it. NastavZobrazJazyk runs the whole change, and its order matters: the new file must
 * be current before the registered windows run Jazyk, because they read their texts from it.
 */
#include "base/language.h"

#include "base/applog.h"
#include "base/localformat.h"
#include "base/programfolder.h"
#include "base/smallfile.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QMutex>
#include <QSet>
#include <QStringDecoder>
#include <QTabWidget>
#include <QTranslator>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <iconv.h>

// The packaged SimpleIni header keeps its template bodies behind SI_IMPLEMENTATION;
// compiling them here needs no extra library. No wide-character reader is used.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

namespace {

// Section and key names are compared in this form.
QString fold(const QString &name)
{
    return name.toCaseFolded();
}

QString decodeWindows1250(const QByteArray &bytes)
{
    // Converts in pieces of at most 4096 output bytes and puts U+FFFD in place of each byte iconv
    // refuses, so bad input shortens nothing else.
    iconv_t cd = iconv_open("UTF-8", "WINDOWS-1250");
    // iconv_open reports failure as -1, not as null. Latin-1 accepts every byte, so text still
    // comes out, with some letters changed: 0xE8 is č in Windows-1250 but è in Latin-1.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return QString::fromLatin1(bytes);

    QByteArray out;
    // Twice the size is an estimate, not a limit: the euro sign (0x80) takes three bytes in UTF-8,
    // and append grows the array when needed.
    out.reserve(bytes.size() * 2);
    char buffer[4096];
    char *in = const_cast<char *>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    while (inLeft > 0) {
        char *o = buffer;
        size_t oLeft = sizeof buffer;
        // iconv moves in and o and lowers both counts even when it stops early, so the output made
        // before the stop is appended before the error is looked at.
        const size_t rc = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(buffer, qsizetype(o - buffer));
        if (rc == size_t(-1)) {
            // The buffer is full, the input is fine: go on from the same place with an empty
            // buffer.
            if (errno == E2BIG)
                continue;
            // A byte the code page leaves undefined (0x81, 0x83, ...): replace it.
            out.append("\xEF\xBF\xBD");
            // Stepping over exactly one byte keeps the loop moving; without it the same byte would
            // fail forever.
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    return QString::fromUtf8(out);
}

QString stripQuotes(const QString &value)
{
    // Takes off one matching pair only. A lone quote (size 1) and a mixed pair such as "abc' stay
    // as they are, and "" becomes an empty text.
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

using IniReader = CSimpleIniTempl<char, SI_GenericCase<char>, SI_ConvertA<char>>;

} // namespace

QString DecodeUtf8OrWindows1250(const QByteArray &bytes)
{
    QByteArrayView data(bytes);
    if (data.startsWith("\xEF\xBB\xBF"))
        data = data.sliced(3);
    // Stateless makes a sequence cut off at the end count as an error instead of being kept for a
    // next call. An older file usually fails here at its first accented letter: 0xE8 before a
    // plain "a" is not valid UTF-8. Pure ASCII passes and reads the same either way.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(data);
    if (!utf8.hasError())
        return text;
    return decodeWindows1250(bytes);
}

// ---------------------------------------------------------------------------
// LanguageFile

LanguageFile::LanguageFile(const QString &path)
{
    load(path);
}

bool LanguageFile::load(const QString &path)
{
    // Emptied before the read, so that a failed load leaves no texts of the previous file behind.
    m_sections.clear();
    m_index.clear();
    // Only a regular file of at most 1 MB is read: a FIFO, a device or a huge
    // file leaves the program with its built-in texts, and bug.log says why.
    QByteArray bytes;
    QString why;
    const SmallFileRead read = ReadSmallFile(path, &bytes, &why);
    const bool ok = read == SmallFileRead::Read;
    if (ok) {
        parse(bytes);
        logTooLong(path);
    } else {
        m_tooLong.clear();
        // A missing file is reported by the return value alone; the log is for files that are
        // there but were refused.
        if (read != SmallFileRead::Missing)
            AppendLog(QStringLiteral("Language file not read: ") + path + QStringLiteral(": ") + why);
    }
    // Set last, because parse() clears the path. It is kept after a failure too.
    m_path = path;
    return ok;
}

void LanguageFile::loadData(const QByteArray &bytes)
{
    // parse() also clears the path, so path() is empty afterwards.
    parse(bytes);
    logTooLong(QStringLiteral("(text in memory)"));
}

void LanguageFile::logTooLong(const QString &source) const
{
    if (m_tooLong.isEmpty())
        return;
    // One line, whatever the number: a few names say enough.
    constexpr qsizetype kNamed = 5;
    // With 7 values left out this gives five names and " and 2 more".
    QString names = m_tooLong.mid(0, kNamed).join(QStringLiteral(", "));
    if (m_tooLong.size() > kNamed)
        names += QStringLiteral(" and %1 more").arg(m_tooLong.size() - kNamed);
    // The program reads its language file more than once (the list of
    // languages, the language itself): the same finding is logged once.
    static QMutex mutex;
    static QSet<QString> logged;
    {
        const QMutexLocker lock(&mutex);
        // The names are part of the finding, so a file edited during the run is logged again when
        // its first five names or the number of further ones change.
        const QString finding = source + QLatin1Char('\n') + names;
        if (logged.contains(finding))
            return;
        // The lock ends with this block; the log is written without holding it.
        logged.insert(finding);
    }
    AppendLog(QStringLiteral("Language file %1: values longer than %2 characters left out, the built-in texts are shown: %3")
                  .arg(source)
                  .arg(kMaxValueLength)
                  .arg(names));
}

void LanguageFile::parse(const QByteArray &bytes)
{
    m_path.clear();
    m_sections.clear();
    m_index.clear();
    m_tooLong.clear();

    // SimpleIni parses the text (as UTF-8, names kept as written); the index built
    // below gives the case-insensitive view, first occurrence first.
    QString decoded = DecodeUtf8OrWindows1250(bytes);
    decoded.remove(QChar(u'\0'));   // stray NUL bytes would end the text early
    const QByteArray text = decoded.toUtf8();
    // multiKey keeps every value of a repeated key, which the rule "first occurrence wins" needs;
    // without it SimpleIni would keep the last one. With multiLine off, a value starting with <<<
    // is ordinary text.
    IniReader ini(/*isUtf8*/ true, /*multiKey*/ true, /*multiLine*/ false);
    // SimpleIni's failures are negative, its successes zero or positive. After a failure the file
    // simply stays empty.
    if (ini.LoadData(text.constData(), size_t(text.size())) < 0)
        return;

    QHash<qsizetype, QSet<QString>> tooLongKeys;   // by section position
    IniReader::TNamesDepend sections;
    ini.GetAllSections(sections);
    // SimpleIni hands out names in its own sorted order; LoadOrder brings back the order of the
    // file, here and for the keys and values below.
    sections.sort(IniReader::Entry::LoadOrder());
    for (const auto &sectionEntry : sections) {
        const QString sectionName = QString::fromUtf8(sectionEntry.pItem);
        if (sectionName.isEmpty())
            continue;   // lines before the first section belong to none
        const QString sectionKey = fold(sectionName);
        // The parser tells [Month] and [MONTH] apart. Here the second one finds the first one's
        // position and adds its keys there, under the name written first.
        qsizetype pos = m_index.value(sectionKey, -1);
        if (pos < 0) {
            pos = m_sections.size();
            m_index.insert(sectionKey, pos);
            m_sections.append(Section{sectionName, {}, {}});
        }
        // Taken after the append above, which may move the list's elements; nothing is appended to
        // m_sections while this reference is in use.
        Section &section = m_sections[pos];
        QSet<QString> &leftOut = tooLongKeys[pos];   // folded keys whose first value was too long

        IniReader::TNamesDepend keys;
        ini.GetAllKeys(sectionEntry.pItem, keys);
        keys.sort(IniReader::Entry::LoadOrder());
        for (const auto &keyEntry : keys) {
            const QString keyName = QString::fromUtf8(keyEntry.pItem);
            const QString key = fold(keyName);
            // A key whose first value was too long stays closed to later spellings: after an OK of
            // 5000 characters, a following ok=Yes is skipped as well and the built-in text is
            // shown.
            if (section.values.contains(key) || leftOut.contains(key))
                continue;
            IniReader::TNamesDepend values;
            ini.GetAllValues(sectionEntry.pItem, keyEntry.pItem, values);
            values.sort(IniReader::Entry::LoadOrder());
            const char *first = values.empty() ? "" : values.front().pItem;
            QString value = stripQuotes(QString::fromUtf8(first ? first : ""));
            // Measured without the quotes, in UTF-16 units: 4096 still passes, 4097 does not.
            if (value.size() > kMaxValueLength) {
                leftOut.insert(key);
                // Names are cut to 64 characters, so that an overlong name cannot swell the log
                // line.
                m_tooLong << QStringLiteral("[%1] %2").arg(sectionName.left(64), keyName.left(64));
                continue;
            }
            // The order list and the hash are filled together, so keys() names exactly the keys
            // that value() finds.
            section.keyOrder.append(keyName);
            section.values.insert(key, std::move(value));
        }
    }
}

const LanguageFile::Section *LanguageFile::find(const QString &section) const
{
    // The pointer leads into m_sections and holds only until the next load or assignment. Null
    // means that there is no such section.
    const qsizetype pos = m_index.value(fold(section), -1);
    return pos < 0 ? nullptr : &m_sections.at(pos);
}

QString LanguageFile::value(const QString &section, const QString &key, const QString &def) const
{
    const Section *s = find(section);
    if (!s)
        return def;
    // A key that is present but empty gives an empty text, not def; def stands in only for a
    // missing key.
    const auto it = s->values.constFind(fold(key));
    return it == s->values.cend() ? def : *it;
}

bool LanguageFile::contains(const QString &section, const QString &key) const
{
    const Section *s = find(section);
    return s && s->values.contains(fold(key));
}

bool LanguageFile::hasSection(const QString &section) const
{
    return find(section) != nullptr;
}

QStringList LanguageFile::sections() const
{
    QStringList names;
    names.reserve(m_sections.size());
    for (const Section &s : m_sections)
        names.append(s.name);
    return names;
}

QStringList LanguageFile::keys(const QString &section) const
{
    const Section *s = find(section);
    return s ? s->keyOrder : QStringList();
}

// ---------------------------------------------------------------------------
// TLanguageString

TLanguageString::TLanguageString()
{
    // Month counts from 0, the texts from 1: Month[0] is "1". Charts and lists thus have month
    // names before any language file is read.
    for (int i = 0; i < 12; ++i)
        Month[size_t(i)] = QString::number(i + 1);
}

TLanguageString ReadLanguageStrings(const LanguageFile &lang)
{
    const QString month = QStringLiteral("Month");
    const QString common = QStringLiteral("CommonStrings");
    const QString main = QStringLiteral("frmMain");
    // Passes no default, so a key missing from frmMain gives an empty text.
    auto m = [&](const char *key) { return lang.value(main, QString::fromLatin1(key)); };

    TLanguageString s;
    for (int i = 0; i < 12; ++i) {
        const QString n = QString::number(i + 1);
        // The number serves as both key and default: without a key "3", Month[2] is "3".
        s.Month[size_t(i)] = lang.value(month, n, n);
    }
    s.CelkemRok = lang.value(month, QStringLiteral("CelkemRok"));
    s.STR_MAIN_WISH = m("STR_MAIN_WISH");
    s.STR_MAIN_BUG = m("STR_MAIN_BUG");
    s.STR_MAIN_HOWTO = m("STR_MAIN_HOWTO");
    s.STR_MAIN_MANUAL = m("STR_MAIN_MANUAL");
    s.STR_MAIN_SUPPORT = m("STR_MAIN_SUPPORT");
    s.STR_GRAF_Y_POCET = lang.value(common, QStringLiteral("STR_GRAF_Y_POCET"));
    s.popOpenSW = m("popOpenSW");
    s.popHideSW = m("popHideSW");
    s.STR_RESTOREDB_TEXT = m("STR_RESTOREDB_TEXT");
    s.STR_RESTOREDB_CAPT = m("STR_RESTOREDB_CAPT");
    s.STR_RESTOREDB_INFO = m("STR_RESTOREDB_INFO");
    s.STR_RESTORE_ONLYLOCALDB = m("STR_RESTORE_ONLYLOCALDB");
    s.STR_CONNECT_DB_ON = m("STR_CONNECT_DB_ON");
    s.STR_BACKUP_ONLYLOCALDB = m("STR_BACKUP_ONLYLOCALDB");
    s.STR_DB_NOTCONNECT = m("STR_DB_NOTCONNECT");
    s.STR_CLOSE_TEXT = m("STR_CLOSE_TEXT");
    s.STR_CLOSE_CAPT = m("STR_CLOSE_CAPT");
    s.STR_ODHLASIT_TEXT = m("STR_ODHLASIT_TEXT");
    s.STR_ODHLASIT_CAPT = m("STR_ODHLASIT_CAPT");
    s.STR_FAULTMAIL_TEXT = m("STR_FAULTMAIL_TEXT");
    s.STR_FAULTMAIL_CAPT = m("STR_FAULTMAIL_CAPT");
    s.STR_RECORD_NUM_OF = m("STR_RECORD_NUM_OF");
    s.STR_WAS_RESTORE = m("STR_WAS_RESTORE");
    s.STR_WAS_BACKUP_ON = m("STR_WAS_BACKUP_ON");
    s.STR_MISTAKE_BACKUP = m("STR_MISTAKE_BACKUP");
    s.STR_ONLYLOGIN = lang.value(common, QStringLiteral("STR_ONLYLOGIN"));
    s.STR_CONNECTING_DB = m("STR_CONNECTING_DB");
    s.STR_NO_CONNECT_DB = m("STR_NO_CONNECT_DB");
    s.STR_TRAYICON_CLICK = m("STR_TRAYICON_CLICK");
    s.Caption = m("Caption");
    s.STR_REOPENDB_ERR = m("STR_REOPENDB_ERR");
    return s;
}

TLanguageString &LangStr()
{
    // Built at the first call, so it can be used whatever the order in which static objects are
    // set up.
    static TLanguageString strings;
    return strings;
}

void LoadLangStr(const LanguageFile &lang)
{
    // The whole structure is replaced: a text the new file lacks becomes empty instead of staying
    // in the previous language. References from LangStr() stay valid and show the new texts.
    LangStr() = ReadLanguageStrings(lang);
}

// ---------------------------------------------------------------------------
// The current language

namespace {

struct CurrentLanguageState {
    QString fileName = QStringLiteral("czech.ini");
    LanguageFile file;
    // Means that a load was tried, not that it succeeded, so a missing file is not looked for
    // again at every text.
    bool loaded = false;
};

CurrentLanguageState &current()
{
    static CurrentLanguageState state;
    return state;
}

// lng/ in the program folder; when that has none, the lng/ shipped beside the
// executable (a program folder named by KOLVEX_HOME need not carry its own copy).
QString languageFolder()
{
    const QString own = ProgramPath(QStringLiteral("lng/"));
    if (QFileInfo(own).isDir())
        return own;
    const QString shipped = QCoreApplication::applicationDirPath() + QStringLiteral("/lng/");
    // Without an application object applicationDirPath() is empty and the path would be /lng/ at
    // the root of the file system, hence the first test.
    if (QCoreApplication::instance() && QFileInfo(shipped).isDir())
        return shipped;
    return own;
}

} // namespace

QString LanguageFilePath(const QString &fileName)
{
    const QString exact = languageFolder() + fileName;
    // An exact match goes first, so two files that differ only in case can both be reached. An
    // empty name gives the folder itself.
    if (fileName.isEmpty() || QFileInfo(exact).isFile())
        return exact;
    // File names on Windows ignore letter case; look for such a file in the folder
    // of the name (lng/ itself for a plain name).
    const QFileInfo wanted(exact);
    const QDir dir = wanted.dir();
    // Sorted, so that of several names differing only in case the same one is taken each time.
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &entry : entries) {
        if (entry.compare(wanted.fileName(), Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return exact;
}

bool LanguageFileExists(const QString &fileName)
{
    return !fileName.isEmpty() && QFileInfo(LanguageFilePath(fileName)).isFile();
}

const LanguageFile &CurrentLanguage()
{
    CurrentLanguageState &state = current();
    // Loads the texts only; Qt's translations and the locale are switched by SetCurrentLanguage.
    // The reference stays valid across a language change and then shows the new file.
    if (!state.loaded) {
        state.file.load(LanguageFilePath(state.fileName));
        state.loaded = true;
    }
    return state.file;
}

QString CurrentLanguageFileName()
{
    return current().fileName;
}

QString QtLocaleOfLanguage(const LanguageFile &file)
{
    QString locale = file.value(QStringLiteral("Language"), QStringLiteral("Locale")).trimmed();
    if (!locale.isEmpty())
        return locale;
    // Older language files name only their language's id.
    static const QHash<QString, QString> byId{
        {QStringLiteral("CZ"), QStringLiteral("cs")}, {QStringLiteral("EN"), QStringLiteral("en")},
        {QStringLiteral("SK"), QStringLiteral("sk")}, {QStringLiteral("DE"), QStringLiteral("de")},
        {QStringLiteral("PL"), QStringLiteral("pl")}, {QStringLiteral("HU"), QStringLiteral("hu")}};
    // Blanks and case do not matter: " cz" becomes "CZ" and gives "cs". An unknown id gives an
    // empty locale, which means no Qt translation.
    return byId.value(file.value(QStringLiteral("Language"), QStringLiteral("LangId")).trimmed().toUpper());
}

namespace {
// Qt's own texts (Yes/No, the file and colour dialogs, context menus) in the
// chosen language, from the system's Qt translations.
void loadQtTranslations(const QString &locale)
{
    static QTranslator *qtTexts = nullptr;
    static QString loadedLocale;
    // Returning before the locale is noted lets a call made before the application object exists
    // be repeated later with effect.
    if (!QCoreApplication::instance() || locale == loadedLocale)
        return;
    // Noted before the search, so a locale without translation files is not searched for again at
    // each call.
    loadedLocale = locale;
    if (qtTexts) {
        // The old translator goes even when the new locale has none; otherwise Qt's dialogs would
        // stay in the previous language.
        QCoreApplication::removeTranslator(qtTexts);
        delete qtTexts;
        qtTexts = nullptr;
    }
    if (locale.isEmpty())
        return;
    auto *t = new QTranslator;
    // QTranslator::load also tries shortened names, so "cs_CZ" finds qt_cs. The qtbase catalogue
    // is tried only when no qt_ one loads.
    if (t->load(QStringLiteral("qt_") + locale, QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || t->load(QStringLiteral("qtbase_") + locale, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(t);
        // Installing does not hand over ownership; the pointer is kept for the removal at the next
        // change.
        qtTexts = t;
    } else {
        delete t;
    }
}
} // namespace

void SetCurrentLanguage(const QString &fileName)
{
    CurrentLanguageState &state = current();
    state.fileName = fileName;
    // Emptied first, so an empty file name leaves every text at its default.
    state.file = LanguageFile();
    if (!fileName.isEmpty())
        state.file.load(LanguageFilePath(fileName));
    // Set for an empty name as well; otherwise the next CurrentLanguage() would try to load the
    // folder path.
    state.loaded = true;
    // Both locales come from the header of the file just read, so these calls must follow the
    // load. Windows already open are not told here; that is the work of ApplyLanguageToAllWindows.
    loadQtTranslations(QtLocaleOfLanguage(state.file));
    SetLanguageLocale(LocaleOfLanguage(state.file));
}

QString Tr(const QString &section, const QString &key, const QString &def)
{
    return CurrentLanguage().value(section, key, def);
}

// ---------------------------------------------------------------------------
// The language step of the windows

namespace {

QList<Localizable *> &registry()
{
    // Never destroyed, so that windows released late can still leave it.
    static auto *windows = new QList<Localizable *>;
    return *windows;
}

} // namespace

Localizable::~Localizable()
{
    // Compares the pointer only, so it works although the derived window is already gone, and does
    // nothing for one that was never registered.
    UnregisterLocalizable(this);
}

void RegisterLocalizable(Localizable *window)
{
    // Null is ignored too. The list does not own the windows.
    if (window && !registry().contains(window))
        registry().append(window);
}

void UnregisterLocalizable(Localizable *window)
{
    registry().removeAll(window);
}

QList<Localizable *> RegisteredLocalizables()
{
    return registry();
}

void ApplyLanguageToAllWindows()
{
    // A language step may open or close windows: walk a copy and skip the ones
    // that left the registry meanwhile.
    const QList<Localizable *> windows = registry();
    for (Localizable *window : windows) {
        // The test comes before each call because an earlier Jazyk may have destroyed this window.
        // One that registers during the walk is not in the copy and gets no call in this pass.
        if (registry().contains(window))
            window->Jazyk();
    }
}

int ApplySectionToChildren(QWidget *root, const QString &section, const LanguageFile &lang)
{
    if (!root || !lang.hasSection(section))
        return 0;
    int set = 0;
    // A panel embedded in another window has no title bar, so its Caption key is passed over.
    if (root->isWindow() && lang.contains(section, QStringLiteral("Caption"))) {
        root->setWindowTitle(lang.value(section, QStringLiteral("Caption")));
        ++set;
    }

    // Searches all levels and for QObject rather than QWidget, because a QAction is no widget.
    const QList<QObject *> children = root->findChildren<QObject *>();
    for (QObject *child : children) {
        const QString name = child->objectName();
        if (name.isEmpty())
            continue;

        if (auto *tabs = qobject_cast<QTabWidget *>(child)) {
            for (int i = 0; i < tabs->count(); ++i) {
                // For a tab widget named tabs the first page reads the key tabs_0. The plain name
                // is not looked up for a tab widget.
                const QString key = name + u'_' + QString::number(i);
                if (lang.contains(section, key)) {
                    tabs->setTabText(i, lang.value(section, key));
                    ++set;
                }
            }
            continue;
        }
        // Asked before reading, so that a missing key leaves the control's text alone while a key
        // with an empty value clears it.
        if (!lang.contains(section, name))
            continue;
        const QString text = lang.value(section, name);
        if (auto *button = qobject_cast<QAbstractButton *>(child))
            button->setText(text);
        else if (auto *label = qobject_cast<QLabel *>(child))
            label->setText(text);
        else if (auto *action = qobject_cast<QAction *>(child))
            action->setText(text);
        else if (auto *menu = qobject_cast<QMenu *>(child))
            menu->setTitle(text);
        else if (auto *group = qobject_cast<QGroupBox *>(child))
            group->setTitle(text);
        else
            continue;
        ++set;
    }
    return set;
}

// ---------------------------------------------------------------------------
// Choosing the language

QList<LanguageInfo> ListLanguageFiles()
{
    const QString folder = languageFolder();
    QDir dir(folder);
    dir.setNameFilters({QStringLiteral("*.ini")});
    dir.setFilter(QDir::Files | QDir::Hidden);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);

    QList<LanguageInfo> list;
    const QStringList files = dir.entryList();
    for (const QString &fileName : files) {
        // Reads the whole file for its header. One that cannot be read is still listed, with its
        // name and empty fields.
        const LanguageFile lang(dir.filePath(fileName));
        const QString header = QStringLiteral("Language");
        LanguageInfo info;
        info.fileName = fileName;
        info.version = lang.value(header, QStringLiteral("Version"));
        info.langIco = lang.value(header, QStringLiteral("LangIco"));
        info.langId = lang.value(header, QStringLiteral("LangId"));
        info.langDesc = lang.value(header, QStringLiteral("LangDesc"));
        if (!info.langIco.isEmpty()) {
            // Found by the same rule as language files, so the letter case of the icon's name need
            // not match.
            const QString iconPath = LanguageFilePath(info.langIco);
            if (QFileInfo(iconPath).isFile())
                info.icon.load(iconPath);
        }
        list.append(info);
    }
    return list;
}

QString LanguageMarker()
{
    return QStringLiteral("    \u00BB");
}

LanguageSetup NastavZobrazJazyk(const QString &languageSetting)
{
    LanguageSetup setup;
    setup.setting = languageSetting;
    if (setup.setting.isEmpty())
        setup.setting = QStringLiteral("czech.ini");
    if (!LanguageFileExists(setup.setting))
        setup.setting = QStringLiteral("english.ini");

    // Windows created later read this file, whether or not the list marks it.
    SetCurrentLanguage(setup.setting);

    setup.languages = ListLanguageFiles();
    for (qsizetype i = 0; i < setup.languages.size(); ++i) {
        // With the setting "Czech.ini" and a file czech.ini the texts are loaded, since
        // LanguageFilePath ignores case, but nothing is equal here: selected stays -1 and no
        // window is told.
        if (setup.languages.at(i).fileName == setup.setting) {
            setup.selected = int(i);
            ApplyLanguageToAllWindows();
            setup.applied = true;
            break;
        }
    }
    return setup;
}

bool IsLanguageChange(const QString &clickedFile, const QString &languageSetting)
{
    // Letter case counts, as in NastavZobrazJazyk. With an empty setting a click on any named file
    // is a change.
    return !clickedFile.isEmpty() && clickedFile != languageSetting;
}
