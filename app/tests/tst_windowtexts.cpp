// Every window of the program, opened as the program opens it and at the size
// it opens with, in Czech and in English: no label, button, group, header or
// tab text is cut (wider than the room it is given), and in English no Czech
// letter is left in any text a window shows.
#include "app/program.h"
#include "base/appexception.h"
#include "app/zelmanto.h"
#include "base/language.h"
#include "base/mainhost.h"
#include "base/settings.h"
#include "lists/openers.h"
#include "tests/testdb.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace {

// The text as drawn: "&&" is an ampersand, a single "&" marks the shortcut.
QString shown(QString text)
{
    // The pairs are parked as \x01 first, because removing single ampersands would take them too:
    // "R&&D &Save" becomes "R\x01D &Save", then "R\x01D Save", and in the end "R&D Save".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

// Width of the widest line, measured without shortcut marks; an empty text gives 0.
int textWidth(const QFontMetrics &fm, const QString &text)
{
    int w = 0;
    for (const QString &line : shown(text).split(u'\n'))
        w = std::max(w, fm.horizontalAdvance(line));
    return w;
}

// Builds a path of object names from just below the window down to the widget, leaving out unnamed
// widgets and Qt's internal "qt_" ones. If no name is left, the class name stands in.
QString where(const QWidget *w)
{
    QStringList path;
    for (const QWidget *p = w; p && !p->isWindow(); p = p->parentWidget())
        if (!p->objectName().isEmpty() && !p->objectName().startsWith(QLatin1String("qt_")))
            path.prepend(p->objectName());
    return path.isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : path.join(u'/');
}

// The texts of a window that are cut, as "where: text (needs n, has m)".
QStringList cutTexts(QWidget *window)
{
    QStringList cut;
    auto report = [&cut](const QWidget *w, const QString &text, int needs, int has) {
        // One pixel of rounding is allowed: with 100 px of room a text of 101 passes and one of
        // 102 is reported.
        if (needs > has + 1)
            cut << QStringLiteral("%1: \"%2\" (needs %3 px, has %4)").arg(where(w), shown(text)).arg(needs).arg(has);
    };
    const QList<QWidget *> all = window->findChildren<QWidget *>();
    for (QWidget *w : all) {
        // findChildren() also descends into child dialogs, whose widgets belong to another window.
        // Pages of a tab widget that are not in front are invisible here, so the caller turns them
        // and calls again.
        if (!w->isVisible() || w->window() != window)
            continue;
        QStyle *st = w->style();
        if (auto *l = qobject_cast<QLabel *>(w)) {
            // Wrapped and rich texts are left out, since the width of an unbroken line does not
            // tell whether they fit.
            if (l->text().isEmpty() || l->wordWrap() || l->textFormat() == Qt::RichText
                || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text())))
                continue;
            // The indent is -1 unless set, so it is held at 0 or more. A contents width of 120
            // with margin 2 and no indent leaves 120 - 4 - 0 = 116.
            const int room = l->contentsRect().width() - 2 * l->margin() - std::max(0, l->indent());
            report(l, l->text(), textWidth(l->fontMetrics(), l->text()), room);
            // A label can be wide enough and still be cut from above or below; up to 3 px less
            // than the font height is accepted.
            if (l->height() < l->fontMetrics().height() - 3)
                cut << QStringLiteral("%1: \"%2\" is %3 px high").arg(where(l), l->text()).arg(l->height());
        } else if (auto *b = qobject_cast<QPushButton *>(w)) {
            if (b->text().isEmpty())
                continue;
            QStyleOptionButton opt;
            // initFrom() copies the widget's general state, such as its rectangle, font metrics
            // and palette, but not a button's text or icon, so those are set by hand.
            opt.initFrom(b);
            opt.text = b->text();
            opt.icon = b->icon();
            opt.iconSize = b->iconSize();
            // The style says how much is left inside the frame; the icon with a 4 px gap and the
            // menu arrow then come off that, since they share the space with the text.
            int room = st->subElementRect(QStyle::SE_PushButtonContents, &opt, b).width();
            if (!b->icon().isNull())
                room -= b->iconSize().width() + 4;
            if (b->menu())
                room -= st->pixelMetric(QStyle::PM_MenuButtonIndicator, &opt, b);
            report(b, b->text(), textWidth(b->fontMetrics(), b->text()), room);
        } else if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w)) {
            auto *b = static_cast<QAbstractButton *>(w);
            if (b->text().isEmpty())
                continue;
            const bool radio = qobject_cast<QRadioButton *>(w);
            // The mark and the gap behind it have separate metrics for radio buttons and check
            // boxes, so the kind is settled first.
            const int indicator = st->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth, nullptr, b)
                                  + st->pixelMetric(radio ? QStyle::PM_RadioButtonLabelSpacing : QStyle::PM_CheckBoxLabelSpacing, nullptr, b);
            report(b, b->text(), textWidth(b->fontMetrics(), b->text()), b->width() - indicator);
        } else if (auto *t = qobject_cast<QToolButton *>(w)) {
            // Buttons that show only their icon have no text to cut. One that follows the style is
            // counted among them when it has an icon.
            if (t->text().isEmpty() || t->toolButtonStyle() == Qt::ToolButtonIconOnly
                || (t->toolButtonStyle() == Qt::ToolButtonFollowStyle && !t->icon().isNull()))
                continue;
            // A button 100 px wide with a 16 px icon beside its text has 100 - 6 - 20 = 74 px for
            // the text.
            int room = t->width() - 6;
            if (t->toolButtonStyle() == Qt::ToolButtonTextBesideIcon && !t->icon().isNull())
                room -= t->iconSize().width() + 4;
            report(t, t->text(), textWidth(t->fontMetrics(), t->text()), room);
        } else if (auto *g = qobject_cast<QGroupBox *>(w)) {
            if (g->title().isEmpty())
                continue;
            // The style places the title from this option. The check box flag matters because a
            // checkable group moves its title to the right.
            QStyleOptionGroupBox opt;
            opt.initFrom(g);
            opt.text = g->title();
            opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
            if (g->isCheckable())
                opt.subControls |= QStyle::SC_GroupBoxCheckBox;
            const QRect label = st->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
            // Compares where the title ends, not its width, so its offset counts too. right() is
            // the last pixel inside the rectangle: in a box 200 px wide a title ending at pixel
            // 199 needs 201 and passes within the tolerance, while one ending at 200 needs 202 and
            // is reported.
            report(g, g->title(), label.right() + 2, g->width());
        } else if (auto *bar = qobject_cast<QTabBar *>(w)) {
            const int pad = st->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
            // Tabs on the left or right side run their text upwards.
            const bool upright = bar->shape() == QTabBar::RoundedWest || bar->shape() == QTabBar::RoundedEast
                                 || bar->shape() == QTabBar::TriangularWest || bar->shape() == QTabBar::TriangularEast;
            // For upright tabs the text runs along the height, so length, start and size are all
            // taken on that axis.
            const int length = upright ? bar->height() : bar->width();
            for (int i = 0; i < bar->count(); ++i) {
                if (!bar->isTabVisible(i))
                    continue;
                const QRect tab = bar->tabRect(i);
                const int from = upright ? tab.top() : tab.left();
                const int size = upright ? tab.height() : tab.width();
                int room = size - pad;
                if (!bar->tabIcon(i).isNull())
                    room -= bar->iconSize().width() + 4;
                // A tab running past the end of the bar has only its inner part to show. With a
                // bar of 300, a tab starting at 250 that is 100 long and a pad of 20, the room
                // falls from 80 to 300 - 250 - 20 = 30.
                if (from + size > length + 1 || from < 0)
                    room = std::min(room, std::max(0, length - std::max(0, from)) - pad);
                report(bar, bar->tabText(i), textWidth(bar->fontMetrics(), bar->tabText(i)), room);
            }
        } else if (auto *h = qobject_cast<QHeaderView *>(w)) {
            // Row headers and headers without a model are passed over; only column titles are
            // measured.
            if (h->orientation() != Qt::Horizontal || !h->model())
                continue;
            const int margin = 2 * st->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
            const QFontMetrics fm(h->font());
            for (int s = 0; s < h->count(); ++s) {
                // A section that is hidden or has no width shows no title that could be cut.
                if (h->isSectionHidden(s) || h->sectionSize(s) == 0)
                    continue;
                const QString title = h->model()->headerData(s, Qt::Horizontal, Qt::DisplayRole).toString();
                if (title.isEmpty())
                    continue;
                int room = h->sectionSize(s) - margin;
                // The sort arrow takes its place from the sorted column only, so the same title
                // may fit in one column and be cut in another.
                if (h->isSortIndicatorShown() && h->sortIndicatorSection() == s)
                    room -= st->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, h) + margin / 2;
                report(h, title, textWidth(fm, title), room);
            }
        }
    }
    return cut;
}

