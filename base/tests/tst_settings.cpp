// settings.ini: defaults, reading rules, writing and the window layout, on real
// files in a temporary program folder.
#include "base/clock.h"
#include "base/programfolder.h"
#include "base/settings.h"
#include "tests/testdb.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QPalette>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Runs the loading and saving of settings against a real settings.ini in a new temporary folder
// for each test. init points KOLVEX_HOME at that folder, resets the global Settings and fixes the
// clock; cleanup undoes this. A typical test writes raw bytes, calls LoadSettings and compares the
// fields of Settings; tests of saving then look at the file itself, as text or through IniFile,
// and load it again. The table of yes/no keys here ties each key to the field it fills, so one
// test can check a whole reading rule at once.
struct BoolKey {
    const char *section;
    const char *key;
    // A lambda without captures converts to this plain function pointer, which lets the tables
    // below stay simple lists.
    bool (*get)(const TSettings &);
};

// Every yes/no key LoadSettings reads, by its reading rule.
QList<BoolKey> boolKeys(YesNo rule)
{
    // A new yes/no key belongs in the list of its rule, otherwise yesNoRules does not cover it.
    switch (rule) {
    case YesNo::OnUnlessFalse:
        // The field is not always named like the key: Use under Logo fills Logo.Visible.
        // PanelEvents under Application and Visible under panelEvents are two separate settings.
        return {
            {"Application", "AutoRun", [](const TSettings &s) { return s.AutoRun; }},
            {"Application", "PanelEvents", [](const TSettings &s) { return s.PanelEvents; }},
            {"Logo", "Stretch", [](const TSettings &s) { return s.Logo.Stretch; }},
            {"Logo", "Center", [](const TSettings &s) { return s.Logo.Center; }},
            {"Logo", "Use", [](const TSettings &s) { return s.Logo.Visible; }},
            {"UsersSettings", "RequireLogin", [](const TSettings &s) { return s.UserSettings.RequireLogin; }},
            {"Background", "Stretch", [](const TSettings &s) { return s.Background.Stretch; }},
            {"ToolBar1", "Visible", [](const TSettings &s) { return s.ToolBarVisible; }},
            {"panelEvents", "Visible", [](const TSettings &s) { return s.PanelEventsVisible; }},
            {"panelRents", "Visible", [](const TSettings &s) { return s.PanelRentsVisible; }},
            {"panelCustomers", "Visible", [](const TSettings &s) { return s.PanelCustomersVisible; }},
            {"panelGoods", "Visible", [](const TSettings &s) { return s.PanelGoodsVisible; }},
            {"Others", "RemindControlsUse", [](const TSettings &s) { return s.RemindControlsUse; }},
        };
    case YesNo::OffUnlessTrue:
        return {
            {"UsersSettings", "ViewLogScreen", [](const TSettings &s) { return s.UserSettings.ViewLogScreen; }},
            {"Database", "AutoBackups", [](const TSettings &s) { return s.Db.AutoBackups; }},
            {"Database", "AutoDelBackups", [](const TSettings &s) { return s.Db.AutoDelBackups; }},
            {"Background", "Visible", [](const TSettings &s) { return s.Background.Visible; }},
        };
    case YesNo::OffUnlessPresentNotFalse:
        return {
            {"Update", "AutoCheckVersion", [](const TSettings &s) { return s.UpdateSW.AutoCheckVersion; }},
            {"Update", "AutoDownloadMessages", [](const TSettings &s) { return s.UpdateSW.AutoDownloadMessages; }},
            {"Update", "ProxyUse", [](const TSettings &s) { return s.UpdateSW.ProxyUse; }},
        };
    case YesNo::OnWhenMissingOrTrue:
        return {
            {"Others", "FaultMailReport", [](const TSettings &s) { return s.FaultMailReport; }},
            {"Others", "PlatceDPH", [](const TSettings &s) { return s.PlatceDPH; }},
        };
    }
    // Reached for a value outside the four cases, which is possible because yesNoRules makes the
    // rule from an int.
    return {};
}

