// Colour texts of the codebooks: names, "$00BBGGRR" numbers, system colours and
// "no colour", both ways.
#include "base/colortext.h"

#include <QGuiApplication>
#include <QPalette>
#include <QtTest>

// Checks both directions of the colour conversion apart and then together. Fixed texts go through
// ColorFromText, where a text that is no colour must give an invalid QColor, and system colours
// are compared with the palette of the running application, so a GUI application must exist.
// ColorToText is checked with a named, an unnamed and an invalid colour, and the last method sends
// a spread of colours through both functions.
class TestColorText : public QObject {
    Q_OBJECT
private slots:
    void fromText_data();
    void fromText();
    void systemColoursFollowThePalette_data();
    void systemColoursFollowThePalette();
    void toText_data();
    void toText();
    void everyTextItWritesReadsBack();
};

void TestColorText::fromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("red") << "clRed" << QColor(255, 0, 0);
    QTest::newRow("letter case") << "CLRED" << QColor(255, 0, 0);
    QTest::newRow("navy") << "clNavy" << QColor(0, 0, 128);
    QTest::newRow("money green") << "clMoneyGreen" << QColor(0xC0, 0xDC, 0xC0);
    QTest::newRow("sky blue") << "clSkyBlue" << QColor(0xA6, 0xCA, 0xF0);
    QTest::newRow("cream") << "clCream" << QColor(0xFF, 0xFB, 0xF0);
    QTest::newRow("medium grey") << "clMedGray" << QColor(0xA4, 0xA0, 0xA0);
    // Blue is 80, green FF and red 00, the reverse of QColor's order of arguments.
    QTest::newRow("$00BBGGRR") << "$0080FF00" << QColor(0x00, 0xFF, 0x80);
    QTest::newRow("red as a number") << "$000000FF" << QColor(255, 0, 0);
    QTest::newRow("short number") << "$FF" << QColor(255, 0, 0);
    // 16711680 is $00FF0000, so the full byte is the blue one.
    QTest::newRow("decimal") << "16711680" << QColor(0, 0, 255);
    QTest::newRow("blanks around") << "  clLime " << QColor(0, 255, 0);
    QTest::newRow("no colour") << "-" << QColor();
    QTest::newRow("empty") << "" << QColor();
    QTest::newRow("clNone") << "clNone" << QColor();
    QTest::newRow("clNone as a number") << "$1FFFFFFF" << QColor();
    QTest::newRow("clDefault") << "$20000000" << QColor();
    QTest::newRow("unknown name") << "clPink" << QColor();
    QTest::newRow("not hexadecimal") << "$00GG0000" << QColor();
    // Nine digits are refused although the value would still be $FF.
    QTest::newRow("too long") << "$0000000FF" << QColor();
    QTest::newRow("bare $") << "$" << QColor();
}

void TestColorText::fromText()
{
    QFETCH(QString, text);
    QFETCH(QColor, colour);
    const QColor c = ColorFromText(text);
    // Validity is compared first because an invalid QColor also reports the rgb of black, so a
    // refused text could pass for black.
    QCOMPARE(c.isValid(), colour.isValid());
    if (colour.isValid())
        QCOMPARE(c.rgb(), colour.rgb());
}

void TestColorText::systemColoursFollowThePalette_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("role");
    QTest::newRow("window") << "clWindow" << int(QPalette::Active) << int(QPalette::Base);
    QTest::newRow("window by number") << "$80000005" << int(QPalette::Active) << int(QPalette::Base);
    // The same 32 bits as $80000005 read as a signed number: 2147483653 - 4294967296 =
    // -2147483643.
    QTest::newRow("old negative number") << "-2147483643" << int(QPalette::Active) << int(QPalette::Base);
    QTest::newRow("highlight") << "clHighlight" << int(QPalette::Active) << int(QPalette::Highlight);
    QTest::newRow("button face") << "clBtnFace" << int(QPalette::Active) << int(QPalette::Button);
    QTest::newRow("grey text") << "clGrayText" << int(QPalette::Disabled) << int(QPalette::Text);
    QTest::newRow("tooltip") << "clInfoBk" << int(QPalette::Active) << int(QPalette::ToolTipBase);
}

void TestColorText::systemColoursFollowThePalette()
{
    QFETCH(QString, text);
    QFETCH(int, group);
    QFETCH(int, role);
    // Read from the palette at run time, so the test does not depend on the desktop's theme.
    const QColor expected = QGuiApplication::palette().color(QPalette::ColorGroup(group), QPalette::ColorRole(role));
    QCOMPARE(ColorFromText(text), expected);
}

void TestColorText::toText_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("text");
    QTest::newRow("named") << QColor(255, 0, 0) << "clRed";
    // The alpha of 100 is dropped, as the text has no place for it.
    QTest::newRow("named with alpha") << QColor(0, 0, 128, 100) << "clNavy";
    QTest::newRow("other") << QColor(0x12, 0x34, 0x56) << "$00563412";
    QTest::newRow("invalid") << QColor() << "-";
}

void TestColorText::toText()
{
    QFETCH(QColor, colour);
    QFETCH(QString, text);
    QCOMPARE(ColorToText(colour), text);
}

void TestColorText::everyTextItWritesReadsBack()
{
    // The step adds 7 to the red byte, 15 to the green and 1 to the blue, besides carries, so 242
    // colours vary in all three parts without trying 16 million.
    for (int v = 0; v < 0x1000000; v += 0x010F07) {
        const QColor c(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
        QCOMPARE(ColorFromText(ColorToText(c)).rgb(), c.rgb());
    }
}

QTEST_MAIN(TestColorText)
#include "tst_colortext.moc"