// Every text a window shows: captions, labels, buttons, group titles, tabs,
// column titles, menu items, choices of the boxes, hints in empty fields.
QStringList visibleTexts(QWidget *window)
{
    QStringList texts{window->windowTitle()};
    const QList<QWidget *> all = window->findChildren<QWidget *>();
    for (QWidget *w : all) {
        // Only labels, buttons and headers are also tested for visibility below. Group titles, tab
        // texts, box choices, hints and menu items are gathered even while hidden.
        if (w->window() != window)
            continue;
        if (auto *l = qobject_cast<QLabel *>(w)) {
            if (l->isVisible()) {
                QTextDocument doc;
                // Rich text goes through a document so that tags drop out and entities become the
                // letters the user sees; plain text is taken as it stands.
                doc.setHtml(l->text());
                texts << (Qt::mightBeRichText(l->text()) ? doc.toPlainText() : l->text());
            }
        } else if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            if (b->isVisible())
                texts << b->text();
        } else if (auto *g = qobject_cast<QGroupBox *>(w)) {
            texts << g->title();
        } else if (auto *tabs = qobject_cast<QTabBar *>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                texts << tabs->tabText(i);
        } else if (auto *h = qobject_cast<QHeaderView *>(w)) {
            // Unlike cutTexts(), this takes row headers as well as column titles.
            if (h->model() && h->isVisible())
                for (int s = 0; s < h->count(); ++s)
                    if (!h->isSectionHidden(s))
                        texts << h->model()->headerData(s, h->orientation(), Qt::DisplayRole).toString();
        } else if (auto *c = qobject_cast<QComboBox *>(w)) {
            for (int i = 0; i < c->count(); ++i)
                texts << c->itemText(i);
        } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
            // Only the hint is read, since the typed content is data and not a text of the
            // program.
            texts << e->placeholderText();
        } else if (auto *m = qobject_cast<QMenuBar *>(w)) {
            // Calls itself for submenus at any depth. It needs a named std::function because a
            // plain lambda cannot refer to itself by its own variable.
            std::function<void(const QList<QAction *> &)> walk = [&](const QList<QAction *> &actions) {
                for (QAction *a : actions) {
                    texts << a->text();
                    if (a->menu())
                        walk(a->menu()->actions());
                }
            };
            walk(m->actions());
        }
    }
    return texts;
}