// The non-empty lines of a file.
QStringList contentLines(const QByteArray &bytes)
{
    // Trimming also removes the carriage return of CRLF files, and blank lines are dropped, so
    // comparisons built on this do not depend on the spacing between sections.
    QStringList lines;
    for (const QString &line : QString::fromUtf8(bytes).split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines << trimmed;
    }
    return lines;
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    // Layout writers still registered. The registry outlives a test, so cleanup has to know what
    // to take out of it.
    QList<int> m_writerIds;

    QString iniPath() const { return SettingsFilePath(); }
    // Replaces the whole file with exactly these bytes; without text mode, line ends and NUL bytes
    // arrive unchanged. The file closes on return, so a load that follows sees the full content.
    // QVERIFY leaves just this helper when it fails, while the calling test goes on.
    void writeIni(const QByteArray &bytes)
    {
        QFile file(iniPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A file that is missing or cannot be opened reads as empty.
    QByteArray readIni() const
    {
        QFile file(iniPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    // Runs before each test function and each data row, so no row sees the file or the settings of
    // another.
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        qputenv("KOLVEX_HOME", m_home->path().toLocal8Bit());
        // Confirms that the path really leads into the temporary folder before a test writes
        // there. When a check in init fails, Qt Test skips the test function, so a settings.ini
        // elsewhere is not overwritten.
        QCOMPARE(SettingsFilePath(), QDir(m_home->path()).absolutePath() + QStringLiteral("/settings.ini"));
        Settings = TSettings();
        // The default period of the invoice book is counted from today; a fixed day makes its
        // dates predictable.
        Clock::setFixed(QDateTime(QDate(2024, 3, 15), QTime(10, 30)));
    }

    void cleanup()
    {
        // The writers registered by saveSettingsWritesLayout hold references to its local
        // variables. Left in the registry, they would be called by a later SaveSettings after
        // those variables are gone. Doing this here covers a test that stopped early at a failed
        // check as well.
        for (int id : std::as_const(m_writerIds))
            UnregisterLayoutWriter(id);
        m_writerIds.clear();
        Clock::setFixed(QDateTime());
        qunsetenv("KOLVEX_HOME");
        // Destroying the object deletes the folder with everything in it, after KOLVEX_HOME has
        // stopped pointing there.
        m_home.reset();
    }

    // Fills Settings with values that differ from the defaults and loads without a file, so a
    // field that LoadSettings forgets to set shows up as a leftover.
    void noFileGivesDefaults()
    {
        // Values a previous run left in memory must all be replaced...
        Settings.DPH = 5;
        Settings.PlatceDPH = false;
        Settings.RoundOn = 100;
        Settings.Currency = QStringLiteral("EUR");
        Settings.Version = QStringLiteral("9.9");
        Settings.Language = QStringLiteral("english.ini");
        Settings.MainForm = {QStringLiteral("wsMaximized"), 1, 2, 3, 4};
        Settings.PanelGoodsVisible = false;
        Settings.PanelGoodsLeft = 999;
        Settings.UserSettings.RequireLogin = false;
        Settings.UpdateSW.AutoCheckVersion = true;
        Settings.Db.AutoBackups = true;
        Settings.Db.BackupsKept = 3;
        Settings.Db.EventRefresh = false;
        Settings.Db.Heslo = QStringLiteral("x");
        Settings.CustomersColumn.View[1] = QStringLiteral("False");
        // ...except what the main window sets before loading.
        Settings.TrayState = QStringLiteral("hide");
        // The connection state and the signed-in user describe the running program, not the file,
        // so loading must leave them alone.
        Settings.Db.Connected = true;
        Settings.User = {QStringLiteral("chief"), 1};

        LoadSettings();
        // A reference, not a copy: it reads the global as LoadSettings left it.
        const TSettings &s = Settings;

        // Loading does not create the file; it appears with the first save.
        QVERIFY(!QFile::exists(iniPath()));
        QVERIFY(!s.MainForm.maximized());
        QCOMPARE(s.MainForm.rect(), QRect(260, 100, 660, 570));
        QVERIFY(s.ToolBarVisible);
        QVERIFY(s.PanelEventsVisible && s.PanelRentsVisible && s.PanelCustomersVisible && s.PanelGoodsVisible);
        QCOMPARE(QList<int>({s.PanelEventsLeft, s.PanelRentsLeft, s.PanelCustomersLeft, s.PanelGoodsLeft}),
                 QList<int>({10, 10, 10, 10}));
        QCOMPARE(QList<int>({s.PanelEventsTop, s.PanelRentsTop, s.PanelCustomersTop, s.PanelGoodsTop}),
                 QList<int>({100, 100, 100, 100}));
        QVERIFY(s.UserSettings.RequireLogin);
        QVERIFY(s.AutoRun);
        QVERIFY(s.PanelEvents);
        QVERIFY(s.Logo.Stretch && s.Logo.Center && s.Logo.Visible);
        QVERIFY(!s.UpdateSW.AutoCheckVersion);
        QVERIFY(!s.UpdateSW.AutoDownloadMessages);
        QVERIFY(!s.UpdateSW.ProxyUse);
        QVERIFY(!s.UserSettings.ViewLogScreen);
        QVERIFY(!s.Db.AutoBackups && !s.Db.AutoDelBackups);
        QVERIFY(s.RemindControlsUse);
        QVERIFY(!s.Background.Visible);
        QVERIFY(s.Background.Stretch);
        QVERIFY(s.FaultMailReport);
        QCOMPARE(s.DPH, 19);
        QVERIFY(s.PlatceDPH);
        QCOMPARE(s.DatumSplatnosti, 30);
        QCOMPARE(s.RemindControls, 14);
        QCOMPARE(s.DefaultTextContract, 1);
        QCOMPARE(s.Currency, QStringLiteral("Kč"));
        QCOMPARE(s.RoundOn, 1.0);
        QCOMPARE(s.Version, QStringLiteral("1.0"));
        // Empty: the localisation turns it into "czech.ini" when it lists the languages.
        QCOMPARE(s.Language, QString());
        QCOMPARE(s.Messages, 0);
        QCOMPARE(s.UserSettings.AutoLoginId, 0);
        QCOMPARE(s.UpdateSW.ProxyPort, 0);
        QCOMPARE(s.Db.Cesta, QString());
        // Without a password in the file a built-in one is used, so the leftover "x" from above
        // must be gone.
        QCOMPARE(s.Db.Heslo, QStringLiteral("tulipwand"));
        QCOMPARE(s.Db.BackupsKept, 30);
        QVERIFY(s.Db.EventRefresh);
        // The default comes from the palette of the running application, so the test needs a
        // QApplication.
        QCOMPARE(s.SelectColor, QApplication::palette().highlight().color());
        // The column settings hold the texts of the file, not bool or int: a column counts as
        // shown through the text "True", and a width that was not stored is an empty text.
        for (size_t i = 0; i < CustomersColumnKeys.size(); ++i)
            QCOMPARE(s.CustomersColumn.View[i], QStringLiteral("True"));
        for (size_t i = 0; i < RentsColumnKeys.size(); ++i)
            QCOMPARE(s.RentsColumn.Height[i], QString());
        // Looking at the last column catches a loop that stops before the end of the key list.
        QCOMPARE(s.GoodsColumn.Height[GoodsColumnKeys.size() - 1], QString());
        QCOMPARE(s.InvoicesColumn.Height[InvoicesColumnKeys.size() - 1], QString());

        QCOMPARE(s.TrayState, QStringLiteral("hide"));
        QVERIFY(s.Db.Connected);
        QCOMPARE(s.User.Name, QStringLiteral("chief"));
    }

    // Crosses four rules with six states of a key, 24 rows in all.
    void yesNoRules_data()
    {
        QTest::addColumn<int>("rule");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("expected");

        struct Row {
            const char *name;
            bool present;
            const char *value;
        };
        // The order of these entries is the order of the expected arrays below. The value of the
        // first is not used, because the key is not written at all.
        const Row rows[] = {{"missing", false, ""}, {"True", true, "True"}, {"False", true, "False"},
                            {"false", true, "false"}, {"yes", true, "yes"}, {"empty", true, ""}};
        struct Rule {
            const char *name;
            YesNo rule;
            // One answer for each entry of rows, by index; a new entry there needs a new answer in
            // each rule and a higher limit in the loop.
            bool expected[6];
        };
        // The first and third rule differ just in the answer for a missing key, and so do the
        // second and fourth. The comparison is exact: under the first rule "False" switches off,
        // while "false", "yes" and an empty value leave the setting on. Under the fourth rule
        // "yes" means off, because only "True" counts once the key is there.
        const Rule rules[] = {
            {"on unless False", YesNo::OnUnlessFalse, {true, true, false, true, true, true}},
            {"off unless True", YesNo::OffUnlessTrue, {false, true, false, false, false, false}},
            {"off unless present and not False", YesNo::OffUnlessPresentNotFalse, {false, true, false, true, true, true}},
            {"on when missing or True", YesNo::OnWhenMissingOrTrue, {true, true, false, false, false, false}},
        };
        for (const Rule &r : rules)
            for (int i = 0; i < 6; ++i)
                QTest::addRow("%s: %s", r.name, rows[i].name)
                    << int(r.rule) << rows[i].present << QString::fromLatin1(rows[i].value) << r.expected[i];
    }

    // Every yes/no key of the file under its rule, through LoadSettings and IniFile.
    void yesNoRules()
    {
        QFETCH(int, rule);
        QFETCH(bool, present);
        QFETCH(QString, value);
        QFETCH(bool, expected);

        // The rule travels through the data table as an int and becomes a YesNo again here.
        const QList<BoolKey> keys = boolKeys(YesNo(rule));
        // Collects the keys by section, so each section gets one heading with its keys below it;
        // Logo, for example, gets three lines under one heading.
        QMap<QString, QStringList> sections;
        for (const BoolKey &k : keys)
            sections[QLatin1String(k.section)] << QLatin1String(k.key) + QLatin1Char('=') + value;
        // The file exists and has content even in the rows for a missing key, so these test an
        // absent key and not an absent file.
        QByteArray text("[Unrelated]\nx=1\n");
        if (present) {
            for (auto it = sections.cbegin(); it != sections.cend(); ++it)
                text += ('[' + it.key() + "]\n" + it.value().join(QLatin1Char('\n')) + '\n').toUtf8();
        }
        writeIni(text);

        LoadSettings();
        const IniFile ini(iniPath());
        for (const BoolKey &k : keys) {
            // The key is the failure message, since one row checks several keys and the row name
            // does not tell which one broke.
            QVERIFY2(k.get(Settings) == expected, k.key);
            // Reading the key directly must agree with what LoadSettings put into the field; a
            // difference would mean that LoadSettings uses another rule for this key.
            QCOMPARE(ini.readBool(QLatin1String(k.section), QLatin1String(k.key), YesNo(rule)), expected);
        }
    }

    // The expected column is a double so that whole numbers and RoundOn fit into one table.
    void numbers_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<double>("expected");

        QTest::newRow("DPH 21") << "Others" << "DPH" << "21" << 21.0;
        QTest::newRow("DPH letters") << "Others" << "DPH" << "abc" << 19.0;
        QTest::newRow("DPH empty") << "Others" << "DPH" << "" << 19.0;
        // The whole value has to be a number. "21%" and "21.5" are not cut down to 21 but give the
        // default of 19.
        QTest::newRow("DPH with sign after") << "Others" << "DPH" << "21%" << 19.0;
        QTest::newRow("DPH fraction") << "Others" << "DPH" << "21.5" << 19.0;
        // This is 2 to the power of 32, which would wrap to 0 if it were squeezed into 32 bits.
        // The default shows that the overflow is noticed.
        QTest::newRow("DPH beyond 32 bits") << "Others" << "DPH" << "4294967296" << 19.0;
        // Negative numbers are taken as they are; the reader sets no lower limit here.
        QTest::newRow("due period negative") << "Others" << "DatumSplatnosti" << "-7" << -7.0;
        // A window on a monitor to the left of the main one has a negative position, so this must
        // not fall back to the default.
        QTest::newRow("main window left negative") << "MainForm" << "Left" << "-1200" << -1200.0;
        QTest::newRow("main window width letters") << "MainForm" << "Width" << "wide" << 660.0;
        QTest::newRow("proxy port") << "Update" << "ProxyPort" << "8080" << 8080.0;
        QTest::newRow("RoundOn 2") << "Application" << "RoundOn" << "2" << 2.0;
        QTest::newRow("RoundOn 100") << "Application" << "RoundOn" << "100" << 100.0;
        QTest::newRow("RoundOn 0.5") << "Application" << "RoundOn" << "0.5" << 0.5;
        // Unlike the whole-number keys, RoundOn takes fractions, with a comma or a full stop.
        QTest::newRow("RoundOn decimal comma") << "Application" << "RoundOn" << "0,5" << 0.5;
        QTest::newRow("RoundOn letters") << "Application" << "RoundOn" << "x" << 1.0;
        // Qt's own text conversion accepts "nan" and "inf" as numbers, so a successful conversion
        // is not enough: the value has to be finite as well.
        QTest::newRow("RoundOn nan") << "Application" << "RoundOn" << "nan" << 1.0;
        QTest::newRow("RoundOn inf") << "Application" << "RoundOn" << "inf" << 1.0;
    }

    void numbers()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(double, expected);

        writeIni(('[' + section + "]\n" + key + '=' + value + '\n').toUtf8());
        LoadSettings();
        // Looked up by key name without the section, which works as long as the names in the data
        // rows are unique. The int fields convert to double without loss.
        const QMap<QString, double> fields = {
            {QStringLiteral("DPH"), Settings.DPH},
            {QStringLiteral("DatumSplatnosti"), Settings.DatumSplatnosti},
            {QStringLiteral("Left"), Settings.MainForm.Left},
            {QStringLiteral("Width"), Settings.MainForm.Width},
            {QStringLiteral("ProxyPort"), Settings.UpdateSW.ProxyPort},
            {QStringLiteral("RoundOn"), Settings.RoundOn},
        };
        // QMap gives 0 for an unknown key, so a data row whose field is missing from the map is
        // caught here and not reported as a wrong number.
        QVERIFY(fields.contains(key));
        QCOMPARE(fields.value(key), expected);
    }

    // Section and key names match in any letter case, both when reading and when finding the line
    // to replace.
    void namesIgnoreLetterCase()
    {
        // Just the names are in odd case. The values keep their exact spelling, since "False" is
        // compared letter by letter.
        writeIni("[OTHERS]\n"
                 "platcedph=False\n"
                 "dph=7\n"
                 "[application]\n"
                 "VERSION=2.05\n"
                 "[mainform]\n"
                 "windowstate=wsMaximized\n"
                 "LEFT=5\n");
        LoadSettings();
        QVERIFY(!Settings.PlatceDPH);
        QCOMPARE(Settings.DPH, 7);
        QCOMPARE(Settings.Version, QStringLiteral("2.05"));
        QVERIFY(Settings.MainForm.maximized());
        QCOMPARE(Settings.MainForm.Left, 5);

        // Writing replaces those keys where they are instead of adding new ones.
        Settings.PlatceDPH = true;
        Settings.DPH = 21;
        QVERIFY(SaveProgramSettings());
        const QStringList lines = contentLines(readIni());
        const auto count = [&](const char *pattern) {
            // The patterns are anchored at the line start; without the anchor, "dph=" would also
            // match the platcedph line and count 2.
            return lines.filter(QRegularExpression(QLatin1String(pattern),
                                                   QRegularExpression::CaseInsensitiveOption)).size();
        };
        QCOMPARE(count("^\\[others\\]$"), 1);
        QCOMPARE(count("^\\[application\\]$"), 1);
        QCOMPARE(count("^platcedph="), 1);
        QCOMPARE(count("^dph="), 1);
        // The line keeps the spelling it had in the file. A new file gets platceDPH instead, as
        // programSettingsRoundTrip expects.
        QVERIFY(lines.contains(QStringLiteral("platcedph=True")));
        QVERIFY(lines.contains(QStringLiteral("dph=21")));
        LoadSettings();
        QVERIFY(Settings.PlatceDPH);
        QCOMPARE(Settings.DPH, 21);
    }

    // Gives the settings values that mostly differ from the defaults, checks the complete text of
    // the new file, and then loads it back into a cleared Settings.
    void programSettingsRoundTrip()
    {
        // Refers to the global, so after the reload further down s shows the values that were
        // read.
        TSettings &s = Settings;
        s.AutoRun = false;
        s.PanelEvents = false;
        s.Version = QStringLiteral("2.05");
        s.Messages = 7;
        s.Language = QStringLiteral("english.ini");
        s.FaultMailReport = false;
        s.CenSazba = {QStringLiteral("Den"), QStringLiteral("Víkend"), QStringLiteral("Týden")};
        s.Logo.Cesta = QStringLiteral("/srv/shop/logo.png");
        s.Logo.Visible = false;
        s.Logo.Stretch = true;
        s.Logo.Center = false;
        // In order: login name, login id, ViewLogScreen, RequireLogin. The two flags differ from
        // each other, so swapped keys would be noticed.
        s.UserSettings = {QStringLiteral("chief"), 1, true, false};
        s.Db.Cesta = QStringLiteral("/srv/shop/db/");
        s.Db.Typ = QStringLiteral("LocalOther");
        s.Db.AutoBackups = true;
        s.Db.AutoDelBackups = false;
        // Set in memory but expected nowhere in the file: the list below has no Heslo line.
        s.Db.Heslo = QStringLiteral("secret");
        // An empty background path is not written, so the Background section below starts with
        // Visible.
        s.Background.Cesta.clear();
        s.Background.Visible = true;
        s.Background.Stretch = false;
        s.DefaultTextContract = 3;
        s.UpdateSW = {true, false, true, QStringLiteral("proxy.local"), 3128, QStringLiteral("https://updates.example.com/kolvex/")};
        s.RemindControlsUse = true;
        s.RemindControls = 21;
        s.RoundOn = 2;
        s.PlatceDPH = false;
        s.DPH = 21;
        s.DatumSplatnosti = 14;
        s.Currency = QStringLiteral("EUR");
        // A real copy, needed because s changes together with the global when Settings is reset
        // and loaded again.
        const TSettings saved = s;

        QVERIFY(SaveProgramSettings());
        // A new file holds the keys in the order they are written, grouped by section.
        const QStringList expected = {
            "[Application]", "AutoRun=False", "PanelEvents=False", "Version=2.05", "Messages=7",
            "language=english.ini", "RoundOn=2",
            "[Others]", "FaultMailReport=False", "DefaultTextContract=3", "RemindControlsUse=True",
            "RemindControls=21", "platceDPH=False", "DPH=21", "DatumSplatnosti=14",
            "[PriceType]", "Sazba1=Den", "Sazba2=Víkend", "Sazba3=Týden", "CURRENCY=EUR",
            "[Logo]", "Cesta=/srv/shop/logo.png", "Use=False", "Stretch=True", "Center=False",
            "[UsersSettings]", "AutoLoginName=chief", "AutoLoginId=1", "ViewLogScreen=True", "RequireLogin=False",
            "[Database]", "Cesta=/srv/shop/db/", "Typ=LocalOther", "AutoBackups=True", "AutoDelBackups=False",
            "[Background]", "Visible=True", "Stretch=False",
            "[Update]", "AutoCheckVersion=True", "AutoDownloadMessages=False", "ProxyUse=True",
            "ProxyName=proxy.local", "ProxyPort=3128", "Server=https://updates.example.com/kolvex/",
        };
        // Compares the complete list, so an extra key, a lost key or a changed order fails. A
        // setting newly written by SaveProgramSettings has to be added above in its place.
        QCOMPARE(contentLines(readIni()), expected);

        // Clears the values in memory first; otherwise a key that was not read back could pass
        // with its old value.
        Settings = TSettings();
        LoadSettings();
        QCOMPARE(s.AutoRun, saved.AutoRun);
        QCOMPARE(s.PanelEvents, saved.PanelEvents);
        QCOMPARE(s.Version, saved.Version);
        QCOMPARE(s.Messages, saved.Messages);
        QCOMPARE(s.Language, saved.Language);
        QCOMPARE(s.FaultMailReport, saved.FaultMailReport);
        // The accented letters show that the rate names survive the way to the file and back.
        QCOMPARE(s.CenSazba.Sazba2, saved.CenSazba.Sazba2);
        QCOMPARE(s.CenSazba.Sazba3, saved.CenSazba.Sazba3);
        QCOMPARE(s.Logo.Cesta, saved.Logo.Cesta);
        QCOMPARE(s.Logo.Visible, saved.Logo.Visible);
        QCOMPARE(s.Logo.Center, saved.Logo.Center);
        QCOMPARE(s.UserSettings.AutoLoginName, saved.UserSettings.AutoLoginName);
        QCOMPARE(s.UserSettings.AutoLoginId, saved.UserSettings.AutoLoginId);
        QCOMPARE(s.UserSettings.ViewLogScreen, saved.UserSettings.ViewLogScreen);
        QCOMPARE(s.UserSettings.RequireLogin, saved.UserSettings.RequireLogin);
        QCOMPARE(s.Db.Cesta, saved.Db.Cesta);
        QCOMPARE(s.Db.Typ, saved.Db.Typ);
        QCOMPARE(s.Db.AutoBackups, saved.Db.AutoBackups);
        // Compared with the built-in password and not with saved: the changed one was not written,
        // so the load finds none.
        QCOMPARE(s.Db.Heslo, QStringLiteral("tulipwand"));
        QCOMPARE(s.Background.Visible, saved.Background.Visible);
        QCOMPARE(s.Background.Stretch, saved.Background.Stretch);
        QCOMPARE(s.DefaultTextContract, saved.DefaultTextContract);
        QCOMPARE(s.UpdateSW.AutoCheckVersion, saved.UpdateSW.AutoCheckVersion);
        QCOMPARE(s.UpdateSW.AutoDownloadMessages, saved.UpdateSW.AutoDownloadMessages);
        QCOMPARE(s.UpdateSW.ProxyUse, saved.UpdateSW.ProxyUse);
        QCOMPARE(s.UpdateSW.ProxyName, saved.UpdateSW.ProxyName);
        QCOMPARE(s.UpdateSW.ProxyPort, saved.UpdateSW.ProxyPort);
        QCOMPARE(s.UpdateSW.Server, saved.UpdateSW.Server);
        QCOMPARE(s.RemindControlsUse, saved.RemindControlsUse);
        QCOMPARE(s.RemindControls, saved.RemindControls);
        QCOMPARE(s.RoundOn, 2.0);
        QCOMPARE(s.PlatceDPH, saved.PlatceDPH);
        QCOMPARE(s.DPH, saved.DPH);
        QCOMPARE(s.DatumSplatnosti, saved.DatumSplatnosti);
        QCOMPARE(s.Currency, saved.Currency);
    }

    // The password, an empty background path and the layout keys stay as the file has them.
    void programSettingsKeepOtherKeys()
    {
        // The file opens with a comment and a blank line, holds a password and a background path,
        // and has a layout key that SaveProgramSettings does not handle.
        writeIni("; kept by hand\n"
                 "\n"
                 "[Database]\n"
                 "Heslo=masterkey\n"
                 "Cesta=/old/db/\n"
                 "[Background]\n"
                 "Cesta=/old/picture.png\n"
                 "[panelGoods]\n"
                 "checkZboziTyp11=False\n");
        LoadSettings();
        QCOMPARE(Settings.Db.Heslo, QStringLiteral("masterkey"));
        // Changing the password in memory must not reach the file; the checks after the save
        // expect the old line untouched.
        Settings.Db.Heslo = QStringLiteral("changed");
        Settings.Db.Cesta = QStringLiteral("/new/db/");
        // An empty path in memory leaves the stored one in place and does not blank it.
        Settings.Background.Cesta.clear();
        QVERIFY(SaveProgramSettings());

        const IniFile ini(iniPath());
        QCOMPARE(ini.readString("Database", "Heslo"), QStringLiteral("masterkey"));
        QCOMPARE(ini.readString("Database", "Cesta"), QStringLiteral("/new/db/"));
        QCOMPARE(ini.readString("Background", "Cesta"), QStringLiteral("/old/picture.png"));
        // Grid and panel keys belong to the layout writers that SaveSettings calls, so this save
        // has to pass them over.
        QCOMPARE(ini.readString("panelGoods", "checkZboziTyp11"), QStringLiteral("False"));
        // Saving edits the existing text; the hand-written comment is still the first line.
        QVERIFY(readIni().startsWith("; kept by hand\n"));

        // A new file gets no password at all.
        QVERIFY(QFile::remove(iniPath()));
        // With the old file gone there is no password line to keep, and the one in memory still
        // must not be written.
        QVERIFY(SaveProgramSettings());
        QVERIFY(!IniFile(iniPath()).contains("Database", "Heslo"));
        // Searches the raw bytes as well, in case the password ended up under some other key.
        QVERIFY(!readIni().contains("changed"));
    }

    // The currency is looked for under PriceType first and under Others second. When both have it,
    // PriceType wins, so the "both" row gives EUR and not USD.
    void currency_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("expected");

        QTest::newRow("none") << QByteArray() << QStringLiteral("Kč");
        QTest::newRow("beside the price rates") << QByteArray("[PriceType]\nCURRENCY=EUR\n") << "EUR";
        QTest::newRow("older file, under Others") << QByteArray("[Others]\nCURRENCY=USD\n") << "USD";
        QTest::newRow("both") << QByteArray("[Others]\nCURRENCY=USD\n[PriceType]\nCURRENCY=EUR\n") << "EUR";
        QTest::newRow("letter case") << QByteArray("[pricetype]\ncurrency=CZK\n") << "CZK";
        // The key being there decides, not its content: an empty value stays empty and does not
        // turn into the default.
        QTest::newRow("present but empty") << QByteArray("[PriceType]\nCURRENCY=\n") << "";
    }

    void currency()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, expected);

        // An empty entry means no file at all, not a file of zero length.
        if (!file.isEmpty())
            writeIni(file);
        LoadSettings();
        QCOMPARE(Settings.Currency, expected);

        // The chosen currency survives a restart and is stored as UTF-8.
        Settings.Currency = QStringLiteral("€");
        QVERIFY(SaveProgramSettings());
        Settings.Currency.clear();
        LoadSettings();
        QCOMPARE(Settings.Currency, QStringLiteral("€"));
        // Saving writes under PriceType, also in the row whose file had the currency under Others.
        QCOMPARE(IniFile(iniPath()).readString("PriceType", "CURRENCY"), QStringLiteral("€"));
        // The three bytes are the euro sign in UTF-8. The text is lowered first because the
        // "letter case" row keeps its key in small letters.
        QVERIFY(readIni().toLower().contains("currency=\xe2\x82\xac"));
    }

    // Each row is a broken file and the two numbers that must still come out of it; 19 and 30 are
    // the defaults, so they mean that the key was not read.
    void damagedFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("directory");
        QTest::addColumn<int>("dph");
        QTest::addColumn<int>("dueDays");

        QByteArray random(64 * 1024, '\0');
        // The fixed seed gives the same bytes in each run, so a failure can be repeated.
        QRandomGenerator generator(20240315);
        for (char &c : random)
            c = char(generator.bounded(256));
        // Just under the 1 MB a settings file may have (a larger one is not read at all).
        const QByteArray longLine(1024 * 1024 - 64, 'x');

        QTest::newRow("random bytes") << random << false << 19 << 30;
        QTest::newRow("one 1 MB line") << longLine << false << 19 << 30;
        QTest::newRow("1 MB line among keys")
            << QByteArray("[Others]\nDPH=21\n" + longLine + "\nDatumSplatnosti=14\n") << false << 21 << 14;
        // The oversized value is not a number and gives the default, but the line after it is
        // still read.
        QTest::newRow("1 MB value") << QByteArray("[Others]\nDPH=" + longLine + "\nDatumSplatnosti=14\n")
                                    << false << 19 << 14;
        // Lines without an equals sign are passed over, so "DPH 25" does not set 25, and reading
        // goes on with the next line.
        QTest::newRow("key without =")
            << QByteArray("[Others]\nDPH\nDPH 25\nDatumSplatnosti=14\n") << false << 19 << 14;
        QTest::newRow("empty key") << QByteArray("[Others]\n=5\nDPH=21\n") << false << 21 << 30;
        // Without the closing bracket the line opens no section, so the key below it does not
        // belong to Others.
        QTest::newRow("section without bracket") << QByteArray("[Others\nDPH=21\n") << false << 19 << 30;
        // Text before the first NUL counts, text after it does not: 21 is read, while the 14
        // behind it is ignored and 30 stays. The NUL bytes are added as a QByteArray because a
        // plain literal would be cut at them.
        QTest::newRow("NUL byte ends the text")
            << QByteArray("[Others]\r\nDPH=21\r\n") + QByteArray(2, '\0') + "junk\r\nDatumSplatnosti=14\r\n"
            << false << 21 << 30;
        // Bytes that do not decode spoil at most their own value; the next line is read normally.
        QTest::newRow("not UTF-8") << QByteArray("[Others]\nCURRENCY=K\xe8\xff\nDPH=21\n") << false << 21 << 30;
        // If the mark were taken as part of the first line, the heading would not be recognised
        // and DPH would stay at 19.
        QTest::newRow("UTF-8 byte-order mark") << QByteArray("\xef\xbb\xbf[Others]\nDPH=21\n") << false << 21 << 30;
        QTest::newRow("a folder in its place") << QByteArray() << true << 19 << 30;
    }

    void damagedFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, directory);
        QFETCH(int, dph);
        QFETCH(int, dueDays);

        // A folder named settings.ini can be neither read nor replaced as a file, which stands for
        // a file that cannot be opened.
        if (directory)
            QVERIFY(QDir().mkpath(iniPath()));
        else
            writeIni(file);
        ScriptedMessages messages; // a settings.ini that cannot be written is reported

        LoadSettings();
        QCOMPARE(Settings.DPH, dph);
        QCOMPARE(Settings.DatumSplatnosti, dueDays);
        // None of the rows sets this key or the next one, so both must keep their defaults
        // whatever the damage.
        QCOMPARE(Settings.RemindControls, 14);
        QVERIFY(Settings.UserSettings.RequireLogin);

        // Writing over what was read leaves a file that reads back the same.
        Settings.RemindControls = 3;
        // Both ways of saving must report the failure through their result when the path is a
        // folder, and succeed over each of the damaged files.
        QCOMPARE(SaveProgramSettings(), !directory);
        QCOMPARE(SaveSettings(), !directory);
        LoadSettings();
        QCOMPARE(Settings.DPH, dph);
        QCOMPARE(Settings.DatumSplatnosti, dueDays);
        // With a folder in place nothing was stored, so loading puts the default 14 back over the
        // 3 in memory. In the other rows the 3 comes from the file.
        QCOMPARE(Settings.RemindControls, directory ? 14 : 3);
    }

    // Registers a writer for several steps and records in calls when each one runs and what the
    // file object already holds at that moment.
    void saveSettingsWritesLayout()
    {
        // Widths from an earlier session; the one for Typ has to survive the save below, which
        // hides that column.
        writeIni("[CustomersColumnView]\n"
                 "PocetPujceni=True\n"
                 "Typ=True\n"
                 "[CustomersColumnHeight]\n"
                 "PocetPujceni=55\n"
                 "Typ=77\n");
        Settings.RemindControls = 9;
        // Each column gets its own width, 50 plus its index, so a width written under the wrong
        // key is noticed.
        for (size_t i = 0; i < InvoicesColumnKeys.size(); ++i)
            Settings.InvoicesColumn.Height[i] = QString::number(50 + int(i));

        QStringList calls;
        // The writers are registered in another order than they are expected to run, which shows
        // that the step decides and not the time of registration. They capture local variables by
        // reference, so their ids go into m_writerIds for cleanup.
        m_writerIds << RegisterLayoutWriter(LayoutStep::PanelEvents, [&](IniFile &ini) {
            calls << "panelEvents";
            WritePanelLayout(ini, "panelEvents", false, 300, 400);
        });
        m_writerIds << RegisterLayoutWriter(LayoutStep::GridColumns, [&](IniFile &ini) {
            calls << "customers grid";
            // Starts with each column shown at width 90; the first two then get their own state,
            // in the order of CustomersColumnKeys.
            QList<ColumnState> columns(int(CustomersColumnKeys.size()), ColumnState{true, 90});
            columns[0] = {true, 55};
            // The 33 must not be stored: a hidden column has "False" written for it and keeps its
            // last stored width.
            columns[1] = {false, 33}; // Typ hidden
            WriteColumnLayout(ini, CustomersColumnViewSection, CustomersColumnHeightSection,
                              CustomersColumnKeys, columns);
        });
        m_writerIds << RegisterLayoutWriter(LayoutStep::MainForm, [&](IniFile &ini) {
            calls << "main window";
            WriteWindowLayout(ini, "MainForm", WindowShow::Normal, QRect(10, 20, 800, 600));
        });
        m_writerIds << RegisterLayoutWriter(LayoutStep::InvoicesColumns, [&](IniFile &ini) {
            // Reads from the file object while the save is still going on. Editoval gives 68, that
            // is 50 plus index 18, so the invoice widths are written before this step's writers
            // run.
            calls << "after invoice widths:" + ini.readString(InvoicesColumnHeightSection, "Editoval");
        });
        m_writerIds << RegisterLayoutWriter(LayoutStep::InvoicesBook, [&](IniFile &ini) {
            // This step runs first of those registered, and the reminder days are already there,
            // so the plain settings come before the layout.
            calls << "invoice book after reminder days:" + ini.readString("Others", "RemindControls");
        });
        // Removed again before the save, so "gone" must not appear in calls. Its id does not go
        // into m_writerIds because nothing is left to clean up.
        const int gone = RegisterLayoutWriter(LayoutStep::InvoicesBook, [&](IniFile &) { calls << "gone"; });
        UnregisterLayoutWriter(gone);

        QVERIFY(SaveSettings());
        QCOMPARE(calls, QStringList({"invoice book after reminder days:9", "customers grid",
                                     "after invoice widths:68", "main window", "panelEvents"}));

        const IniFile ini(iniPath());
        QCOMPARE(ini.readString(CustomersColumnViewSection, "Typ"), QStringLiteral("False"));
        // The old 77, not the 33 the grid reported, so the column returns at its former width when
        // it is shown again.
        QCOMPARE(ini.readString(CustomersColumnHeightSection, "Typ"), QStringLiteral("77"));
        QCOMPARE(ini.readString(CustomersColumnViewSection, "PocetPujceni"), QStringLiteral("True"));
        QCOMPARE(ini.readString(CustomersColumnHeightSection, "PocetPujceni"), QStringLiteral("55"));
        // This column was not in the file before; its key is added with the common width.
        QCOMPARE(ini.readString(CustomersColumnHeightSection, "Sleva"), QStringLiteral("90"));
        QCOMPARE(ini.readString(InvoicesColumnHeightSection, "EvidCis"), QStringLiteral("50"));

        // Loads the result to show that the texts the layout helpers write are the ones
        // LoadSettings understands.
        LoadSettings();
        QCOMPARE(Settings.CustomersColumn.View[1], QStringLiteral("False"));
        QCOMPARE(Settings.CustomersColumn.Height[1], QStringLiteral("77"));
        QCOMPARE(Settings.CustomersColumn.View[0], QStringLiteral("True"));
        QCOMPARE(Settings.CustomersColumn.Height[0], QStringLiteral("55"));
        QCOMPARE(Settings.RemindControls, 9);
        QCOMPARE(Settings.MainForm.WindowState, QStringLiteral("wsNormal"));
        QCOMPARE(Settings.MainForm.rect(), QRect(10, 20, 800, 600));
        QVERIFY(!Settings.PanelEventsVisible);
        QCOMPARE(Settings.PanelEventsLeft, 300);
        QCOMPARE(Settings.PanelEventsTop, 400);
        // No writer for the goods panel was registered, so the file has no key for it and the
        // default holds.
        QVERIFY(Settings.PanelGoodsVisible);
    }

    // Only a normal window stores its position and size. Maximized and minimized keep the
    // rectangle already in the file, so restoring the window returns to the last normal size.
    // Minimized is stored as wsNormal, so the book does not open minimized next time.
    void invoicesBookLayout_data()
    {
        QTest::addColumn<int>("show");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QRect>("rect");

        QTest::newRow("normal") << int(WindowShow::Normal) << "wsNormal" << QRect(30, 40, 700, 500);
        QTest::newRow("maximized") << int(WindowShow::Maximized) << "wsMaximized" << QRect(1, 2, 4, 3);
        QTest::newRow("minimized") << int(WindowShow::Minimized) << "wsNormal" << QRect(1, 2, 4, 3);
    }

    void invoicesBookLayout()
    {
        QFETCH(int, show);
        QFETCH(QString, state);
        QFETCH(QRect, rect);

        // Height comes before Width in the file, while QRect takes the width first: the stored
        // rectangle is therefore QRect(1, 2, 4, 3).
        writeIni("[InvoicesBook]\nWindowState=wsNormal\nLeft=1\nTop=2\nHeight=3\nWidth=4\n");
        {
            IniFile ini(iniPath());
            // The rectangle given here should reach the file in the "normal" row and be ignored in
            // the other two.
            WriteInvoicesBookSettings(ini, QDate(2023, 2, 1), QDate(2024, 12, 31), true, WindowShow(show),
                                      QRect(30, 40, 700, 500));
            QVERIFY(ini.save());
        }
        // Dates are stored as day, month and year with full stops. The first of February tells the
        // day from the month, which a date such as 01.01. could not.
        QVERIFY(contentLines(readIni()).contains(QStringLiteral("DatumOd=01.02.2023")));
        const TInvoicesBookSettings book = ReadInvoicesBookSettings(IniFile(iniPath()));
        QCOMPARE(book.DatumOd, QDate(2023, 2, 1));
        QCOMPARE(book.DatumDo, QDate(2024, 12, 31));
        QVERIFY(book.checkStrono);
        QCOMPARE(book.Window.WindowState, state);
        QCOMPARE(book.Window.rect(), rect);
    }

    void invoicesBookDefaults_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<bool>("cancelled");

        // The same day that init gives the clock. The default period then runs from 16.03.2023,
        // since 365 days back crosses 29 February 2024, to 15.04.2024.
        const QDate today(2024, 3, 15);
        QTest::newRow("none") << QByteArray() << today.addDays(-365) << today.addDays(31) << false;
        // A date in ISO order and one with month 13 are both refused, and each falls back to its
        // own default.
        QTest::newRow("unreadable dates")
            << QByteArray("[InvoicesBook]\nDatumOd=2023-02-01\nDatumDo=31.13.2024\ncheckStrono=False\n")
            << today.addDays(-365) << today.addDays(31) << false;
        // The good start date is kept although the end date is missing. An empty check box value
        // counts as ticked, while a missing one does not: the rule is off unless present and not
        // "False".
        QTest::newRow("empty check box value")
            << QByteArray("[InvoicesBook]\nDatumOd=05.06.2020\ncheckStrono=\n")
            << QDate(2020, 6, 5) << today.addDays(31) << true;
    }

    void invoicesBookDefaults()
    {
        QFETCH(QByteArray, file);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(bool, cancelled);

        if (!file.isEmpty())
            writeIni(file);
        const TInvoicesBookSettings book = ReadInvoicesBookSettings(IniFile(iniPath()));
        QCOMPARE(book.DatumOd, from);
        QCOMPARE(book.DatumDo, to);
        QCOMPARE(book.checkStrono, cancelled);
        // No row has window keys, so the book opens with the same default rectangle as the main
        // window.
        QCOMPARE(book.Window.rect(), QRect(260, 100, 660, 570));
    }
};

// Creates a QApplication, which the default selection colour needs for its palette.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
