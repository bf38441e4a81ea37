/*
 * Reads settings.ini into the shared Settings object and writes it back. IniFile loads the whole
 * file into memory when constructed; its read methods fall back to a default, and its write
 * methods change only the copy in memory until save() puts it in the file's place. The saving
 * functions each open a fresh IniFile, overwrite their own keys and save, so keys they do not
 * touch survive. LoadSettings has to run before them, or they store values that did not come from
 * the file. Window layout comes from registered writers, which SaveSettings calls in step order.
 */
#include "base/settings.h"

#include <sys/stat.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "base/applog.h"
#include "base/clock.h"
#include "base/dialogs.h"
#include "base/language.h"
#include "base/programfolder.h"
#include "base/secretstore.h"
#include "base/smallfile.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QPalette>
#include <QSaveFile>

// Only the narrow (UTF-8) parser is used. The packaged header keeps its
// template bodies behind SI_IMPLEMENTATION; taking them here means this file
// does not depend on linking libsimpleini.
#ifndef SI_NO_CONVERSION
#define SI_NO_CONVERSION
#endif
#ifndef SI_IMPLEMENTATION
#define SI_IMPLEMENTATION
#endif
#include <SimpleIni.h>

#include <algorithm>
#include <cmath>
#include <vector>

TSettings Settings;

// ---------------------------------------------------------------------------
// IniFile

struct IniFile::Data {
    QString path;
    // UTF-8, several values per key kept (the first one is read), single-line values.
    CSimpleIniA ini{true, true, false};
    // Why the file was not read (empty when it was read or is missing).
    QString readProblem;
    // Why the last save failed.
    QString saveProblem;
    // What lies at the path is no regular file (a FIFO, a device, a folder):
    // it is never written over.
    bool notRegular = false;
};

namespace {

// The result owns the bytes, so constData() of an unnamed result holds only to the end of the full
// statement. That is enough for a single parser call; writeString, which needs the names for
// several calls, keeps named copies.
QByteArray utf8(const QString &s)
{
    return s.toUtf8();
}

// The same comparison SimpleIni matches names with.
bool sameNameIgnoringCase(const char *a, const QByteArray &b)
{
    // Two names are equal when neither sorts before the other, so "PlatceDPH" and "platceDPH"
    // match.
    const SI_GenericNoCase<char> less;
    return !less(a, b.constData()) && !less(b.constData(), a);
}

} // namespace

// Construction does not report failure by itself: whatever goes wrong, the object is usable and
// reads give their defaults. Callers that care ask readProblem() afterwards.
IniFile::IniFile(const QString &path)
    : d(std::make_unique<Data>())
{
    d->path = path;
    d->ini.SetSpaces(false); // "key=value", as the file has always been written
    QByteArray bytes;
    QString why;
    // Only a regular file of a sane size is read: a FIFO would block the start,
    // a link to /dev/zero or a huge file would fill the memory.
    const SmallFileRead read = ReadSmallFile(path, &bytes, &why);
    if (read != SmallFileRead::Read) {
        // A missing file is the normal state of a new installation, so it leaves no problem text
        // and LoadSettings logs nothing; save() then creates the file.
        if (read != SmallFileRead::Missing)
            d->readProblem = why;
        // Remembered for save(), which refuses to replace such a path.
        d->notRegular = read == SmallFileRead::NotRegular;
        return;
    }
    // A file that cannot be parsed at all simply reads as empty.
    if (d->ini.LoadData(bytes.constData(), size_t(bytes.size())) < 0)
        d->ini.Reset();
}

IniFile::~IniFile() = default;
// The moves and the destructor are defined here because Data is a complete type only in this file.
// A moved-from IniFile has no Data left: it may be destroyed or assigned to, but its other methods
// must not be called.
IniFile::IniFile(IniFile &&) noexcept = default;
IniFile &IniFile::operator=(IniFile &&) noexcept = default;

QString IniFile::path() const
{
    return d->path;
}

QString IniFile::readProblem() const
{
    return d->readProblem;
}

QString IniFile::saveProblem() const
{
    return d->saveProblem;
}

// The null default tells a missing key from an empty one: "Cesta=" is contained, with an empty
// value.
bool IniFile::contains(const QString &section, const QString &key) const
{
    return d->ini.GetValue(utf8(section).constData(), utf8(key).constData(), nullptr) != nullptr;
}

// The default is for a missing key only; a key that is present but empty gives an empty string.
// The parser's pointer refers to its own storage, so the text is copied into a QString at once.
QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const char *value = d->ini.GetValue(utf8(section).constData(), utf8(key).constData(), nullptr);
    return value ? QString::fromUtf8(value) : def;
}

// Goes through readString, where a missing key gives an empty text; that fails to parse just as
// "12.5", "abc" or a number too large for int do, and each of them yields the default.
int IniFile::readInt(const QString &section, const QString &key, int def) const
{
    bool ok = false;
    const int value = readString(section, key).trimmed().toInt(&ok, 10);
    return ok ? value : def;
}

