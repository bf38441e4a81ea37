// Where the labels go and what they carry, without a database: each label's
// rectangle on the paper for the sheets the shop can choose, with margins,
// gaps and a part-used first sheet; which codes become EAN-13, Code 128 or no
// barcode; the next free codes for goods without one; the label settings
// kept in settings.ini.
#include "base/settings.h"
#include "labels/barcode.h"
#include "labels/labelgoods.h"
#include "labels/labellayout.h"
#include "labels/labelsheet.h"

#include <QTemporaryDir>
#include <QtTest>

// QList<LabelPlace> is a column type in placesFromAStart_data, and Qt handles such a list through
// its element type.
Q_DECLARE_METATYPE(LabelPlace)

class TestLabelLayout : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs a test with its rows by the "_data" ending and runs the test once for each
    // row, so both names have to change together.
    void labelRects_data();
    void labelRects();
    void everySheetFitsA4();
    void layoutOffThePaper();
    void placesFromAStart_data();
    void placesFromAStart();
    void barcodeKind_data();
    void barcodeKind();
    void zintBarsMatchTheSymbol();
    void nextFreeCodes_data();
    void nextFreeCodes();
    void settingsKeptInTheFile();
    void nonsenseSettingsAreMadeSafe();
};

void TestLabelLayout::labelRects_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("gapX");
    QTest::addColumn<double>("gapY");
    QTest::addColumn<int>("position");
    QTest::addColumn<QRectF>("rect");
    // 3 × 8, 70 × 37 mm, as sold: 0.5 mm at the top.
    QTest::newRow("3x8 first") << "3x8" << 0.0 << 0.5 << 0.0 << 0.0 << 0 << QRectF(0, 0.5, 70, 37);
    QTest::newRow("3x8 end of row 1") << "3x8" << 0.0 << 0.5 << 0.0 << 0.0 << 2 << QRectF(140, 0.5, 70, 37);
    // Position 3 wraps to the next row: 3 % 3 = 0 and 3 / 3 = 1, so the top is 0.5 + 37 = 37.5.
    QTest::newRow("3x8 row 2") << "3x8" << 0.0 << 0.5 << 0.0 << 0.0 << 3 << QRectF(0, 37.5, 70, 37);
    // Column 23 % 3 = 2, row 23 / 3 = 7: the top is 0.5 + 7 × 37 = 259.5 and the label ends at
    // 296.5, half a millimetre above the paper's edge.
    QTest::newRow("3x8 last") << "3x8" << 0.0 << 0.5 << 0.0 << 0.0 << 23 << QRectF(140, 259.5, 70, 37);
    // Margins and gaps of the user's own.
    QTest::newRow("3x8 margins and gaps") << "3x8" << 2.0 << 4.0 << 1.0 << 0.5 << 4
                                          << QRectF(2 + 71, 4 + 37.5, 70, 37);
    // 4 × 10, 52.5 × 29.7 mm: the whole paper.
    QTest::newRow("4x10 first") << "4x10" << 0.0 << 0.0 << 0.0 << 0.0 << 0 << QRectF(0, 0, 52.5, 29.7);
    QTest::newRow("4x10 row 2 col 3") << "4x10" << 0.0 << 0.0 << 0.0 << 0.0 << 6 << QRectF(105, 29.7, 52.5, 29.7);
    // Column 3, row 9: 157.5 + 52.5 = 210 and 267.3 + 29.7 = 297, so this label ends exactly in
    // the paper's corner.
    QTest::newRow("4x10 last") << "4x10" << 0.0 << 0.0 << 0.0 << 0.0 << 39 << QRectF(157.5, 267.3, 52.5, 29.7);
    // Position 9 is column 1, row 2. One step across is 52.5 + 0.5 = 53 mm, one step down 29.7 +
    // 0.25 = 29.95 mm; the gaps move the label but do not change its size.
    QTest::newRow("4x10 margins and gaps") << "4x10" << 1.5 << 3.0 << 0.5 << 0.25 << 9
                                           << QRectF(1.5 + 53, 3 + 2 * 29.95, 52.5, 29.7);
    // 2 × 7 with its border and column gap.
    QTest::newRow("2x7 second column") << "2x7" << 4.65 << 15.15 << 2.5 << 0.0 << 1
                                       << QRectF(4.65 + 99.1 + 2.5, 15.15, 99.1, 38.1);
}

