// Language files: reading them (UTF-8 or Windows-1250, names without regard to
// case), the main window's texts, choosing the language and the windows'
// language step.
#include "base/language.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSet>
#include <QStringDecoder>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>

#include <functional>
#include <iconv.h>
#include <memory>

namespace {

// Follows language texts from raw bytes up to the windows. The tests write small files into a
// temporary KOLVEX_HOME, or hand bytes straight to LanguageFile::loadData, and compare what is
// read. The same texts are then followed into TLanguageString, the list of languages, the choice
// made by NastavZobrazJazyk and the Jazyk step of registered windows. The current language,
// LangStr and the register of windows outlive a single test, so init sets the first two again and
// cleanup demands that the register is empty. The last tests read the shipped files from the
// source tree.
QByteArray toWindows1250(const QString &text)
{
    QByteArray in = text.toUtf8();
    // A Windows-1250 letter takes one byte, so the result is no longer than the UTF-8 input; the
    // spare 16 bytes also keep the buffer from being empty for an empty text.
    QByteArray out(in.size() * 2 + 16, '\0');
    iconv_t cd = iconv_open("WINDOWS-1250", "UTF-8");
    // iconv moves both pointers forward and counts both sizes down, so it works on these copies
    // and not on the arrays themselves.
    char *src = in.data();
    size_t srcLeft = size_t(in.size());
    char *dst = out.data();
    size_t dstLeft = size_t(out.size());
    const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    // A letter that Windows-1250 does not have ends the conversion with -1. The empty result lets
    // the caller notice it instead of testing with half a text.
    if (rc == size_t(-1))
        return {};
    // dstLeft is the unused part of the buffer: two ASCII letters get a buffer of 20 bytes, leave
    // 18 of them and are cut to 2.
    out.truncate(out.size() - qsizetype(dstLeft));
    return out;
}

// A window that records its language steps in a shared log.
class RecordingWindow : public Localizable {
public:
    // The list belongs to the test and must outlive the window. Several windows share one list,
    // which is how their order becomes visible.
    RecordingWindow(QString name, QStringList *log) : m_name(std::move(name)), m_log(log) {}
    void Jazyk() override
    {
        m_log->append(m_name);
        // The name is noted before the callback runs, so the entry stands whatever the callback
        // does. A window without a callback just leaves its name.
        if (onJazyk)
            onJazyk();
    }
    // Extra work inside the language step, such as reading a text at that moment or deleting
    // another window.
    std::function<void()> onJazyk;

private:
    QString m_name;
    QStringList *m_log;
};

// A window built like the program's windows: controls named after their keys.
class SampleWindow : public QWidget, public Localizable {
public:
    SampleWindow()
    {
        setObjectName(QStringLiteral("frmSample"));
        auto *layout = new QVBoxLayout(this);
        // The one control with a real built-in text. The others say "design", so a test can tell a
        // text that was left alone from one that was set.
        btnSave = new QPushButton(QStringLiteral("Uložit"), this);
        btnSave->setObjectName(QStringLiteral("btnSave"));
        btnOther = new QPushButton(QStringLiteral("design"), this);
        btnOther->setObjectName(QStringLiteral("btnOther"));
        lblInfo = new QLabel(QStringLiteral("design"), this);
        lblInfo->setObjectName(QStringLiteral("lblInfo"));
        grpData = new QGroupBox(QStringLiteral("design"), this);
        grpData->setObjectName(QStringLiteral("grpData"));
        pages = new QTabWidget(this);
        pages->setObjectName(QStringLiteral("pages"));
        // The pages get no object names. Their texts are found by the tab widget's name and the
        // index, so pages_1 is the second tab.
        pages->addTab(new QWidget, QStringLiteral("design 0"));
        pages->addTab(new QWidget, QStringLiteral("design 1"));
        // The menu and its action stand outside the layout but are children of the window, so a
        // search through its children can still reach them.
        mnuData = new QMenu(QStringLiteral("design"), this);
        mnuData->setObjectName(QStringLiteral("mnuData"));
        mnuDataReload = new QAction(QStringLiteral("design"), this);
        mnuDataReload->setObjectName(QStringLiteral("mnuDataReload"));
        mnuData->addAction(mnuDataReload);
        // The casts give the list one element type, which the loop needs. The layout makes the
        // window's size hint depend on the texts, and overlongValueKeepsTheWindowsSize measures
        // that.
        for (QWidget *w : {static_cast<QWidget *>(btnSave), static_cast<QWidget *>(btnOther),
                           static_cast<QWidget *>(lblInfo), static_cast<QWidget *>(grpData),
                           static_cast<QWidget *>(pages)})
            layout->addWidget(w);
    }
    // Works in two parts: the controls get their texts by object name, and a message text that
    // belongs to no control is fetched by its key and kept.
    void Jazyk() override
    {
        ApplySectionToChildren(this, QStringLiteral("frmSample"));
        closeText = Tr(QStringLiteral("frmSample"), QStringLiteral("STR_CLOSE_TEXT"));
    }

    QPushButton *btnSave, *btnOther;
    QLabel *lblInfo;
    QGroupBox *grpData;
    QTabWidget *pages;
    QMenu *mnuData;
    QAction *mnuDataReload;
    QString closeText;
};

// Section and key names hold accented letters, and one key holds a blank, so decoding and letter
// case are tried on names as well as on values.
const char *const kCzechSample =
    "[Language]\n"
    "Version=1.0\n"
    "LangId=CZ\n"
    "LangDesc=Čeština\n"
    "\n"
    "[Měsíc]\n"
    "Účet=Běžný účet\n"
    "Žluťoučký kůň=úpěl ďábelské ódy\n";

} // namespace

class TestLanguage : public QObject {
    Q_OBJECT

private:
    // The home folder of the running test; resetting the pointer deletes it from the disk with all
    // its files.
    std::unique_ptr<QTemporaryDir> m_home;

    QString lngPath(const QString &name) const { return m_home->filePath(QStringLiteral("lng/") + name); }
    // QVERIFY2 leaves just this helper when the file cannot be opened: the failure is recorded,
    // but the calling test goes on. The file is closed on return, so the caller can read it at
    // once.
    void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
        f.write(bytes);
    }
    void writeLanguage(const QString &name, const QString &text) { writeFile(lngPath(name), text.toUtf8()); }
    // A language file whose texts name the file, so a test sees which one was read.
    void writeNamedLanguage(const QString &name)
    {
        // arg replaces each %1 in the text, so german.ini gets the caption "german.ini" and the
        // button text "Save german.ini".
        writeLanguage(name, QStringLiteral("[Language]\nLangId=%1\nLangDesc=Language %1\n"
                                           "[frmMain]\nCaption=%1\n[frmSample]\nbtnSave=Save %1\n")
                                .arg(name));
    }
    static QString sourceLng(const QString &name)
    {
        // The macro is joined to the literal by the compiler, so the build has to define it as a
        // quoted string.
        return QStringLiteral(KOLVEX_SOURCE_DIR "/lng/") + name;
    }