// Looks for accented letters only, so a Czech word without any does not count.
bool hasCzechLetter(const QString &text)
{
    static const QString czech = QStringLiteral("áčďéěíňóřšťúůýžÁČĎÉĚÍŇÓŘŠŤÚŮÝŽ");
    for (const QChar c : text)
        if (czech.contains(c))
            return true;
    return false;
}

// How a window is reached: through the main window's hooks and commands, or
// the openers the parts set. A modal window is checked while it is shown.
struct WindowCase {
    const char *name;
    // Called once the program is up. It is empty for windows that the start itself has already
    // created.
    std::function<void(Program &)> open;
    std::function<QWidget *(Program &)> find;   // null: the first modal window opened
};

// Activates and shows the child, since cutTexts() skips whatever is invisible. Null means that no
// child has that object name.
QWidget *mdiChild(Program &p, const char *name)
{
    for (QMdiSubWindow *s : p.main->mdiArea->subWindowList()) {
        if (s->widget() && s->widget()->objectName() == QLatin1String(name)) {
            p.main->mdiArea->setActiveSubWindow(s);
            s->show();
            s->widget()->show();
            return s;
        }
    }
    return nullptr;
}

// For windows outside the main window's MDI area. Null when the name is not found, which `check`
// turns into a failure.
QWidget *topLevel(const char *name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name))
            return w;
    return nullptr;
}

void trigger(Program &p, const char *command)
{
    // An unknown command does nothing here; the test then fails because no window opened.
    if (QAction *a = p.main->command(QLatin1String(command)))
        a->trigger();
}