// Builds the layout through LabelLayoutFromSettings, so the lookup of the sheet by its key and the
// carrying over of margins and gaps are tested along with the rectangle.
void TestLabelLayout::labelRects()
{
    QFETCH(QString, sheet);
    QFETCH(double, left);
    QFETCH(double, top);
    QFETCH(double, gapX);
    QFETCH(double, gapY);
    QFETCH(int, position);
    QFETCH(QRectF, rect);
    TLabelSettings s;
    s.Sheet = sheet;
    s.MarginLeft = left;
    s.MarginTop = top;
    s.GapX = gapX;
    s.GapY = gapY;
    const QRectF got = LabelRectMm(LabelLayoutFromSettings(s), position);
    // Sums such as 4.65 + 99.1 + 2.5 are not exact in binary, hence the small tolerance instead of
    // equality.
    QVERIFY2(std::abs(got.left() - rect.left()) < 1e-9 && std::abs(got.top() - rect.top()) < 1e-9
                 && std::abs(got.width() - rect.width()) < 1e-9 && std::abs(got.height() - rect.height()) < 1e-9,
             qPrintable(QStringLiteral("%1,%2 %3×%4").arg(got.left()).arg(got.top()).arg(got.width()).arg(got.height())));
}

void TestLabelLayout::everySheetFitsA4()
{
    QVERIFY(LabelSheets().size() >= 3);
    for (const LabelSheet &s : LabelSheets()) {
        QVERIFY2(LayoutFitsPaper(StandardLayout(s)), qPrintable(s.key));
        // Compares addresses, not contents: the lookup has to return the entry of the shared list
        // itself. Two sheets with the same key would fail here too, because the first match wins.
        QCOMPARE(&LabelSheetFor(s.key), &s);
    }
    QCOMPARE(LabelSheetFor(QStringLiteral("4X10")).key, QStringLiteral("4x10"));
    QCOMPARE(LabelSheetFor(QStringLiteral("nonsense")).key, LabelSheets().first().key);
    // Both sizes are whole numbers, so the expected text does not depend on the locale's decimal
    // sign.
    QCOMPARE(LabelSheetFor(QStringLiteral("3x8")).caption(), QStringLiteral("3 × 8 (70 × 37 mm)"));
}

void TestLabelLayout::layoutOffThePaper()
{
    LabelLayout l = StandardLayout(LabelSheetFor(QStringLiteral("4x10")));
    // The 4 × 10 grid measures exactly 210 × 297 mm, which leaves nothing but the tenth of a
    // millimetre of tolerance to use up.
    QVERIFY(LayoutFitsPaper(l));
    l.marginLeft = 0.5; // the last column 0.5 mm past the edge
    QVERIFY(!LayoutFitsPaper(l));
    // Back to 0, so that the next failure can come from the height alone.
    l.marginLeft = 0;
    l.gapY = 0.1; // nine gaps: 0.9 mm too long
    QVERIFY(!LayoutFitsPaper(l));
}

void TestLabelLayout::placesFromAStart_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("perSheet");
    QTest::addColumn<int>("start");
    QTest::addColumn<QList<LabelPlace>>("places");
    QTest::addColumn<int>("sheets");
    QTest::newRow("fresh sheet") << 3 << 24 << 1 << QList<LabelPlace>{{0, 0}, {0, 1}, {0, 2}} << 1;
    // Start counts from 1 and positions from 0, so start 23 is position 22.
    QTest::newRow("part-used sheet") << 2 << 24 << 23 << QList<LabelPlace>{{0, 22}, {0, 23}} << 1;
    QTest::newRow("over to the next sheet") << 3 << 24 << 23 << QList<LabelPlace>{{0, 22}, {0, 23}, {1, 0}} << 2;
    // Slots 37 to 40 on a sheet of 40: the last one gives 40 / 40 = 1 and 40 % 40 = 0, the first
    // label of a second sheet.
    QTest::newRow("4x10 from 38") << 4 << 40 << 38 << QList<LabelPlace>{{0, 37}, {0, 38}, {0, 39}, {1, 0}} << 2;
    QTest::newRow("start past the sheet counts as 1") << 1 << 24 << 25 << QList<LabelPlace>{{0, 0}} << 1;
    QTest::newRow("start 0 counts as 1") << 1 << 24 << 0 << QList<LabelPlace>{{0, 0}} << 1;
    // Without labels there is no place to read a sheet number from, and the count must be 0
    // sheets, whatever the start.
    QTest::newRow("nothing") << 0 << 24 << 5 << QList<LabelPlace>{} << 0;
}

