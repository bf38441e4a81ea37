// Pictures of the goods windows on the demo shop, for the documentation: the
// list with its filter panel, the editor's main tab and its reservations
// calendar. Written only when KOLVEX_SCREENSHOT_DIR names a folder.
#include "base/clock.h"
#include "base/language.h"
#include "base/settings.h"
#include "goods/frm_good.h"
#include "goods/frm_goods.h"
#include "goods/panel_zbozi.h"
#include "goods/tests/goodrows.h"
#include "tests/testdb.h"

#include <QPainter>
#include <QTabWidget>
#include <QtTest>

// Fills the demo database with a rental, inspection dates and reservations around today, then
// shows the list, the panel and the editor and saves what they draw as PNG files. It runs as one
// test from top to bottom: rows first, then the queries, then the windows, as each step shows what
// the one before prepared. The folder must already exist, since saving a pixmap does not create it
// and a failed save fails the test.
class TestGoodsScreenshots : public QObject {
    Q_OBJECT
private slots:
    void screenshots();
};

void TestGoodsScreenshots::screenshots()
{
    const QString dir = qEnvironmentVariable("KOLVEX_SCREENSHOT_DIR");
    if (dir.isEmpty())
        QSKIP("KOLVEX_SCREENSHOT_DIR is not set");
    Settings = TSettings();
    Settings.Db.Connected = true;
    Settings.UserSettings.RequireLogin = false;
    Settings.CenSazba.Sazba1 = QStringLiteral("Den");
    Settings.CenSazba.Sazba2 = QStringLiteral("Víkend");
    Settings.CenSazba.Sazba3 = QStringLiteral("Týden");
    // Today's date with a fixed hour, so the calendar opens on the current month.
    const QDateTime now(QDate::currentDate(), QTime(10, 0));
    Clock::setFixed(now);
    TestDatabase db(true);
    QVERIFY2(db.ok(), qPrintable(db.error()));
    SetCurrentLanguage(QStringLiteral("czech.ini"));
    TestModules m(db.dbPath());
    QVERIFY(m.connected);
    SqlExecutor &sql = m.zbozi->IBSQL1;
    sql.exec(QStringLiteral("UPDATE TYPE_GOOD SET BARVA='$00E0F0FF' WHERE ID=2"));
    sql.exec(QStringLiteral("UPDATE STATE_GOOD SET BARVA='$00C0C0FF' WHERE ID=4"));
    // Good 1 out on a rental now, with reservations this month and next.
    const QDate first(now.date().year(), now.date().month(), 1);
    // The rental runs from the 4th at 8:00 to the 7th at 17:00 of this month. One inspection is
    // nine days ahead and the other three days overdue.
    sql.exec(QStringLiteral("UPDATE GOODS SET PUJCENI=1, PUJCENO_OD=?, PUJCENO_DO=?, KONTROLA1=?, KONTROLA2=? WHERE ID=1"),
             {QDateTime(first.addDays(3), QTime(8, 0)), QDateTime(first.addDays(6), QTime(17, 0)), now.addDays(9),
              now.addDays(-3)});
    const QStringList owners{QStringLiteral("Jan Novák"), QStringLiteral("Stavby Dvořák s.r.o."), QStringLiteral("Eva Kučerová"),
                             QStringLiteral("Pavel Veselý"), QStringLiteral("Lucie Černá")};
    // Continues after the highest id in use, so the new rows do not clash with the demo ones.
    int id = int(sql.scalar(QStringLiteral("SELECT MAX(ID) FROM RESERVE")).toLongLong()) + 1;
    for (int i = 0; i < owners.size(); ++i) {
        // The starts fall on the 10th, 14th, 18th, 22nd and 26th, and the lengths are 1, 2, 3, 1
        // and 2 days. The longest is shorter than the step of 4, so none overlap.
        const QDateTime from(first.addDays(9 + 4 * i), QTime(9, 0));
        goodrows::addReservation(sql, id++, 1, from, from.addDays(1 + i % 3), owners[i]);
    }
    m.main.CommitWork();
    m.openAll();
    ScriptedMessages msgs;

    Tpanel_zbozi panel;
    Tfrm_goods list;
    Tfrm_good editor;
    list.setFilterPanel(&panel);
    list.setEditor(&editor);
    panel.LoadBoxes();
    list.resize(980, 420);
    list.show();
    list.ViewGoods();
    panel.show();
    // Lets the pending layout and paint events run before the windows are grabbed.
    QCoreApplication::processEvents();
    // The list with its panel beside it.
    const QPixmap a = list.grab(), b = panel.grab();
    // Wide enough for both pictures with a gap of 12 pixels, and as high as the taller one. The
    // grey shows in the gap and below the shorter.
    QPixmap both(a.width() + b.width() + 12, std::max(a.height(), b.height()));
    both.fill(QColor(200, 200, 200));
    {
        // The block ends the painter before the pixmap is saved.
        QPainter p(&both);
        p.drawPixmap(0, 0, a);
        p.drawPixmap(a.width() + 12, 0, b);
    }
    QVERIFY(both.save(dir + QStringLiteral("/goods-list.png")));

    // The mode and the good are set before show(), as nothing later tells the editor which good to
    // display.
    editor.Mode = QStringLiteral("EDIT");
    editor.RecordId = 1;
    editor.show();
    QCoreApplication::processEvents();
    QVERIFY(editor.grab().save(dir + QStringLiteral("/goods-editor.png")));
    editor.PageControl->setCurrentWidget(editor.TabSheet3);
    QCoreApplication::processEvents();
    QVERIFY(editor.grab().save(dir + QStringLiteral("/goods-reservations.png")));
    editor.hide();
    Clock::setFixed({});
}

QTEST_MAIN(TestGoodsScreenshots)
#include "tst_goodsscreenshots.moc"