// Takes a decimal comma as well as a point, whatever the system's locale: "1,5" becomes "1.5" and
// reads as 1.5. "1.234,5" becomes "1.234.5", does not parse and gives the default. The isfinite
// test turns away "inf" and "nan", which Qt would accept as numbers.
double IniFile::readDouble(const QString &section, const QString &key, double def) const
{
    QString text = readString(section, key).trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    return ok && std::isfinite(value) ? value : def;
}

// The rules differ in what a missing key and an unexpected value mean, and the comparison minds
// case. For the value "1", OnUnlessFalse and OffUnlessPresentNotFalse give true, the other two
// false. For a missing key, OnUnlessFalse and OnWhenMissingOrTrue give true, the other two false.
// Changing a key's rule therefore changes how existing files are read.
bool IniFile::readBool(const QString &section, const QString &key, YesNo rule) const
{
    const bool present = contains(section, key);
    const QString value = readString(section, key);
    switch (rule) {
    case YesNo::OnUnlessFalse:
        return value != QLatin1String("False");
    case YesNo::OffUnlessTrue:
        return value == QLatin1String("True");
    case YesNo::OffUnlessPresentNotFalse:
        return present && value != QLatin1String("False");
    case YesNo::OnWhenMissingOrTrue:
        return !present || value == QLatin1String("True");
    }
    return false;
}

// Day first, the form DateText writes. An impossible date such as 31.02.2024 is invalid and gives
// the default, as a missing key does.
QDate IniFile::readDate(const QString &section, const QString &key, const QDate &def) const
{
    const QDate date = QDate::fromString(readString(section, key).trimmed(), QStringLiteral("dd.MM.yyyy"));
    return date.isValid() ? date : def;
}

// The typed write methods all end here, so the handling of key spelling, line breaks and
// duplicates applies to them too. The change stays in memory until save().
void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    const QByteArray sec = utf8(section);
    QByteArray name = utf8(key);
    // Keep the spelling the key already has in the file.
    CSimpleIniA::TNamesDepend keys;
    // False when the section does not exist yet; the key is then created with the caller's
    // spelling.
    if (d->ini.GetAllKeys(sec.constData(), keys)) {
        for (const auto &entry : keys) {
            if (sameNameIgnoringCase(entry.pItem, name)) {
                // A copy of its own, since the name found lies in the parser's storage and the
                // SetValue below may release it.
                name = QByteArray(entry.pItem);
                break;
            }
        }
    }
    QString line = value;
    // A value is one line in the file, and a line break inside it would be read back as a separate
    // entry. The pair is replaced before the single characters, so "a\r\nb" becomes "a b" with one
    // space, not two.
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // The last argument forces replacement. Several values per key are allowed, so without it a
    // second line would be added and reads would go on returning the first, old one.
    d->ini.SetValue(sec.constData(), name.constData(), utf8(line).constData(), nullptr, true);
}

// The last argument keeps the section even when this was its last key. As with the write methods,
// the file changes only at save().
void IniFile::removeKey(const QString &section, const QString &key)
{
    d->ini.Delete(utf8(section).constData(), utf8(key).constData(), false);
}