void TestLabelLayout::placesFromAStart()
{
    QFETCH(int, count);
    QFETCH(int, perSheet);
    QFETCH(int, start);
    QFETCH(QList<LabelPlace>, places);
    QFETCH(int, sheets);
    QCOMPARE(PlaceLabels(count, perSheet, start), places);
    QCOMPARE(SheetsNeeded(count, perSheet, start), sheets);
}

void TestLabelLayout::barcodeKind_data()
{
    QTest::addColumn<QString>("code");
    // The kind travels as an int, so the enum needs no metatype declaration of its own.
    QTest::addColumn<int>("kind");
    QTest::newRow("valid EAN-13") << "4006381333931" << int(BarcodeKind::Ean13);
    // The weighted sum is 5 + 3 × 5 = 20, already a multiple of ten, so the check digit must come
    // out as 0 and not as 10.
    QTest::newRow("valid EAN-13, check 0") << "5500000000000" << int(BarcodeKind::Ean13);
    // The digits call for a check digit of 1. With a 2 the code is no EAN-13, yet it still gets a
    // barcode as plain Code 128 text.
    QTest::newRow("wrong check digit") << "4006381333932" << int(BarcodeKind::Code128);
    QTest::newRow("12 digits") << "400638133393" << int(BarcodeKind::Code128);
    QTest::newRow("14 digits") << "40063813339310" << int(BarcodeKind::Code128);
    QTest::newRow("13 with a letter") << "400638133393X" << int(BarcodeKind::Code128);
    QTest::newRow("shop code") << "B-100" << int(BarcodeKind::Code128);
    QTest::newRow("accented letter") << "ČS-01" << int(BarcodeKind::None);
    QTest::newRow("empty") << "" << int(BarcodeKind::None);
}

void TestLabelLayout::barcodeKind()
{
    QFETCH(QString, code);
    QFETCH(int, kind);
    QCOMPARE(int(BarcodeKindFor(code)), kind);
    const BarcodeBars bars = EncodeBarcode(code);
    // The kind is worked out by two functions, and they have to agree on every row.
    QCOMPARE(int(bars.kind), kind);
    QCOMPARE(bars.isNull(), kind == int(BarcodeKind::None));
    // Holds for the rows without a barcode as well: a code that cannot be encoded is an expected
    // result, not an error.
    QVERIFY2(bars.error.isEmpty(), qPrintable(bars.error));
}