const QList<WindowCase> &windows()
{
    // Built once and kept, because the test rows hold an index into this list and the test keeps a
    // reference to the entry. Entries with a `find` are looked up after opening, and those with
    // nullptr are caught as modal windows.
    static const QList<WindowCase> list{
        {"main window", [](Program &) {}, [](Program &p) -> QWidget * { return p.main; }},
        {"customers list", [](Program &) {}, [](Program &p) { return mdiChild(p, "frm_customers"); }},
        {"goods list", [](Program &) {}, [](Program &p) { return mdiChild(p, "frm_goods"); }},
        {"rentals list", [](Program &) {}, [](Program &p) { return mdiChild(p, "frm_vypujcky"); }},
        {"invoice book", [](Program &) { Host()->showInvoiceBook(); }, [](Program &p) { return mdiChild(p, "frm_knihaFakt"); }},
        {"events panel", [](Program &) {}, [](Program &) { return topLevel("panel_udalosti"); }},
        {"rentals filters", [](Program &) {}, [](Program &) { return topLevel("panel_zakazky"); }},
        {"customers filters", [](Program &) {}, [](Program &) { return topLevel("panel_zakaznici"); }},
        {"goods filters", [](Program &) {}, [](Program &) { return topLevel("panel_zbozi"); }},
        {"customer editor", [](Program &) { Open().customerEditor(QStringLiteral("EDIT"), 1); }, nullptr},
        {"goods editor", [](Program &) { Open().goodEditor(QStringLiteral("EDIT"), 1); }, nullptr},
        {"rental editor", [](Program &) { Open().rentalEditor(QStringLiteral("EDIT"), 1); }, nullptr},
        {"new rental", [](Program &) { Open().rentalEditor(QStringLiteral("INSERT"), 0); }, nullptr},
        {"invoice editor", [](Program &) { Open().invoiceEditor(QStringLiteral("INSERT_CLEAR"), InvoicePrefill(), 0); }, nullptr},
        {"contract print", [](Program &) { Open().printContract(1, 1); }, nullptr},
        {"goods labels", [](Program &) { Open().printGoodsLabels({1, 2, 3}); }, nullptr},
        {"settings", [](Program &) { Host()->showSettingsDialog(); }, nullptr},
        {"company details", [](Program &) { Host()->showCompanyDetails(); }, [](Program &) { return topLevel("frm_my"); }},
        {"messages", [](Program &) { Host()->showMessages(); }, nullptr},
        {"updates", [](Program &) { Host()->showUpdater(false, false); }, nullptr},
        {"login", [](Program &p) { trigger(p, "Prihlas"); }, nullptr},
        {"user administration", [](Program &p) { trigger(p, "NastavUser"); }, nullptr},
        {"about", [](Program &p) { trigger(p, "mnuHlpAbout"); }, nullptr},
    };
    return list;
}

} // namespace

class TestWindowTexts : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void noTextIsCut_data();
    void noTextIsCut();

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedMessages> m_msgs;
};

void TestWindowTexts::init()
{
    // Each row gets its own database, so the accents removed for an English row are still there
    // for the next Czech one.
    m_db = std::make_unique<TestDatabase>(true);
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    m_msgs = std::make_unique<ScriptedMessages>();
    m_msgs->defaultAnswer = false;
    Settings = TSettings();
    Settings.UserSettings.RequireLogin = false;
}

void TestWindowTexts::cleanup()
{
    // The current language is global, so it goes back to Czech for whatever runs next.
    m_msgs.reset();
    m_db.reset();
    SetCurrentLanguage(QStringLiteral("czech.ini"));
}

void TestWindowTexts::noTextIsCut_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<QString>("language");
    // section() keeps what stands before the dot, so a row is called "about, english" and can be
    // picked by that name on the command line.
    for (const QString language : {QStringLiteral("czech.ini"), QStringLiteral("english.ini")})
        for (int i = 0; i < windows().size(); ++i)
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(windows()[i].name), language.section(u'.', 0, 0))))
                << i << language;
}