void IniFile::writeInt(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeDouble(const QString &section, const QString &key, double value)
{
    writeString(section, key, DoubleText(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, BoolText(value));
}

void IniFile::writeDate(const QString &section, const QString &key, const QDate &value)
{
    writeString(section, key, DateText(value));
}

// Writes the whole content in memory, not just the changed keys. Each early return comes before a
// successful commit, so the file on the disk is still the old one, and saveProblem() says what
// went wrong.
bool IniFile::save()
{
    std::string text;
    d->saveProblem.clear();
    if (d->notRegular) {
        d->saveProblem = QStringLiteral("not a regular file");
        return false;
    }
    // The second argument leaves out the UTF-8 signature at the start of the text.
    if (d->ini.Save(text, false) < 0) {
        d->saveProblem = QStringLiteral("the settings could not be put into text");
        return false;
    }
    // QSaveFile writes to a temporary file and renames it over the target in commit(); if it is
    // destroyed without a commit, the temporary file is dropped.
    QSaveFile file(d->path);
    if (!file.open(QIODevice::WriteOnly)) {
        d->saveProblem = file.errorString();
        return false;
    }
    // settings.ini holds the database password: readable by its owner only.
    ::fchmod(file.handle(), 0600);
    // Everything is on the disk, checked, before the new file takes the old
    // one's place: a full disk or a file-size limit keeps the old file whole.
    if (file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.flush()) {
        d->saveProblem = file.errorString();
        file.cancelWriting();
        return false;
    }
    // flush() has only handed Qt's buffer to the system; this waits until the data is on the disk.
    // It has to come before commit(), or a power cut could leave the new name pointing at
    // incomplete contents.
    if (::fsync(file.handle()) != 0) {
        d->saveProblem = QString::fromLocal8Bit(std::strerror(errno));
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        d->saveProblem = file.errorString();
        return false;
    }
    // The rename itself reaches the disk too.
    const int dir = ::open(QFile::encodeName(QFileInfo(d->path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    // A folder that cannot be opened does not make the save fail: the new file is already in place
    // by now.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// The very spellings readBool compares with; "true" or "1" would not be recognised as "True".
QString BoolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString DoubleText(double value)
{
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

// An invalid date gives an empty text, which readDate later answers with its default.
QString DateText(const QDate &date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QString SettingsFilePath()
{
    return ProgramSettingsFile();
}

// ---------------------------------------------------------------------------
// Loading

namespace {

// Section names of settings.ini, except kCurrency, which is a key found under PriceType or Others.
// Changing one cuts existing files off from their stored values.
const QString kApplication = QStringLiteral("Application");
const QString kOthers = QStringLiteral("Others");
const QString kPriceType = QStringLiteral("PriceType");
const QString kUpdate = QStringLiteral("Update");
const QString kLogo = QStringLiteral("Logo");
const QString kUsersSettings = QStringLiteral("UsersSettings");
const QString kDatabase = QStringLiteral("Database");
const QString kBackground = QStringLiteral("Background");
const QString kLabels = QStringLiteral("Labels");
const QString kCurrency = QStringLiteral("CURRENCY");

// Used when the program runs without a GUI application (command-line tools).
const QColor kFallbackHighlight(48, 140, 198);

// Fills one list's column settings. A null viewSection leaves View untouched, as for the invoices,
// whose file entries hold widths only.
void readColumns(const IniFile &ini, TParamsColumn &columns, const char *viewSection,
                 const char *heightSection, std::span<const char *const> keys)
{
    // The position in keys is also the index into View and Height, so both need at least as many
    // entries as there are keys, in the same order.
    for (size_t i = 0; i < keys.size(); ++i) {
        const QString key = QLatin1String(keys[i]);
        if (viewSection)
            columns.View[i] = ini.readString(QLatin1String(viewSection), key, QStringLiteral("True"));
        // No width stored: the list sizes the column to its title and values.
        columns.Height[i] = ini.readString(QLatin1String(heightSection), key, QString());
    }
}

// Fallbacks are visible, 10 from the left and 100 from the top. The caller cannot tell them from
// stored values, which is why LoadSettings works out PanelPlacesStored separately.
void readPanel(const IniFile &ini, const QString &section, bool &visible, int &left, int &top)
{
    visible = ini.readBool(section, QStringLiteral("Visible"), YesNo::OnUnlessFalse);
    left = ini.readInt(section, QStringLiteral("Left"), 10);
    top = ini.readInt(section, QStringLiteral("Top"), 100);
}

} // namespace

// Fills Settings field by field from one reading of the file. ReadSecret may run an event loop on
// the way, so a timer or other event handled there sees the database and layout fields not loaded
// yet. Nothing should depend on Settings until this returns.
void LoadSettings()
{
    const IniFile ini(SettingsFilePath());
    // The program starts with the defaults; bug.log tells why.
    if (!ini.readProblem().isEmpty())
        AppendLog(QStringLiteral("settings.ini not read, defaults used: ") + ini.readProblem());
    TSettings &s = Settings;

    // Program settings
    s.Language = ini.readString(kApplication, QStringLiteral("language"));
    s.Messages = ini.readInt(kApplication, QStringLiteral("Messages"), 0);
    s.Version = ini.readString(kApplication, QStringLiteral("Version"), QStringLiteral("1.0"));
    s.AutoRun = ini.readBool(kApplication, QStringLiteral("AutoRun"), YesNo::OnUnlessFalse);
    s.PanelEvents = ini.readBool(kApplication, QStringLiteral("PanelEvents"), YesNo::OnUnlessFalse);
    s.RoundOn = ini.readDouble(kApplication, QStringLiteral("RoundOn"), 1);

    s.FaultMailReport = ini.readBool(kOthers, QStringLiteral("FaultMailReport"), YesNo::OnWhenMissingOrTrue);
    s.DPH = ini.readInt(kOthers, QStringLiteral("DPH"), 19);
    s.DatumSplatnosti = ini.readInt(kOthers, QStringLiteral("DatumSplatnosti"), 30);
    s.PlatceDPH = ini.readBool(kOthers, QStringLiteral("PlatceDPH"), YesNo::OnWhenMissingOrTrue);
    s.RemindControls = ini.readInt(kOthers, QStringLiteral("RemindControls"), 14);
    // Inspection reminders are on in a new installation; "False" switches them off.
    s.RemindControlsUse = ini.readBool(kOthers, QStringLiteral("RemindControlsUse"), YesNo::OnUnlessFalse);
    s.Import.Customers = ini.readString(QStringLiteral("Import"), QStringLiteral("Customers"));
    s.Import.Goods = ini.readString(QStringLiteral("Import"), QStringLiteral("Goods"));
    s.DefaultTextContract = ini.readInt(kOthers, QStringLiteral("DefaultTextContract"), 1);
    // A freshly built object supplies the fallbacks, so they are defined once, in the type. Taking
    // them from s.Labels would let a second load keep old values for keys no longer in the file.
    const TLabelSettings labels;
    s.Labels.Sheet = ini.readString(kLabels, QStringLiteral("Sheet"), labels.Sheet);
    s.Labels.MarginLeft = ini.readDouble(kLabels, QStringLiteral("MarginLeft"), labels.MarginLeft);
    s.Labels.MarginTop = ini.readDouble(kLabels, QStringLiteral("MarginTop"), labels.MarginTop);
    s.Labels.GapX = ini.readDouble(kLabels, QStringLiteral("GapX"), labels.GapX);
    s.Labels.GapY = ini.readDouble(kLabels, QStringLiteral("GapY"), labels.GapY);
    s.Labels.Start = ini.readInt(kLabels, QStringLiteral("Start"), labels.Start);

    // The currency lives beside the price rates; older files kept it under Others.
    if (ini.contains(kPriceType, kCurrency))
        s.Currency = ini.readString(kPriceType, kCurrency);
    else
        s.Currency = ini.readString(kOthers, kCurrency, QStringLiteral("Kč"));

    s.CenSazba.Sazba1 = ini.readString(kPriceType, QStringLiteral("Sazba1"));
    s.CenSazba.Sazba2 = ini.readString(kPriceType, QStringLiteral("Sazba2"));
    s.CenSazba.Sazba3 = ini.readString(kPriceType, QStringLiteral("Sazba3"));

    // A missing key means off here, but any present value other than "False" means on, even an
    // empty one.
    s.UpdateSW.AutoCheckVersion = ini.readBool(kUpdate, QStringLiteral("AutoCheckVersion"), YesNo::OffUnlessPresentNotFalse);
    s.UpdateSW.AutoDownloadMessages = ini.readBool(kUpdate, QStringLiteral("AutoDownloadMessages"), YesNo::OffUnlessPresentNotFalse);
    s.UpdateSW.ProxyUse = ini.readBool(kUpdate, QStringLiteral("ProxyUse"), YesNo::OffUnlessPresentNotFalse);
    s.UpdateSW.ProxyName = ini.readString(kUpdate, QStringLiteral("ProxyName"));
    s.UpdateSW.ProxyPort = ini.readInt(kUpdate, QStringLiteral("ProxyPort"), 0);
    s.UpdateSW.Server = ini.readString(kUpdate, QStringLiteral("Server"));

    s.Logo.Cesta = ini.readString(kLogo, QStringLiteral("Cesta"));
    s.Logo.Stretch = ini.readBool(kLogo, QStringLiteral("Stretch"), YesNo::OnUnlessFalse);
    s.Logo.Center = ini.readBool(kLogo, QStringLiteral("Center"), YesNo::OnUnlessFalse);
    // The field is called Visible but its key is "Use"; SaveProgramSettings writes the same key.
    s.Logo.Visible = ini.readBool(kLogo, QStringLiteral("Use"), YesNo::OnUnlessFalse);

    s.UserSettings.AutoLoginName = ini.readString(kUsersSettings, QStringLiteral("AutoLoginName"));
    s.UserSettings.AutoLoginId = ini.readInt(kUsersSettings, QStringLiteral("AutoLoginId"), 0);
    s.UserSettings.RequireLogin = ini.readBool(kUsersSettings, QStringLiteral("RequireLogin"), YesNo::OnUnlessFalse);
    s.UserSettings.ViewLogScreen = ini.readBool(kUsersSettings, QStringLiteral("ViewLogScreen"), YesNo::OffUnlessTrue);

    s.Db.Cesta = ini.readString(kDatabase, QStringLiteral("Cesta"));
    s.Db.Typ = ini.readString(kDatabase, QStringLiteral("Typ"));
    // The default covers a missing key only; the check that follows covers a key that is there but
    // blank, such as "Uzivatel=".
    s.Db.Uzivatel = ini.readString(kDatabase, QStringLiteral("Uzivatel"), QStringLiteral("SYSDBA")).trimmed();
    if (s.Db.Uzivatel.isEmpty())
        s.Db.Uzivatel = QStringLiteral("SYSDBA");
    // A password typed into the file wins (it is moved to the secret store
    // afterwards); otherwise the one stored there, if any.
    if (ini.contains(kDatabase, QStringLiteral("Heslo")))
        s.Db.Heslo = ini.readString(kDatabase, QStringLiteral("Heslo"));
    else if (const std::optional<QString> stored = ReadSecret(DatabasePasswordSecretKey()))
        s.Db.Heslo = *stored;
    else
        s.Db.Heslo = QStringLiteral("tulipwand");
    s.Db.AutoBackups = ini.readBool(kDatabase, QStringLiteral("AutoBackups"), YesNo::OffUnlessTrue);
    s.Db.AutoDelBackups = ini.readBool(kDatabase, QStringLiteral("AutoDelBackups"), YesNo::OffUnlessTrue);
    // This and EventRefresh are not read from the file: each load sets them to these values,
    // whatever was in memory before.
    s.Db.BackupsKept = 30;
    s.Db.EventRefresh = true;

    s.Background.Cesta = ini.readString(kBackground, QStringLiteral("Cesta"));
    s.Background.Stretch = ini.readBool(kBackground, QStringLiteral("Stretch"), YesNo::OnUnlessFalse);
    s.Background.Visible = ini.readBool(kBackground, QStringLiteral("Visible"), YesNo::OffUnlessTrue);

    // Window layout
    s.MainForm = ReadWindowPlacement(ini, QStringLiteral("MainForm"));
    s.ToolBarVisible = ini.readBool(QStringLiteral("ToolBar1"), QStringLiteral("Visible"), YesNo::OnUnlessFalse);
    readPanel(ini, QStringLiteral("panelEvents"), s.PanelEventsVisible, s.PanelEventsLeft, s.PanelEventsTop);
    readPanel(ini, QStringLiteral("panelRents"), s.PanelRentsVisible, s.PanelRentsLeft, s.PanelRentsTop);
    readPanel(ini, QStringLiteral("panelCustomers"), s.PanelCustomersVisible, s.PanelCustomersLeft, s.PanelCustomersTop);
    readPanel(ini, QStringLiteral("panelGoods"), s.PanelGoodsVisible, s.PanelGoodsLeft, s.PanelGoodsTop);
    // Tells real positions from the fallbacks of readPanel. One stored coordinate of one panel is
    // enough: with only Top of panelGoods in the file the flag is true for all four panels.
    s.PanelPlacesStored = false;
    for (const char *panel : {"panelEvents", "panelRents", "panelCustomers", "panelGoods"})
        if (ini.contains(QLatin1String(panel), QStringLiteral("Left")) || ini.contains(QLatin1String(panel), QStringLiteral("Top")))
            s.PanelPlacesStored = true;

    readColumns(ini, s.CustomersColumn, CustomersColumnViewSection, CustomersColumnHeightSection, CustomersColumnKeys);
    readColumns(ini, s.GoodsColumn, GoodsColumnViewSection, GoodsColumnHeightSection, GoodsColumnKeys);
    readColumns(ini, s.RentsColumn, RentsColumnViewSection, RentsColumnHeightSection, RentsColumnKeys);
    readColumns(ini, s.InvoicesColumn, nullptr, InvoicesColumnHeightSection, InvoicesColumnKeys);

    // The palette needs a GUI application. With a plain QCoreApplication, or none at all, the cast
    // gives null and the fixed colour is used.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        s.SelectColor = QGuiApplication::palette().highlight().color();
    else
        s.SelectColor = kFallbackHighlight;
}

// ---------------------------------------------------------------------------
// A settings.ini that cannot be written

namespace {
bool g_saveFailureTold = false;
}

// Passes the result of save() through and tells the user about a failure. Callers write
// SettingsSaved(ini, ini.save()): the object is taken by reference and the save runs before the
// body, so path() and saveProblem() describe that very save.
bool SettingsSaved(const IniFile &ini, bool saved)
{
    if (saved) {
        g_saveFailureTold = false;
        return true;
    }
    // Told once: every later save would fail the same way. A save that works
    // again re-arms the message.
    if (!g_saveFailureTold) {
        // Set before the message is shown, so that another save failing while it is up does not
        // bring a second one.
        g_saveFailureTold = true;
        AppendLog(QStringLiteral("settings.ini not written (") + ini.path() + QStringLiteral("): ") + ini.saveProblem());
        QString text = Tr(QStringLiteral("DataSafety"), QStringLiteral("STR_SETTINGS_NOT_SAVED"));
        if (text.isEmpty())
            text = QStringLiteral("Nastavení se nepodařilo uložit do souboru %1 (%2). Změny platí jen do ukončení programu.");
        // Both values go in with a single arg call. With two calls in a row, a path containing
        // "%2" would have that part replaced by the reason.
        ShowError(text.arg(ini.path(), ini.saveProblem()));
    }
    return false;
}

// ---------------------------------------------------------------------------
// Program settings

bool SaveImportSettings()
{
    // Read anew just before writing, so the save carries over what other functions have stored
    // since the program started.
    IniFile ini(SettingsFilePath());
    ini.writeString(QStringLiteral("Import"), QStringLiteral("Customers"), Settings.Import.Customers);
    ini.writeString(QStringLiteral("Import"), QStringLiteral("Goods"), Settings.Import.Goods);
    return SettingsSaved(ini, ini.save());
}

bool SaveLabelSettings()
{
    IniFile ini(SettingsFilePath());
    const TLabelSettings &l = Settings.Labels;
    ini.writeString(kLabels, QStringLiteral("Sheet"), l.Sheet);
    ini.writeDouble(kLabels, QStringLiteral("MarginLeft"), l.MarginLeft);
    ini.writeDouble(kLabels, QStringLiteral("MarginTop"), l.MarginTop);
    ini.writeDouble(kLabels, QStringLiteral("GapX"), l.GapX);
    ini.writeDouble(kLabels, QStringLiteral("GapY"), l.GapY);
    ini.writeInt(kLabels, QStringLiteral("Start"), l.Start);
    return SettingsSaved(ini, ini.save());
}

// Writes the program settings from Settings, under the keys LoadSettings reads. Import, label and
// layout values have functions of their own, and the database user name is not written, so what
// the file holds for them stays as it is.
bool SaveProgramSettings()
{
    IniFile ini(SettingsFilePath());
    const TSettings &s = Settings;

    ini.writeBool(kApplication, QStringLiteral("AutoRun"), s.AutoRun);
    ini.writeBool(kApplication, QStringLiteral("PanelEvents"), s.PanelEvents);
    ini.writeString(kApplication, QStringLiteral("Version"), s.Version);
    ini.writeInt(kApplication, QStringLiteral("Messages"), s.Messages);
    ini.writeString(kApplication, QStringLiteral("language"), s.Language);

    ini.writeBool(kOthers, QStringLiteral("FaultMailReport"), s.FaultMailReport);

    ini.writeString(kPriceType, QStringLiteral("Sazba1"), s.CenSazba.Sazba1);
    ini.writeString(kPriceType, QStringLiteral("Sazba2"), s.CenSazba.Sazba2);
    ini.writeString(kPriceType, QStringLiteral("Sazba3"), s.CenSazba.Sazba3);

    ini.writeString(kLogo, QStringLiteral("Cesta"), s.Logo.Cesta);
    ini.writeBool(kLogo, QStringLiteral("Use"), s.Logo.Visible);
    ini.writeBool(kLogo, QStringLiteral("Stretch"), s.Logo.Stretch);
    ini.writeBool(kLogo, QStringLiteral("Center"), s.Logo.Center);

    ini.writeString(kUsersSettings, QStringLiteral("AutoLoginName"), s.UserSettings.AutoLoginName);
    ini.writeInt(kUsersSettings, QStringLiteral("AutoLoginId"), s.UserSettings.AutoLoginId);
    ini.writeBool(kUsersSettings, QStringLiteral("ViewLogScreen"), s.UserSettings.ViewLogScreen);
    ini.writeBool(kUsersSettings, QStringLiteral("RequireLogin"), s.UserSettings.RequireLogin);

    // The password is only ever read.
    ini.writeString(kDatabase, QStringLiteral("Cesta"), s.Db.Cesta);
    ini.writeString(kDatabase, QStringLiteral("Typ"), s.Db.Typ);
    ini.writeBool(kDatabase, QStringLiteral("AutoBackups"), s.Db.AutoBackups);
    ini.writeBool(kDatabase, QStringLiteral("AutoDelBackups"), s.Db.AutoDelBackups);

    // An empty path is not written, so a path already in the file stays and the next LoadSettings
    // reads it again.
    if (!s.Background.Cesta.isEmpty())
        ini.writeString(kBackground, QStringLiteral("Cesta"), s.Background.Cesta);
    ini.writeBool(kBackground, QStringLiteral("Visible"), s.Background.Visible);
    ini.writeBool(kBackground, QStringLiteral("Stretch"), s.Background.Stretch);

    ini.writeInt(kOthers, QStringLiteral("DefaultTextContract"), s.DefaultTextContract);

    ini.writeBool(kUpdate, QStringLiteral("AutoCheckVersion"), s.UpdateSW.AutoCheckVersion);
    ini.writeBool(kUpdate, QStringLiteral("AutoDownloadMessages"), s.UpdateSW.AutoDownloadMessages);
    ini.writeBool(kUpdate, QStringLiteral("ProxyUse"), s.UpdateSW.ProxyUse);
    ini.writeString(kUpdate, QStringLiteral("ProxyName"), s.UpdateSW.ProxyName);
    ini.writeInt(kUpdate, QStringLiteral("ProxyPort"), s.UpdateSW.ProxyPort);
    ini.writeString(kUpdate, QStringLiteral("Server"), s.UpdateSW.Server);

    ini.writeBool(kOthers, QStringLiteral("RemindControlsUse"), s.RemindControlsUse);
    ini.writeInt(kOthers, QStringLiteral("RemindControls"), s.RemindControls);

    ini.writeBool(kApplication, QStringLiteral("PanelEvents"), s.PanelEvents);
    ini.writeDouble(kApplication, QStringLiteral("RoundOn"), s.RoundOn);

    // Spelled differently from the "PlatceDPH" that LoadSettings asks for, but names match
    // regardless of case, so both mean one key. writeString keeps the spelling already in the
    // file.
    ini.writeBool(kOthers, QStringLiteral("platceDPH"), s.PlatceDPH);
    ini.writeInt(kOthers, QStringLiteral("DPH"), s.DPH);
    ini.writeInt(kOthers, QStringLiteral("DatumSplatnosti"), s.DatumSplatnosti);
    // Goes to PriceType even if it was read from Others. From then on LoadSettings finds it here
    // and no longer looks at the older place.
    ini.writeString(kPriceType, kCurrency, s.Currency);

    return SettingsSaved(ini, ini.save());
}

// ---------------------------------------------------------------------------
// Window layout

namespace {

// A callback that adds its part of the layout to the file: id is the handle for unregistering,
// step its place in the order of SaveSettings.
struct RegisteredWriter {
    int id;
    int step;
    LayoutWriter writer;
};

// A static inside the function is built on first use, so a writer can be registered even while
// other static objects are still being constructed.
std::vector<RegisteredWriter> &layoutWriters()
{
    static std::vector<RegisteredWriter> writers;
    return writers;
}

// Counted up before use, so the first id is 1 and an owner can keep 0 for "not registered".
int g_nextWriterId = 0;

} // namespace

// The writer is kept until UnregisterLayoutWriter is called with the returned id, and each
// SaveSettings calls it. Whatever it refers to must live at least that long.
int RegisterLayoutWriter(int step, LayoutWriter writer)
{
    const int id = ++g_nextWriterId;
    layoutWriters().push_back({id, step, std::move(writer)});
    return id;
}

// An unknown id removes nothing. The remaining writers keep their order, which decides between
// equal steps in SaveSettings.
void UnregisterLayoutWriter(int id)
{
    auto &writers = layoutWriters();
    writers.erase(std::remove_if(writers.begin(), writers.end(),
                                 [id](const RegisteredWriter &w) { return w.id == id; }),
                  writers.end());
}

// Collects the layout in one IniFile: the registered writers run by rising step, with the invoice
// column widths put in at their own step, and a single save follows. When two writers set the same
// key, the later one wins.
bool SaveSettings()
{
    IniFile ini(SettingsFilePath());
    ini.writeInt(kOthers, QStringLiteral("RemindControls"), Settings.RemindControls);

    // A copy: a writer may register or unregister others while it runs.
    std::vector<RegisteredWriter> writers = layoutWriters();
    // Stable, so writers with equal steps run in the order they were registered.
    std::stable_sort(writers.begin(), writers.end(),
                     [](const RegisteredWriter &a, const RegisteredWriter &b) { return a.step < b.step; });

    bool invoiceWidthsWritten = false;
    // Invoice widths come from Settings rather than from a registered writer, so they are worked
    // into the sequence by hand; the flag keeps them from being written twice.
    auto writeInvoiceWidths = [&] {
        for (size_t i = 0; i < InvoicesColumnKeys.size(); ++i)
            ini.writeString(QLatin1String(InvoicesColumnHeightSection), QLatin1String(InvoicesColumnKeys[i]),
                            Settings.InvoicesColumn.Height[i]);
        invoiceWidthsWritten = true;
    };
    // The loop walks the copy: a writer registered meanwhile is first called at the next save, and
    // one unregistered meanwhile is still called in this one.
    for (const RegisteredWriter &w : writers) {
        // The list is sorted, so the first writer at or past this step marks the place. A writer
        // at exactly this step runs after the widths and can override them.
        if (!invoiceWidthsWritten && w.step >= LayoutStep::InvoicesColumns)
            writeInvoiceWidths();
        w.writer(ini);
    }
    // Reached when there are no writers or all have lower steps; the widths then come last.
    if (!invoiceWidthsWritten)
        writeInvoiceWidths();

    return SettingsSaved(ini, ini.save());
}

// Position and size are stored only for a normal window. A maximized one changes just the state,
// so the last normal geometry stays in the file for when the window is restored.
void WriteWindowLayout(IniFile &ini, const QString &section, WindowShow show, const QRect &geometry)
{
    switch (show) {
    case WindowShow::Maximized:
        ini.writeString(section, QStringLiteral("WindowState"), QStringLiteral("wsMaximized"));
        break;
    case WindowShow::Normal:
        ini.writeString(section, QStringLiteral("WindowState"), QStringLiteral("wsNormal"));
        ini.writeInt(section, QStringLiteral("Left"), geometry.left());
        ini.writeInt(section, QStringLiteral("Top"), geometry.top());
        ini.writeInt(section, QStringLiteral("Height"), geometry.height());
        ini.writeInt(section, QStringLiteral("Width"), geometry.width());
        break;
    // Nothing is written: the file keeps the state and geometry from before, and the window does
    // not start minimized next time.
    case WindowShow::Minimized:
        break;
    }
}

// A value missing from the file keeps what the new TWindowPlacement started with. WindowState has
// no such fallback and is empty when nothing is stored.
TWindowPlacement ReadWindowPlacement(const IniFile &ini, const QString &section)
{
    TWindowPlacement p;
    p.WindowState = ini.readString(section, QStringLiteral("WindowState"));
    p.Left = ini.readInt(section, QStringLiteral("Left"), p.Left);
    p.Top = ini.readInt(section, QStringLiteral("Top"), p.Top);
    p.Height = ini.readInt(section, QStringLiteral("Height"), p.Height);
    p.Width = ini.readInt(section, QStringLiteral("Width"), p.Width);
    return p;
}

// Stores columns by position: columns[i] goes under keys[i], so the caller must pass them in the
// order of the keys, not in the order shown on screen.
void WriteColumnLayout(IniFile &ini, const QString &viewSection, const QString &heightSection,
                       std::span<const char *const> keys, const QList<ColumnState> &columns)
{
    // The shorter of the two lists sets the count, so surplus keys keep their stored values and
    // surplus columns are ignored.
    const qsizetype count = std::min<qsizetype>(qsizetype(keys.size()), columns.size());
    for (qsizetype i = 0; i < count; ++i) {
        const QString key = QLatin1String(keys[size_t(i)]);
        if (columns[i].visible) {
            ini.writeBool(viewSection, key, true);
            ini.writeInt(heightSection, key, columns[i].width);
        } else {
            // The width of a hidden column is not written; the one stored earlier stays and is
            // there when the column is shown again.
            ini.writeBool(viewSection, key, false);
        }
    }
}

// Once this has stored Left and Top, the next LoadSettings sets PanelPlacesStored.
void WritePanelLayout(IniFile &ini, const QString &section, bool visible, int left, int top)
{
    ini.writeBool(section, QStringLiteral("Visible"), visible);
    ini.writeInt(section, QStringLiteral("Left"), left);
    ini.writeInt(section, QStringLiteral("Top"), top);
}

// Without stored dates the range runs from 365 days back to 31 days ahead: on 10.06.2024 that is
// 11.06.2023 to 11.07.2024. Each date falls back separately, so one stored date can be paired with
// one computed from today.
TInvoicesBookSettings ReadInvoicesBookSettings(const IniFile &ini)
{
    const QString section = QStringLiteral("InvoicesBook");
    const QDate today = Clock::today();
    TInvoicesBookSettings book;
    book.DatumOd = ini.readDate(section, QStringLiteral("DatumOd"), today.addDays(-365));
    book.DatumDo = ini.readDate(section, QStringLiteral("DatumDo"), today.addDays(31));
    book.checkStrono = ini.readBool(section, QStringLiteral("checkStrono"), YesNo::OffUnlessPresentNotFalse);
    book.Window = ReadWindowPlacement(ini, section);
    return book;
}

// The dates and the check box are stored whatever the window's state; only the placement depends
// on show.
void WriteInvoicesBookSettings(IniFile &ini, const QDate &datumOd, const QDate &datumDo, bool checkStrono,
                               WindowShow show, const QRect &geometry)
{
    const QString section = QStringLiteral("InvoicesBook");
    ini.writeDate(section, QStringLiteral("DatumOd"), datumOd);
    ini.writeDate(section, QStringLiteral("DatumDo"), datumDo);
    ini.writeBool(section, QStringLiteral("checkStrono"), checkStrono);
    WriteWindowLayout(ini, section, show, geometry);
}

// ---------------------------------------------------------------------------
// The server password

QString DatabasePasswordSecretKey()
{
    // The program's folder is part of the key, so copies in different folders keep separate
    // passwords. If the folder changes, the password stored under the old key is no longer found.
    return QStringLiteral("database-password ") + ProgramFolder();
}

// Takes a password typed into settings.ini over to the secret store and removes it from the file.
// Does nothing when the file holds none, so it can be called again at any time. Problems go to the
// log only, without a message to the user.
void MoveDatabasePasswordToSecretStore()
{
    IniFile ini(SettingsFilePath());
    if (!ini.contains(kDatabase, QStringLiteral("Heslo")))
        return;
    const QString password = ini.readString(kDatabase, QStringLiteral("Heslo"));
    QString why;
    // The order matters: the password is removed from the file only after the store has confirmed
    // it. If the save then fails, it exists in both places; LoadSettings goes on using the one in
    // the file, and the next call tries again.
    if (StoreSecret(DatabasePasswordSecretKey(), password, &why)) {
        ini.removeKey(kDatabase, QStringLiteral("Heslo"));
        if (ini.save()) {
            AppendLog(QStringLiteral("The database password moved from settings.ini to the secret store"));
            return;
        }
        AppendLog(QStringLiteral("The database password is in the secret store, but settings.ini still holds it: ")
                  + ini.saveProblem());
        return;
    }
    // No secret store: the file stays the password's place, readable by its
    // owner only (a file typed in by hand may be readable by everybody).
    const QByteArray path = QFile::encodeName(SettingsFilePath());
    // lstat does not follow a symbolic link, so a link is not a regular file here and its target's
    // mode is left alone. The mask 077 picks the rights of group and others: mode 0644 gives 044,
    // not zero, and the file is set to 0644 & 0700 = 0600. A file already at 0600 is not touched.
    struct stat st {};
    if (::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077) != 0)
        ::chmod(path.constData(), st.st_mode & 0700);
    // The store is tried at every call, but its absence is logged once per run of the program.
    static bool told = false;
    if (!told)
        AppendLog(QStringLiteral("No secret store: the database password stays in settings.ini, readable by its owner only (")
                  + why + QLatin1Char(')'));
    told = true;
}