void TestLabelLayout::zintBarsMatchTheSymbol()
{
    // EAN-13: 95 modules and 30 bars, quiet zones of 11 and 7 modules.
    const BarcodeBars ean = EncodeBarcode(QStringLiteral("4006381333931"));
    // Twelve digits of 2 bars each and three guards of 2 bars: 24 + 6 = 30. The thirteenth digit
    // has no bars of its own.
    QCOMPARE(ean.bars.size(), 30);
    QCOMPARE(ean.modules, 95 + 11 + 7);
    // Code 128: symbols of 11 modules and 3 bars each (start, data, check),
    // the stop's 13 modules and 4 bars, 10 modules of quiet zone each side.
    const BarcodeBars c128 = EncodeBarcode(QStringLiteral("B-100"));
    // A remainder would mean that the quiet zones or the stop are counted differently, and the
    // division below would then give a wrong number of symbols.
    QCOMPARE((c128.modules - 13 - 20) % 11, 0);
    const int symbols = (c128.modules - 13 - 20) / 11;
    // A lower bound, since the mix of code sets is the encoder's choice. Seven symbols, for
    // example, make 7 × 11 + 13 + 20 = 110 modules and 7 × 3 + 4 = 25 bars.
    QVERIFY(symbols >= 1 + 4 + 1); // start, at least "B-1" and "00" (set C), check
    QCOMPARE(c128.bars.size(), symbols * 3 + 4);
    // Every bar inside the symbol.
    for (const QRectF &bar : c128.bars)
        QVERIFY(QRectF(QPointF(0, 0), c128.size).contains(bar));
    // The narrowest bar on a 4 × 10 label stays scannable for a short code,
    // not for 32 characters of text.
    const LabelSheet &small = LabelSheetFor(QStringLiteral("4x10"));
    // The label is 525 units wide, less a border of 26.25 on each side: 472.5. At 110 modules a
    // module is 472.5 / 110 = 4.3 units, or 0.43 mm.
    QVERIFY(BarcodeModuleMm(small, QStringLiteral("B-100")) >= kMinBarMm);
    // With one symbol per character this takes 34 symbols and 407 modules, so a module shrinks to
    // 472.5 / 407 = 1.16 units, about 0.12 mm.
    QVERIFY(BarcodeModuleMm(small, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ-abcde")) < kMinBarMm);
    QCOMPARE(BarcodeModuleMm(small, QStringLiteral("ČS-01")), 0.0);
}

void TestLabelLayout::nextFreeCodes_data()
{
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("a shop without codes") << QStringList{} << 2 << QStringList{"1", "2"};
    QTest::newRow("after the highest") << QStringList{"7", "3"} << 1 << QStringList{"8"};
    QTest::newRow("leading zeros kept") << QStringList{"0041", "0040"} << 2 << QStringList{"0042", "0043"};
    // The highest number is 43, and its spelling "043" sets the width of three digits for the
    // codes that follow.
    QTest::newRow("043 is 43") << QStringList{"41", "043"} << 2 << QStringList{"044", "045"};
    // 9999999 has seven digits and counts as the shop's highest number. The next, 10000000, is too
    // long to count as one but is found among the taken texts, so it is skipped.
    QTest::newRow("a maker's EAN-8 is not given again") << QStringList{"9999999", "10000000"} << 2
                                                         << QStringList{"10000001", "10000002"};
    QTest::newRow("texts and maker's EANs are no shop numbers")
        << QStringList{"B-100", "8594000000000", "12345678", "12"} << 1 << QStringList{"13"};
    // The width is a minimum: padding never shortens a number that has outgrown it.
    QTest::newRow("more digits when needed") << QStringList{"99"} << 2 << QStringList{"100", "101"};
    QTest::newRow("blanks around a code") << QStringList{" 6 ", "5"} << 1 << QStringList{"7"};
    // 10 beats 9, and its spelling "010" has three digits, so 11 becomes "011".
    QTest::newRow("widest spelling of the highest") << QStringList{"9", "010"} << 1 << QStringList{"011"};
    QTest::newRow("none wanted") << QStringList{"5"} << 0 << QStringList{};
}

void TestLabelLayout::nextFreeCodes()
{
    QFETCH(QStringList, taken);
    QFETCH(int, count);
    QFETCH(QStringList, codes);
    QCOMPARE(NextFreeCodes(taken, count), codes);
}

void TestLabelLayout::settingsKeptInTheFile()
{
    QTemporaryDir dir;
    qputenv("KOLVEX_HOME", dir.path().toLocal8Bit());
    // Settings is global. It is reset before each load so that the values checked afterwards
    // cannot be leftovers in memory.
    Settings = TSettings();
    LoadSettings();
    QCOMPARE(Settings.Labels.Sheet, QStringLiteral("3x8"));
    QCOMPARE(Settings.Labels.Start, 1);
    // In the order sheet, left margin, top margin, the two gaps and the start. The values differ
    // from one another, so two fields swapped in the file would show.
    Settings.Labels = {QStringLiteral("4x10"), 1.5, 2.25, 0.5, 0, 17};
    QVERIFY(SaveLabelSettings());
    Settings = TSettings();
    LoadSettings();
    QCOMPARE(Settings.Labels.Sheet, QStringLiteral("4x10"));
    QCOMPARE(Settings.Labels.MarginLeft, 1.5);
    QCOMPARE(Settings.Labels.MarginTop, 2.25);
    QCOMPARE(Settings.Labels.GapX, 0.5);
    QCOMPARE(Settings.Labels.GapY, 0.0);
    QCOMPARE(Settings.Labels.Start, 17);
    // The program settings written later keep the section.
    QVERIFY(SaveProgramSettings());
    Settings = TSettings();
    LoadSettings();
    QCOMPARE(Settings.Labels.Start, 17);
    // The variable belongs to the whole process, so it is cleared before later tests run.
    qunsetenv("KOLVEX_HOME");
}

void TestLabelLayout::nonsenseSettingsAreMadeSafe()
{
    TLabelSettings s;
    // No sheet has this key, so the lookup falls back to the first one in the list, 3x8.
    s.Sheet = QStringLiteral("5x5");
    s.MarginLeft = -3;
    s.GapY = -1;
    const LabelLayout l = LabelLayoutFromSettings(s);
    QCOMPARE(l.sheet.key, QStringLiteral("3x8"));
    QCOMPARE(l.marginLeft, 0.0);
    QCOMPARE(l.gapY, 0.0);
}

// The test class has Q_OBJECT and is defined in a .cpp file, so its moc output must be included
// below the class.
QTEST_MAIN(TestLabelLayout)
#include "tst_labellayout.moc"