private slots:
    // Qt runs this before each row of a data table too, so no row sees files or texts of the row
    // before.
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        // Opening a file for writing does not create its folder, so lng has to exist before a test
        // writes into it.
        QVERIFY(QDir(m_home->path()).mkpath(QStringLiteral("lng")));
        qputenv("KOLVEX_HOME", m_home->path().toLocal8Bit());
        // Set after KOLVEX_HOME, so that the name belongs to the new home, where no language file
        // exists yet. Together with the empty LangStr this removes what an earlier test had
        // loaded.
        SetCurrentLanguage(QStringLiteral("czech.ini"));
        LangStr() = TLanguageString();
    }

    void cleanup()
    {
        // Windows registered by a test must be gone by now, through UnregisterLocalizable or their
        // own destruction. A leftover would be run by the language step of a later test.
        QVERIFY(RegisteredLocalizables().isEmpty());
        qunsetenv("KOLVEX_HOME");
        m_home.reset();
    }

    // Qt's own texts (the Yes/No of every question, the file dialogs) follow
    // the chosen language.
    void qtOwnTextsFollowTheLanguage_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("yes");
        QTest::addColumn<QString>("cancel");
        QTest::newRow("czech") << "czech.ini" << QStringLiteral("&Ano") << QStringLiteral("Zrušit");
        QTest::newRow("english") << "english.ini" << QStringLiteral("&Yes") << QStringLiteral("Cancel");
    }
    void qtOwnTextsFollowTheLanguage()
    {
        QFETCH(QString, file);
        QFETCH(QString, yes);
        QFETCH(QString, cancel);
        // The new home has no language files, so both shipped ones are copied in and either name
        // can be chosen.
        for (const char *name : {"czech.ini", "english.ini"})
            QVERIFY(QFile::copy(sourceLng(QLatin1String(name)), m_home->path() + QStringLiteral("/lng/") + QLatin1String(name)));
        // init has already named czech.ini, so without this step the Czech row would ask for the
        // language that is set anyway.
        SetCurrentLanguage(QStringLiteral("english.ini"));
        SetCurrentLanguage(file);
        // QPlatformTheme is the context under which Qt looks up the texts of its standard buttons,
        // and the English text is the key.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), yes);
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), cancel);
    }

    // --- reading ---------------------------------------------------------

    void readsUtf8AndWindows1250Alike_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // One text in five encodings, so a single set of expected values serves them all.
        const QString text = QString::fromUtf8(kCzechSample);
        QTest::newRow("utf-8") << text.toUtf8();
        // The mark at the start must not stick to the first line, or [Language] would not be seen
        // as a section.
        QTest::newRow("utf-8 with BOM") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        QTest::newRow("utf-8 CRLF") << QString(text).replace(u'\n', QStringLiteral("\r\n")).toUtf8();
        QTest::newRow("windows-1250") << toWindows1250(text);
        QTest::newRow("windows-1250 CRLF") << toWindows1250(QString(text).replace(u'\n', QStringLiteral("\r\n")));
    }
    void readsUtf8AndWindows1250Alike()
    {
        QFETCH(QByteArray, bytes);
        // toWindows1250 returns nothing when it fails; this stops the row before an empty file is
        // tested.
        QVERIFY(!bytes.isEmpty());
        writeFile(lngPath(QStringLiteral("sample.ini")), bytes);
        const LanguageFile lang(lngPath(QStringLiteral("sample.ini")));
        // Sections and keys are expected in the order of the file. In the CRLF rows these
        // comparisons also show that no CR stays on a name or a value.
        QCOMPARE(lang.sections(), QStringList({QStringLiteral("Language"), QStringLiteral("Měsíc")}));
        QCOMPARE(lang.keys(QStringLiteral("Měsíc")),
                 QStringList({QStringLiteral("Účet"), QStringLiteral("Žluťoučký kůň")}));
        QCOMPARE(lang.value(QStringLiteral("Language"), QStringLiteral("LangDesc")), QStringLiteral("Čeština"));
        QCOMPARE(lang.value(QStringLiteral("Měsíc"), QStringLiteral("Účet")), QStringLiteral("Běžný účet"));
        QCOMPARE(lang.value(QStringLiteral("Měsíc"), QStringLiteral("Žluťoučký kůň")),
                 QStringLiteral("úpěl ďábelské ódy"));
    }

    void windows1250UndefinedBytesAreReplaced()
    {
        // 0x81 is undefined in Windows-1250 and makes the text invalid UTF-8 as well.
        const QByteArray bytes = toWindows1250(QStringLiteral("[Sekce]\nKlíč=ř")) + "\x81" + "x\n";
        // One unknown byte costs one character. The letters around it are still decoded, and the x
        // after it is not swallowed.
        QCOMPARE(DecodeUtf8OrWindows1250(bytes), QStringLiteral("[Sekce]\nKlíč=ř\uFFFDx\n"));
    }

    void namesIgnoreCase_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("as written") << "Měsíc" << "Účet" << "Běžný účet";
        QTest::newRow("lower key") << "Měsíc" << "účet" << "Běžný účet";
        QTest::newRow("upper key") << "Měsíc" << "ÚČET" << "Běžný účet";
        QTest::newRow("upper section") << "MĚSÍC" << "účet" << "Běžný účet";
        QTest::newRow("lower section") << "měsíc" << "ŽLUŤOUČKÝ KŮŇ" << "úpěl ďábelské ódy";
        QTest::newRow("ascii") << "language" << "langid" << "CZ";
        // Ucet without its accents is another name: letter case is ignored, accents are not.
        QTest::newRow("other letters") << "Měsíc" << "Ucet" << "";
    }
    void namesIgnoreCase()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        LanguageFile lang;
        lang.loadData(QByteArray(kCzechSample));
        QCOMPARE(lang.value(section, key), expected);
        // No value in the sample is empty, so an empty expected text always means a key that is
        // not there.
        QCOMPARE(lang.contains(section, key), !expected.isEmpty());
    }

    void firstOccurrenceWins()
    {
        LanguageFile lang;
        // [ÚČTY] continues the first section instead of opening a third one. Its ÚČET loses to the
        // first Účet, as účet=druhý does, while Další is new and is added. The lists keep the
        // spelling that came first.
        lang.loadData("[Účty]\nÚčet=první\núčet=druhý\n[Jiné]\nA=1\n[ÚČTY]\nÚČET=třetí\nDalší=x\n");
        QCOMPARE(lang.sections(), QStringList({QStringLiteral("Účty"), QStringLiteral("Jiné")}));
        QCOMPARE(lang.keys(QStringLiteral("účty")), QStringList({QStringLiteral("Účet"), QStringLiteral("Další")}));
        QCOMPARE(lang.value(QStringLiteral("účty"), QStringLiteral("účet")), QStringLiteral("první"));
        QCOMPARE(lang.value(QStringLiteral("Účty"), QStringLiteral("další")), QStringLiteral("x"));
    }

    void valuesAsWritten_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QByteArray("K=Záznam %s z %s") << "Záznam %s z %s";
        QTest::newRow("blanks around") << QByteArray("  K  =   text s mezerou   ") << "text s mezerou";
        QTest::newRow("equals in value") << QByteArray("K=a=b") << "a=b";
        QTest::newRow("semicolon in value") << QByteArray("K=a; b") << "a; b";
        // Blanks around a value are cut, so quotes are the way to keep them: the outer pair goes
        // and the two blanks on each side stay.
        QTest::newRow("double quotes") << QByteArray("K=\"  uvnitř  \"") << "  uvnitř  ";
        QTest::newRow("single quotes") << QByteArray("K='x'") << "x";
        // Quotes are removed as a pair; a single one belongs to the text.
        QTest::newRow("unmatched quote") << QByteArray("K=\"x") << "\"x";
        QTest::newRow("inner quotes") << QByteArray("K=Soubor \"a\" chybí") << "Soubor \"a\" chybí";
        // The key is there with an empty text, so the caller's default is not used. The comment
        // line and the line without "=" below leave no key and give the default.
        QTest::newRow("empty") << QByteArray("K=") << "";
        QTest::newRow("written twice") << QByteArray("K=první\nK=druhý") << "první";
        QTest::newRow("comment line") << QByteArray(";K=x") << "default";
        QTest::newRow("no equals") << QByteArray("K") << "default";
    }
    void valuesAsWritten()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, expected);
        LanguageFile lang;
        // The row's line is put into a section, since a key outside a section would be ignored. A
        // row may hold a line feed and so make two lines.
        lang.loadData("[S]\n" + line + "\n");
        QCOMPARE(lang.value(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("default")), expected);
    }

    // A value too long for any control is left out: the caller's built-in
    // text stands, the rest of the file is read as usual.
    void overlongValuesGiveTheBuiltInText_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("leftOut");
        // Taken from the class, so the rows move with the limit when it is changed.
        const qsizetype limit = LanguageFile::kMaxValueLength;
        const QString atLimit(limit, u'x');
        const QString letters(limit, u'ž');   // two bytes each in UTF-8
        const QStringList none;
        const QStringList k{QStringLiteral("[S] K")};
        QTest::newRow("at the limit") << ("[S]\nK=" + atLimit.toUtf8() + "\nB=b\n") << atLimit << none;
        // The second key, B, shows in each row that reading goes on after the value that was left
        // out.
        QTest::newRow("one over the limit") << ("[S]\nK=" + atLimit.toUtf8() + "y\nB=b\n") << "built-in" << k;
        QTest::newRow("100 KB caption") << ("[S]\nK=" + QByteArray(100000, 'x') + "\nB=b\n") << "built-in" << k;
        // 8000 times 12 letters make 96000 characters, or 104000 bytes in UTF-8 because ý takes
        // two.
        QTest::newRow("100 KB of words") << ("[S]\nK=" + QByteArray("Dlouhý text ").repeated(8000) + "\nB=b\n")
                                         << "built-in" << k;
        // With its quotes the value is two characters over the limit; the length that counts is
        // the one left after they are removed.
        QTest::newRow("quotes are not counted") << ("[S]\nK=\"" + atLimit.toUtf8() + "\"\nB=b\n") << atLimit << none;
        QTest::newRow("letters, not bytes, are counted") << ("[S]\nK=" + letters.toUtf8() + "\nB=b\n") << letters << none;
        // Here ž is a single byte, so the file has as many bytes as letters in the value. One
        // letter over the limit is refused just as in a UTF-8 file.
        QTest::newRow("Windows-1250 file over the limit")
            << toWindows1250(QStringLiteral("[S]\nK=") + letters + QStringLiteral("ž\nB=b\n")) << "built-in" << k;
        // A value that is left out still takes its name, so the first occurrence wins here too and
        // the short copy does not replace it.
        QTest::newRow("a later copy of the key does not stand in")
            << ("[S]\nK=" + QByteArray(limit + 1, 'x') + "\nk=short\nB=b\n") << "built-in" << k;
        QTest::newRow("nor does the key in the section written again")
            << ("[S]\nK=" + QByteArray(limit + 1, 'x') + "\nB=b\n[s]\nK=short\n") << "built-in" << k;
        // The report gives the section with the key, as the key alone would not tell the two
        // values apart.
        QTest::newRow("same key in two sections")
            << ("[S]\nK=" + QByteArray(limit + 1, 'x') + "\nB=b\n[T]\nK=" + QByteArray(limit + 1, 'x') + "\n")
            << "built-in" << QStringList{QStringLiteral("[S] K"), QStringLiteral("[T] K")};
    }
    void overlongValuesGiveTheBuiltInText()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, expected);
        QFETCH(QStringList, leftOut);
        const QString path = lngPath(QStringLiteral("long.ini"));
        // Read from a real file and not from memory, because the log line has to name the path.
        writeFile(path, file);
        const LanguageFile lang(path);
        QCOMPARE(lang.value(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("built-in")), expected);
        // To a caller a value that was left out looks like a missing key, which is what brings its
        // default into use.
        QCOMPARE(lang.contains(QStringLiteral("S"), QStringLiteral("K")), leftOut.isEmpty());
        // Says something just for the rows with a value left out: K must then be missing from the
        // list of keys as well.
        QVERIFY(!lang.keys(QStringLiteral("S")).contains(QStringLiteral("K")) || leftOut.isEmpty());
        QCOMPARE(lang.value(QStringLiteral("S"), QStringLiteral("B")), QStringLiteral("b"));
        QCOMPARE(lang.tooLongValues(), leftOut);
        // bug.log: one line for the file, naming what was left out, also when the
        // file is read again (the program reads it more than once); nothing when all was read.
        const LanguageFile again(path);
        QCOMPARE(again.tooLongValues(), leftOut);
        QFile log(m_home->filePath(QStringLiteral("bug.log")));
        // When nothing was logged the file need not exist, so a failed open counts as no lines.
        const QStringList lines = log.open(QIODevice::ReadOnly)
            ? QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)
            : QStringList();
        if (leftOut.isEmpty()) {
            QVERIFY2(lines.isEmpty(), qPrintable(lines.join(u'\n')));
        } else {
            QCOMPARE(lines.size(), 1);
            QVERIFY(lines.first().contains(path));
            for (const QString &name : leftOut)
                QVERIFY2(lines.first().contains(name), qPrintable(lines.first()));
            // The line names the keys without quoting their values, so a value of 100 KB cannot
            // swell the log.
            QVERIFY(lines.first().size() < 1000);
        }
    }

    // Through a window's language step: a 100 KB text for a button leaves the
    // button with its built-in text and the window its usual size (laid out,
    // the text alone would make it hundreds of thousands of pixels wide).
    void overlongValueKeepsTheWindowsSize()
    {
        // Measured before a language is loaded, since the usual size depends on the font and style
        // of the machine.
        SampleWindow usual;
        const QSize usualSize = usual.sizeHint();
        // Both long texts go in by one arg call, which fills %1 twice and does not search the
        // inserted text again. grpData has a normal text to show that the section itself was read.
        writeLanguage(QStringLiteral("czech.ini"),
                      QStringLiteral("[frmSample]\nbtnSave=%1\nlblInfo=%2\nmnuData=%1\ngrpData=Údaje\n")
                          .arg(QString(100000, u'x'), QStringLiteral("Dlouhý text ").repeated(9000)));
        SetCurrentLanguage(QStringLiteral("czech.ini"));
        SampleWindow window;
        window.Jazyk();
        QCOMPARE(window.btnSave->text(), QStringLiteral("Uložit"));
        QCOMPARE(window.lblInfo->text(), QStringLiteral("design"));
        QCOMPARE(window.mnuData->title(), QStringLiteral("design"));
        QCOMPARE(window.grpData->title(), QStringLiteral("Údaje"));
        // The 100 pixels leave room for the different width of the group's new title; a laid-out
        // long text would go far beyond them.
        QVERIFY2(window.sizeHint().width() <= usualSize.width() + 100,
                 qPrintable(QStringLiteral("%1 against %2").arg(window.sizeHint().width()).arg(usualSize.width())));
        // In a long list of many such values the log still has one line, with a few of the names.
        QString many = QStringLiteral("[frmMany]\n");
        for (int i = 0; i < 40; ++i)
            many += QStringLiteral("K%1=%2\n").arg(i).arg(QString(LanguageFile::kMaxValueLength + 1, u'x'));
        // The first language file has left its own line, which would spoil the count of lines
        // below.
        QFile::remove(m_home->filePath(QStringLiteral("bug.log")));
        writeLanguage(QStringLiteral("many.ini"), many);
        const LanguageFile lang(lngPath(QStringLiteral("many.ini")));
        QCOMPARE(lang.tooLongValues().size(), 40);
        QFile log(m_home->filePath(QStringLiteral("bug.log")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        // An entry ends with CR LF and holds no other, so counting these pairs counts the entries.
        QCOMPARE(text.count("\r\n"), 1);
        // Of the 40 names five are written out and the rest given as a number: 40 - 5 = 35.
        QVERIFY2(text.contains("[frmMany] K0") && text.contains("35 more"), text.constData());
    }

    void keysOutsideSectionsAreIgnored()
    {
        LanguageFile lang;
        lang.loadData("K=bez sekce\n[S]\nA=1\n");
        QCOMPARE(lang.sections(), QStringList{QStringLiteral("S")});
        // An empty section name is not a way to the keys before the first section; they are
        // dropped, not kept under no name.
        QCOMPARE(lang.value(QString(), QStringLiteral("K"), QStringLiteral("-")), QStringLiteral("-"));
    }

    void missingFileIsEmpty()
    {
        LanguageFile lang;
        // A failed load leaves an object that can still be asked: the lists are empty and value
        // gives the caller's default, so windows can go on with their built-in texts.
        QVERIFY(!lang.load(lngPath(QStringLiteral("none.ini"))));
        QVERIFY(lang.isEmpty());
        QVERIFY(lang.sections().isEmpty());
        QVERIFY(lang.keys(QStringLiteral("frmMain")).isEmpty());
        QCOMPARE(lang.value(QStringLiteral("frmMain"), QStringLiteral("Caption"), QStringLiteral("d")),
                 QStringLiteral("d"));
        // A folder is not a language file.
        QVERIFY(QDir(m_home->path()).mkpath(QStringLiteral("lng/folder.ini")));
        QVERIFY(!lang.load(lngPath(QStringLiteral("folder.ini"))));
    }

    void garbageDoesNotCrash_data()
    {
        QTest::addColumn<QByteArray>("garbage");
        QByteArray random(4096, '\0');
        // The fixed seed gives the same bytes in each run, so a failure can be repeated.
        QRandomGenerator gen(20070);
        for (char &c : random)
            c = char(gen.bounded(256));
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("only BOM") << QByteArray("\xEF\xBB\xBF");
        QTest::newRow("random bytes") << random;
        QTest::newRow("undefined code page bytes") << QByteArray("\x81\x83\x88\x90\x98");
        // The length is given because the array would otherwise end at the first NUL. The ten
        // bytes include the last NUL but not the one that closes the literal.
        QTest::newRow("NUL bytes") << QByteArray("[A]\0\0K=\0v\0", 10);
        QTest::newRow("broken sections") << QByteArray("[\n[unterminated\n]\n[]\n[ ]\n=no key\n==\n[[x]]\n");
        QTest::newRow("only CR line ends") << QByteArray("[A]\rK=v\r");
        // 1048576 - 64 = 1048512 bytes, and the 15 bytes of the tail still fit under the limit. A
        // file over it would not be read at all, and the row would test something else.
        QTest::newRow("long line") << QByteArray((1 << 20) - 64, 'x'); // within the 1 MB limit
        QTest::newRow("long key") << QByteArray(100000, 'k') + "=v";
        // The opened tag never ends. It must not swallow the lines after it, or the tail section
        // would be lost.
        QTest::newRow("multi-line tag") << QByteArray("[M]\nK=<<<END\nx\n");
        QTest::newRow("utf-16 text") << QByteArray("\xFF\xFE[\0A\0]\0", 8);
    }
    void garbageDoesNotCrash()
    {
        QFETCH(QByteArray, garbage);
        // A good section follows the garbage, so the test asks for more than not crashing: the
        // reader must find its way back. The line feed in front ends whatever line the garbage
        // left open.
        writeFile(lngPath(QStringLiteral("garbage.ini")), garbage + "\n[Tail]\nKey=ok\n");
        const LanguageFile lang(lngPath(QStringLiteral("garbage.ini")));
        // However odd a name is, the spelling given by the lists must find its own entry again.
        for (const QString &section : lang.sections()) {
            for (const QString &key : lang.keys(section))
                QVERIFY(lang.contains(section, key));
        }
        QCOMPARE(lang.value(QStringLiteral("Tail"), QStringLiteral("Key")), QStringLiteral("ok"));
        QCOMPARE(lang.value(QStringLiteral("frmMain"), QStringLiteral("Caption"), QStringLiteral("d")),
                 QStringLiteral("d"));

        // The list of languages and the main window's texts cope with it too.
        const QList<LanguageInfo> list = ListLanguageFiles();
        // The file is still offered as a language, though it names neither an identifier nor an
        // icon.
        QCOMPARE(list.size(), 1);
        QVERIFY(list.first().icon.isNull());
        QCOMPARE(ReadLanguageStrings(lang).Month[0], QStringLiteral("1"));
    }

    // --- the main window's texts -----------------------------------------

    void monthNumbersWithoutMonthSection()
    {
        LanguageFile lang;
        lang.loadData("[frmMain]\nCaption=Kolvex\n");
        const TLanguageString s = ReadLanguageStrings(lang);
        // A month without a text shows its number: index 0 gives "1" and index 11 gives "12".
        for (int i = 0; i < 12; ++i)
            QCOMPARE(s.Month[size_t(i)], QString::number(i + 1));
        QCOMPARE(s.CelkemRok, QString());
        QCOMPARE(s.Caption, QStringLiteral("Kolvex"));
        QCOMPARE(s.STR_RECORD_NUM_OF, QString());

        // An object that was never filled has the numbers as well, so months can be shown before a
        // language file is read.
        const TLanguageString fresh;
        QCOMPARE(fresh.Month[11], QStringLiteral("12"));
    }

    void languageStringsComeFromTheirSections()
    {
        LanguageFile lang;
        // Two keys are written both in [CommonStrings] and in [frmMain]. The values in [frmMain]
        // say they are not from there, so reading the wrong section shows at once.
        lang.loadData("[Month]\n1=Leden\n12=Prosinec\nCelkemRok=Celkem za rok\n"
                      "[CommonStrings]\nSTR_ONLYLOGIN=Nejprve se přihlaste.\nSTR_GRAF_Y_POCET=Počet\n"
                      "[frmMain]\nSTR_ONLYLOGIN=není odtud\nSTR_GRAF_Y_POCET=není odtud\n"
                      "Caption=Kolvex\nSTR_RECORD_NUM_OF=Záznam %s z %s\nSTR_REOPENDB_ERR=Chyba\n"
                      "STR_MAIN_WISH=mailto:navrhy@kolvex.example?subject=%s\npopHideSW=Skrýt\n");
        LoadLangStr(lang);
        const TLanguageString &s = LangStr();
        QCOMPARE(s.Month[0], QStringLiteral("Leden"));
        // A month is replaced one by one: 2 is not in the file and keeps its number between the
        // months that are.
        QCOMPARE(s.Month[1], QStringLiteral("2"));
        QCOMPARE(s.Month[11], QStringLiteral("Prosinec"));
        QCOMPARE(s.CelkemRok, QStringLiteral("Celkem za rok"));
        QCOMPARE(s.STR_ONLYLOGIN, QStringLiteral("Nejprve se přihlaste."));
        QCOMPARE(s.STR_GRAF_Y_POCET, QStringLiteral("Počet"));
        QCOMPARE(s.Caption, QStringLiteral("Kolvex"));
        // The %s marks pass through untouched and are left for whoever shows the text.
        QCOMPARE(s.STR_RECORD_NUM_OF, QStringLiteral("Záznam %s z %s"));
        QCOMPARE(s.STR_REOPENDB_ERR, QStringLiteral("Chyba"));
        QCOMPARE(s.STR_MAIN_WISH, QStringLiteral("mailto:navrhy@kolvex.example?subject=%s"));
        QCOMPARE(s.popHideSW, QStringLiteral("Skrýt"));
        QCOMPARE(s.popOpenSW, QString());
    }

    // --- choosing the language -------------------------------------------

    void listLanguageFiles()
    {
        writeLanguage(QStringLiteral("english.ini"),
                      QStringLiteral("[Language]\nVersion=2.1\nLangIco=english.png\nLangId=EN\nLangDesc=English\n"));
        // Section and key names are written in another letter case than in english.ini and must
        // still fill the same fields.
        writeLanguage(QStringLiteral("Czech.ini"),
                      QStringLiteral("[LANGUAGE]\nlangico=missing.png\nLANGID=CZ\nlangdesc=Čeština\n"));
        // The extension counts in capitals too, while the text file, the .bak copy and the folder
        // below must stay out of the list.
        writeLanguage(QStringLiteral("GERMAN.INI"), QStringLiteral("[Language]\nLangId=DE\n"));
        writeLanguage(QStringLiteral("notes.txt"), QStringLiteral("[Language]\nLangId=XX\n"));
        writeLanguage(QStringLiteral("czech.ini.bak"), QStringLiteral("[Language]\nLangId=XX\n"));
        QVERIFY(QDir(m_home->path()).mkpath(QStringLiteral("lng/folder.ini")));
        // The unusual size lets the check below tell that this very picture was loaded.
        QImage flag(16, 11, QImage::Format_RGB32);
        flag.fill(Qt::blue);
        QVERIFY(flag.save(lngPath(QStringLiteral("english.png"))));

        const QList<LanguageInfo> list = ListLanguageFiles();
        QStringList names;
        for (const LanguageInfo &info : list)
            names << info.fileName;
        // Sorted without regard to case: plain character order would put GERMAN.INI before
        // english.ini.
        QCOMPARE(names, QStringList({QStringLiteral("Czech.ini"), QStringLiteral("english.ini"),
                                     QStringLiteral("GERMAN.INI")}));
        QCOMPARE(list[0].langId, QStringLiteral("CZ"));
        QCOMPARE(list[0].langDesc, QStringLiteral("Čeština"));
        // The name of a picture that does not exist is kept as written; just the icon stays null.
        QCOMPARE(list[0].langIco, QStringLiteral("missing.png"));
        QVERIFY(list[0].icon.isNull());
        QCOMPARE(list[1].version, QStringLiteral("2.1"));
        QCOMPARE(list[1].langId, QStringLiteral("EN"));
        QCOMPARE(list[1].langDesc, QStringLiteral("English"));
        QCOMPARE(list[1].icon.size(), QSize(16, 11));
        QCOMPARE(list[2].langId, QStringLiteral("DE"));
        QVERIFY(list[2].icon.isNull());
    }

    void nastavZobrazJazyk_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("expectedSetting");
        QTest::addColumn<QString>("selectedFile");   // empty: nothing selected, nothing applied
        QTest::addColumn<QString>("currentCaption"); // what windows created later read

        const QStringList all{"czech.ini", "english.ini", "german.ini"};
        QTest::newRow("empty setting gives czech") << all << "" << "czech.ini" << "czech.ini" << "czech.ini";
        QTest::newRow("empty setting without czech gives english")
            << QStringList{"english.ini", "german.ini"} << "" << "english.ini" << "english.ini" << "english.ini";
        // The setting becomes english.ini even though there is no such file, so nothing is
        // selected and Tr has no text to give.
        QTest::newRow("neither czech nor english")
            << QStringList{"german.ini"} << "" << "english.ini" << "" << "";
        QTest::newRow("chosen file exists") << all << "german.ini" << "german.ini" << "german.ini" << "german.ini";
        // Czech is the choice for an empty setting alone; a chosen file that has gone leads to
        // English even with czech.ini present.
        QTest::newRow("missing chosen file gives english, not czech")
            << all << "slovak.ini" << "english.ini" << "english.ini" << "english.ini";
        QTest::newRow("missing chosen file, english missing too")
            << QStringList{"czech.ini", "german.ini"} << "slovak.ini" << "english.ini" << "" << "";
        // Opening a file ignores letter case, so the setting is kept and Tr reads czech.ini. The
        // search in the list compares exactly, so no entry is selected and the windows are not
        // run.
        QTest::newRow("letter case differs: opens, but not chosen")
            << all << "CZECH.INI" << "CZECH.INI" << "" << "czech.ini";
        QTest::newRow("upper-case file chosen exactly")
            << QStringList{"czech.ini", "GERMAN.INI"} << "GERMAN.INI" << "GERMAN.INI" << "GERMAN.INI" << "GERMAN.INI";
        QTest::newRow("empty folder") << QStringList{} << "czech.ini" << "english.ini" << "" << "";
    }
    void nastavZobrazJazyk()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, setting);
        QFETCH(QString, expectedSetting);
        QFETCH(QString, selectedFile);
        QFETCH(QString, currentCaption);
        for (const QString &f : files)
            writeNamedLanguage(f);

        QStringList log;
        RecordingWindow mainWindow(QStringLiteral("main"), &log);
        RecordingWindow settingsDialog(QStringLiteral("settings"), &log);
        // Stays "not run" unless the window's step is called, which tells a step that never ran
        // from one that read an empty caption.
        QString captionSeenByMain = QStringLiteral("not run");
        mainWindow.onJazyk = [&] { captionSeenByMain = Tr(QStringLiteral("frmMain"), QStringLiteral("Caption")); };
        RegisterLocalizable(&mainWindow);
        RegisterLocalizable(&settingsDialog);

        const LanguageSetup setup = NastavZobrazJazyk(setting);
        // Both windows leave the register before the first check, because a failed QCOMPARE
        // returns from the test at once.
        UnregisterLocalizable(&mainWindow);
        UnregisterLocalizable(&settingsDialog);

        QCOMPARE(setup.setting, expectedSetting);
        QCOMPARE(setup.languages.size(), files.size());
        // The current language follows the setting even when no entry was selected and no window
        // was run.
        QCOMPARE(CurrentLanguageFileName(), expectedSetting);
        QCOMPARE(Tr(QStringLiteral("frmMain"), QStringLiteral("Caption")), currentCaption);
        if (selectedFile.isEmpty()) {
            QCOMPARE(setup.selected, -1);
            QVERIFY(!setup.applied);
            QVERIFY(log.isEmpty());
        } else {
            QVERIFY(setup.selected >= 0);
            QCOMPARE(setup.languages.at(setup.selected).fileName, selectedFile);
            QVERIFY(setup.applied);
            QCOMPARE(log, QStringList({QStringLiteral("main"), QStringLiteral("settings")}));
            // The new language must already be current when the windows are called, or they would
            // fetch their texts from the old file.
            QCOMPARE(captionSeenByMain, selectedFile);
        }
    }

    void changingLanguageRerunsTheWindows()
    {
        writeNamedLanguage(QStringLiteral("czech.ini"));
        writeNamedLanguage(QStringLiteral("english.ini"));
        SampleWindow window;
        RegisterLocalizable(&window);
        // The empty setting turns into czech.ini, and the returned name is what the caller
        // compares and passes on from now on.
        QString setting = NastavZobrazJazyk(QString()).setting;
        QCOMPARE(window.btnSave->text(), QStringLiteral("Save czech.ini"));

        QVERIFY(!IsLanguageChange(QStringLiteral("czech.ini"), setting));
        QVERIFY(IsLanguageChange(QStringLiteral("english.ini"), setting));
        setting = NastavZobrazJazyk(QStringLiteral("english.ini")).setting;
        QCOMPARE(setting, QStringLiteral("english.ini"));
        QCOMPARE(window.btnSave->text(), QStringLiteral("Save english.ini"));
        UnregisterLocalizable(&window);
    }

    void isLanguageChange_data()
    {
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("change");
        QTest::newRow("same file") << "czech.ini" << "czech.ini" << false;
        // A click that carries no file name is no change, although the two texts differ.
        QTest::newRow("no file") << "" << "czech.ini" << false;
        QTest::newRow("other file") << "english.ini" << "czech.ini" << true;
        // Compared exactly, as in the choice from the list, so clicking czech.ini puts right a
        // setting written in capitals.
        QTest::newRow("letter case differs") << "czech.ini" << "CZECH.INI" << true;
    }
    void isLanguageChange()
    {
        QFETCH(QString, clicked);
        QFETCH(QString, setting);
        QFETCH(bool, change);
        QCOMPARE(IsLanguageChange(clicked, setting), change);
    }

    // --- the windows' language step --------------------------------------

    void everyRegisteredWindowOnceInOrder()
    {
        QStringList log;
        RecordingWindow a(QStringLiteral("a"), &log), b(QStringLiteral("b"), &log), c(QStringLiteral("c"), &log);
        // Registered in another order than they were created or are named, so the log can match
        // just the order of registration.
        RegisterLocalizable(&c);
        RegisterLocalizable(&a);
        RegisterLocalizable(&b);
        // A second registration neither adds a second call nor moves the window to the end.
        RegisterLocalizable(&a);    // already there
        RegisterLocalizable(nullptr);
        ApplyLanguageToAllWindows();
        QCOMPARE(log, QStringList({QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")}));

        log.clear();
        UnregisterLocalizable(&a);
        ApplyLanguageToAllWindows();
        QCOMPARE(log, QStringList({QStringLiteral("c"), QStringLiteral("b")}));

        log.clear();
        {
            // Nobody unregisters this window: its end at the closing brace must do it, or the next
            // language step would call a dead object.
            RecordingWindow shortLived(QStringLiteral("short"), &log);
            RegisterLocalizable(&shortLived);
            QCOMPARE(RegisteredLocalizables().size(), 3);
        }
        QCOMPARE(RegisteredLocalizables().size(), 2);
        ApplyLanguageToAllWindows();
        QCOMPARE(log, QStringList({QStringLiteral("c"), QStringLiteral("b")}));
        UnregisterLocalizable(&b);
        UnregisterLocalizable(&c);
    }

    void windowReleasedDuringLanguageStepIsSkipped()
    {
        QStringList log;
        RecordingWindow first(QStringLiteral("first"), &log);
        // On the heap, so that the first window can delete it while the language step is under
        // way.
        auto *second = new RecordingWindow(QStringLiteral("second"), &log);
        RecordingWindow third(QStringLiteral("third"), &log);
        // The step has begun with three windows. The second vanishes before its turn and must be
        // skipped, while the third must still get its call.
        first.onJazyk = [&] { delete second; second = nullptr; };
        RegisterLocalizable(&first);
        RegisterLocalizable(second);
        RegisterLocalizable(&third);
        ApplyLanguageToAllWindows();
        QCOMPARE(log, QStringList({QStringLiteral("first"), QStringLiteral("third")}));
        UnregisterLocalizable(&first);
        UnregisterLocalizable(&third);
    }

    void applySectionToChildren()
    {
        writeLanguage(QStringLiteral("czech.ini"),
                      QStringLiteral("[frmSample]\n"
                                     "Caption=Ukázka\n"
                                     "BTNSAVE=Uložit změny\n"
                                     "lblInfo=Informace\n"
                                     "grpData=Údaje\n"
                                     "mnuData=&Data\n"
                                     "mnuDataReload=Aktualizovat data\n"
                                     "pages_1=Druhá stránka\n"
                                     "STR_CLOSE_TEXT=Opravdu ukončit?\n"
                                     "[frmOther]\nbtnOther=cizí\n"));
        SetCurrentLanguage(QStringLiteral("czech.ini"));
        SampleWindow window;
        const int set = ApplySectionToChildren(&window, QStringLiteral("frmSample"));
        // Seven texts found a place: the caption, five controls by name and one tab.
        // STR_CLOSE_TEXT belongs to no control and is not counted.
        QCOMPARE(set, 7);
        QCOMPARE(window.windowTitle(), QStringLiteral("Ukázka"));
        QCOMPARE(window.btnSave->text(), QStringLiteral("Uložit změny"));
        QCOMPARE(window.mnuDataReload->text(), QStringLiteral("Aktualizovat data"));
        QCOMPARE(window.lblInfo->text(), QStringLiteral("Informace"));
        QCOMPARE(window.grpData->title(), QStringLiteral("Údaje"));
        QCOMPARE(window.mnuData->title(), QStringLiteral("&Data"));
        // The file has no pages_0, so the first tab keeps its text while the second changes.
        QCOMPARE(window.pages->tabText(0), QStringLiteral("design 0"));
        QCOMPARE(window.pages->tabText(1), QStringLiteral("Druhá stránka"));
        // Its key exists, but under [frmOther]; texts of another section must not leak in.
        QCOMPARE(window.btnOther->text(), QStringLiteral("design"));

        // The window's own step reads the same section, message texts included.
        window.Jazyk();
        QCOMPARE(window.closeText, QStringLiteral("Opravdu ukončit?"));
        // An unknown section and a missing window both change nothing and report 0 texts.
        QCOMPARE(ApplySectionToChildren(&window, QStringLiteral("frmMissing")), 0);
        QCOMPARE(ApplySectionToChildren(nullptr, QStringLiteral("frmSample")), 0);
    }

    // --- the shipped files -----------------------------------------------

    void shippedLanguageFiles_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("czech") << "czech.ini";
        QTest::newRow("english") << "english.ini";
    }
    void shippedLanguageFiles()
    {
        QFETCH(QString, fileName);
        QFile file(sourceLng(fileName));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Decoded separately, because the reader would accept a Windows-1250 file without a word
        // and hide a file saved in the wrong encoding.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8.decode(bytes);
        QVERIFY2(!utf8.hasError(), "shipped language files are UTF-8");

        LanguageFile lang;
        lang.loadData(bytes);
        for (const char *key : {"Version", "LangIco", "LangId", "LangDesc"})
            QVERIFY2(!lang.value(QStringLiteral("Language"), QLatin1String(key)).isEmpty(), key);
        // The picture's name in the file is relative to the lng folder.
        QImage icon(sourceLng(lang.value(QStringLiteral("Language"), QStringLiteral("LangIco"))));
        QVERIFY(!icon.isNull());
        QVERIFY(icon.width() <= 32 && icon.height() <= 32);

        const TLanguageString s = ReadLanguageStrings(lang);
        const QString texts[] = {
            s.CelkemRok, s.STR_MAIN_WISH, s.STR_MAIN_BUG, s.STR_MAIN_HOWTO, s.STR_MAIN_MANUAL,
            s.STR_MAIN_SUPPORT, s.STR_GRAF_Y_POCET, s.popOpenSW, s.popHideSW, s.STR_RESTOREDB_TEXT,
            s.STR_RESTOREDB_CAPT, s.STR_RESTOREDB_INFO, s.STR_RESTORE_ONLYLOCALDB, s.STR_CONNECT_DB_ON,
            s.STR_BACKUP_ONLYLOCALDB, s.STR_DB_NOTCONNECT, s.STR_CLOSE_TEXT, s.STR_CLOSE_CAPT,
            s.STR_ODHLASIT_TEXT, s.STR_ODHLASIT_CAPT, s.STR_FAULTMAIL_TEXT, s.STR_FAULTMAIL_CAPT,
            s.STR_RECORD_NUM_OF, s.STR_WAS_RESTORE, s.STR_WAS_BACKUP_ON, s.STR_MISTAKE_BACKUP,
            s.STR_ONLYLOGIN, s.STR_CONNECTING_DB, s.STR_NO_CONNECT_DB, s.STR_TRAYICON_CLICK,
            s.Caption, s.STR_REOPENDB_ERR};
        // A missing key gives an empty text, so this finds keys that one of the files lacks.
        for (const QString &t : texts)
            QVERIFY(!t.isEmpty());
        QCOMPARE(s.Caption, QStringLiteral("Kolvex"));
        // A month that still equals its number was not found in the file.
        for (int i = 0; i < 12; ++i)
            QVERIFY(s.Month[size_t(i)] != QString::number(i + 1));

        // One mark for the number of the record and one for the count; a translation that drops or
        // adds one no longer fits the values.
        QCOMPARE(s.STR_RECORD_NUM_OF.count(QStringLiteral("%s")), 2);
        for (const QString &address : {s.STR_MAIN_MANUAL, s.STR_MAIN_HOWTO, s.STR_MAIN_BUG, s.STR_MAIN_WISH,
                                       s.STR_MAIN_SUPPORT}) {
            QCOMPARE(address.count(QStringLiteral("%s")), 1);
            // Together with the line above this allows no other percent sign, so an address cannot
            // carry an escape such as %20 beside its %s.
            QCOMPARE(address.count(u'%'), 1);
            // The sample has blanks and brackets in it, as a program title may, and the address
            // must remain valid once it is filled in.
            const QUrl url(QString(address).replace(QStringLiteral("%s"), QStringLiteral("Kolvex 1.0 [chief]")));
            QVERIFY2(url.isValid(), qPrintable(address));
            QVERIFY2(QStringList({"http", "https", "mailto"}).contains(url.scheme()), qPrintable(address));
        }
        const QUrl web(lang.value(QStringLiteral("frmAbout"), QStringLiteral("STR_WEB_URL")));
        QVERIFY(web.isValid() && web.scheme().startsWith(QStringLiteral("http")));

        const QStringList commonKeys{"btnSave", "btnStorno", "STR_MANUAL_CUSTOMER", "btnOk", "STR_MADE",
                                     "btnDel", "btnEdit", "STR_PAGE", "btnAdd", "STR_MINONERECORD",
                                     "STR_GRAF_Y_POCET", "STR_ONLYLOGIN"};
        const QStringList aboutKeys{"STR_WEB_URL", "Caption", "WebTitle", "Kontakt", "Verze1", "Mail1", "Mail2"};
        const QStringList mainKeys{
            // the main window's menus, toolbar and tray menu
            "tbNovaVypujcka", "tbNovyZakaznik", "tbNoveZbozi", "tbObnovit", "tbBackup", "tbMinimalized",
            "tbKnihaFakt", "tbSettings", "tbAbout", "tbClose", "mnuData", "mnuDataAktualizace",
            "mnuDataZpravy", "mnuDataAktualizaceZ", "mnuDataZaloha", "mnuDataObnova", "mnuDataAktualizaceSW",
            "mnumnuDataUsers", "mnumnuDataUsersSub1", "mnumnuDataUsersSub2", "mnumnuDataUsersSub3",
            "mnumnuDataUsersSub4", "mnuSettings", "mnuSettingsSW", "mnuSettingsOur", "mnuWindows",
            "mnuWindowsBehind", "mnuWindowsNext", "mnuWindowsMin", "mnuWindowsKnihaFakt", "mnuWindowsPanely",
            "mnuWindowsPanelySub1", "mnuWindowsPanelySub2", "mnuWindowsPanelySub3", "mnuWindowsPanelySub4",
            "mnuWindowsPanelySub5", "mnuHelp", "mnuHelpFile", "mnuHelpHow", "mnuHelpBug", "mnuHelpWish",
            "mnuHelpAbout", "popOpenSW", "popHideSW", "popPanel", "popKonec",
            // the same commands under the names of the controls
            "mnuDataReload", "btnReload", "mnuDataZpravyAkt", "mnuDataBackup", "btnZaloha", "mnuDataRestore",
            "Prihlas", "Odhlas", "NastavUser", "Pehledy1", "mnuToolsSettings", "btnSetup", "mnuToolsOur",
            "btnNovaZakazka", "btnNovyZakaznik", "btnNoveZbozi", "mnuWindowsCascade", "mnuWindowsTile",
            "mnuWindowsArrange", "btnKnihaFaktur", "mnuWindowsRents", "mnuWindowsViewGoods",
            "mnuWindowsViewCustomers", "mnuWindowsViewEvents", "mnuWindowsViewTool", "mnuHlpManual",
            "mnuHlpHowTo", "mnuHlpBug", "mnuHlpWish", "mnuHlpAbout", "btnAbout", "btnMinimalized",
            "btnAppClose", "N11", "Zobrazovatpaneludlost1", "Koecn1"};
        const QList<QPair<QString, QStringList>> required{
            {"CommonStrings", commonKeys}, {"frmAbout", aboutKeys}, {"frmMain", mainKeys}};
        for (const auto &[section, keys] : required) {
            // Without a default a missing key and an empty text look alike, so both are caught
            // here, and the message names the section and key.
            for (const QString &key : keys)
                QVERIFY2(!lang.value(section, key).isEmpty(), qPrintable(section + u'/' + key));
        }
    }

    void shippedFilesHaveTheSameKeys()
    {
        LanguageFile czech(sourceLng(QStringLiteral("czech.ini")));
        LanguageFile english(sourceLng(QStringLiteral("english.ini")));
        // Lists are compared, so the order must match as well as the names. A text added to one
        // file has to be added at the same place in the other.
        QCOMPARE(english.sections(), czech.sections());
        for (const QString &section : czech.sections())
            QCOMPARE(english.keys(section), czech.keys(section));
    }

    void shippedFilesWriteEachNameOnce_data() { shippedLanguageFiles_data(); }
    void shippedFilesWriteEachNameOnce()
    {
        // A section or key written twice would hide the later text.
        QFETCH(QString, fileName);
        // Read line by line and not through LanguageFile, which keeps the first copy of a name and
        // says nothing of the second.
        QFile file(sourceLng(fileName));
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        QSet<QString> seen;
        QString section;
        for (const QString &raw : QString::fromUtf8(file.readAll()).split(u'\n')) {
            const QString line = raw.trimmed();
            if (line.isEmpty() || line.startsWith(u';'))
                continue;
            QString name;
            if (line.startsWith(u'[')) {
                // For "[Month]" the bracket is at 6, so five letters from position 1 are taken and
                // folded to "month". Folding is needed since names that differ in case alone are
                // the same name to the reader.
                section = line.mid(1, line.indexOf(u']') - 1).toCaseFolded();
                // The brackets keep a section apart from the "section/key" names in the same set.
                name = u'[' + section + u']';
            } else {
                QVERIFY2(line.contains(u'='), qPrintable(line));
                // The part before the first "=" is the key, so further equals signs in the text do
                // no harm. Caption in [frmMain] becomes "frmmain/caption", and the same key in
                // another section stays a different name.
                name = section + u'/' + line.section(u'=', 0, 0).trimmed().toCaseFolded();
            }
            QVERIFY2(!seen.contains(name), qPrintable(fileName + u' ' + name));
            seen.insert(name);
        }
    }
};

QTEST_MAIN(TestLanguage)
#include "tst_language.moc"