void TestWindowTexts::noTextIsCut()
{
    QFETCH(int, window);
    QFETCH(QString, language);
    const WindowCase &c = windows()[window];
    const bool english = language == QLatin1String("english.ini");
    {
        // The shop's own data are Czech: in English they are put in other words,
        // so every Czech letter left comes from the program.
        TestModules m(m_db->dbPath());
        // The data is changed through modules of the test's own, which the block closes before the
        // program starts.
        QVERIFY(m.connected);
        if (english) {
            // Every text column of every table loses its accents.
            SqlExecutor &sql = m.zbozi->IBSQL1;
            // Firebird's field types 14 and 37 are CHAR and VARCHAR. System tables and views are
            // left out, and TRIM removes the padding from the catalogue's names.
            const db::RowSet columns = sql.select(QStringLiteral(
                "SELECT TRIM(rf.RDB$RELATION_NAME), TRIM(rf.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS rf "
                "JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                "JOIN RDB$RELATIONS r ON r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME "
                "WHERE f.RDB$FIELD_TYPE IN (14, 37) AND COALESCE(r.RDB$SYSTEM_FLAG, 0) = 0 AND r.RDB$VIEW_BLR IS NULL"));
            for (int i = 0; i < columns.rowCount(); ++i) {
                const QString table = columns.toString(i, 0), column = columns.toString(i, 1);
                // Table and column names cannot be bound as parameters, so they are put into the
                // text. DISTINCT gives each value once, and one UPDATE then changes all rows that
                // hold it.
                const db::RowSet values = sql.select(QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %1 IS NOT NULL").arg(column, table));
                for (int r = 0; r < values.rowCount(); ++r) {
                    const QString value = values.toString(r, 0);
                    if (!hasCzechLetter(value))
                        continue;
                    QString plain;
                    // Form D splits a letter from its accent, and the accents are then dropped:
                    // "Dvořák" becomes "Dvorak". The result has as many letters as before, so it
                    // fits the column.
                    for (const QChar ch : value.normalized(QString::NormalizationForm_D))
                        if (ch.category() != QChar::Mark_NonSpacing)
                            plain += ch;
                    sql.exec(QStringLiteral("UPDATE %2 SET %1 = ? WHERE %1 = ?").arg(column, table), {plain, value});
                }
            }
            // Without the commit the program, reading through its own modules, would still find
            // the accented values.
            m.main.CommitWork();
        }
    }
    // Set before the windows are created and passed on once more after the start, when they all
    // exist.
    Settings.Language = language;
    SetCurrentLanguage(language);
    Program p(false);
    p.CreateWindowsAndModules();
    p.ConnectAndPlace();
    QVERIFY(p.FinishStart(0));
    NastavZobrazJazyk(language);
    QCoreApplication::processEvents();

    QStringList problems;
    // A failed QVERIFY in here leaves only the lambda, but the test still counts as failed.
    auto check = [&](QWidget *w) {
        QVERIFY(w);
        QCoreApplication::processEvents();
        // An MDI child is not a window of its own in Qt's sense, so for the lists this is the main
        // window, and its menus and panels are checked along with the list.
        QWidget *top = w->window();
        auto checkNow = [&] {
            // The finding is appended, not passed through arg(), so a "%1" inside a window's text
            // is not taken for a placeholder. The window's size is given because a cut depends on
            // it.
            for (const QString &cut : cutTexts(top))
                problems << QStringLiteral("cut (window %1x%2): ").arg(top->width()).arg(top->height()) + cut;
            if (english)
                for (QString text : visibleTexts(top))
                    // The shop's currency is its own setting ("Kč"), not a program text.
                    if (hasCzechLetter(text.remove(Settings.Currency)))
                        problems << QStringLiteral("Czech: \"%1\"").arg(text);
        };
        // Covers the page each tab widget opens with, which is why the loop below leaves that page
        // out.
        checkNow();
        // Every page of the window's tabs, one after the other.
        for (QTabWidget *tabs : top->findChildren<QTabWidget *>()) {
            if (!tabs->isVisible())
                continue;
            const int was = tabs->currentIndex();
            for (int i = 0; i < tabs->count(); ++i) {
                // A disabled page cannot be reached by the user, so its texts are not checked.
                if (i == was || !tabs->isTabEnabled(i))
                    continue;
                tabs->setCurrentIndex(i);
                // A page is laid out only when it is shown; measured earlier, its widgets could
                // still have their old sizes.
                QCoreApplication::processEvents();
                checkNow();
            }
            // Goes back to the first page so that the next tab widget is checked with the rest of
            // the window as it opened.
            tabs->setCurrentIndex(was);
        }
    };
    if (c.find) {
        c.open(p);
        QCoreApplication::processEvents();
        check(c.find(p));
    } else {
        bool seen = false;
        // Set before opening, because the call that opens a modal window does not return until the
        // window is closed. Only the first dialog is checked; later ones are just rejected.
        m_msgs->onModal = [&](QDialog *d) {
            if (!seen) {
                seen = true;
                check(d);
            }
            return int(QDialog::Rejected);
        };
        c.open(p);
        // Without this a window that never opened would pass with an empty list of problems.
        QVERIFY2(seen, "the window did not open");
    }
    // Texts outside the tab pages are found again on each page turned, so the same finding can
    // come up several times.
    problems.removeDuplicates();
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("\n    "))));
}

int main(int argc, char **argv)
{
    KolvexApplication app(argc, argv);
    // Rows open and close all windows in turn, and the application must not quit when the last one
    // goes.
    app.setQuitOnLastWindowClosed(false);
    TestWindowTexts t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_windowtexts.moc"
