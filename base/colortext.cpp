/*
 * Translates between stored colour texts and QColor. Reading tries "no colour" first, then
 * hexadecimal and decimal numbers, then the fixed names and last the system names; both number
 * forms meet in fromNumber. System colours are looked up in the palette at the time of the call,
 * so the same text can give another colour after a theme change. Writing knows the fixed names
 * only, so a colour read from a system name is written as the RGB value it had.
 */
#include "base/colortext.h"

#include <QGuiApplication>
#include <QPalette>
#include <array>
#include <cstdint>
#include <utility>

namespace {

struct Named {
    const char *name;
    // Red is the high byte here (0xRRGGBB), the reverse of the number form, where $000000FF is
    // red.
    QRgb rgb;
};

// The standard colours with fixed values, first match wins when a colour is named.
constexpr std::array<Named, 20> kStandard{{
    {"clBlack", 0x000000}, {"clMaroon", 0x800000}, {"clGreen", 0x008000}, {"clOlive", 0x808000},
    {"clNavy", 0x000080}, {"clPurple", 0x800080}, {"clTeal", 0x008080}, {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0}, {"clRed", 0xFF0000}, {"clLime", 0x00FF00}, {"clYellow", 0xFFFF00},
    {"clBlue", 0x0000FF}, {"clFuchsia", 0xFF00FF}, {"clAqua", 0x00FFFF}, {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xA6CAF0}, {"clCream", 0xFFFBF0}, {"clMedGray", 0xA4A0A0},
}};

using Role = std::pair<QPalette::ColorGroup, QPalette::ColorRole>;

// The system colours, in the order of their numbers ($80000000 + n), each
// read from the desktop's palette (they follow the theme).
struct SystemColor {
    const char *name;
    Role role;
};
// The position in the table is the colour's number, so entries must keep their places: clWindow is
// at index 5 and answers to $80000005. The unused number needs its placeholder, or the entries
// after it would move down by one.
constexpr std::array<SystemColor, 31> kSystem{{
    {"clScrollBar", {QPalette::Active, QPalette::Button}},
    {"clBackground", {QPalette::Active, QPalette::Window}},
    {"clActiveCaption", {QPalette::Active, QPalette::Highlight}},
    {"clInactiveCaption", {QPalette::Inactive, QPalette::Highlight}},
    {"clMenu", {QPalette::Active, QPalette::Window}},
    {"clWindow", {QPalette::Active, QPalette::Base}},
    {"clWindowFrame", {QPalette::Active, QPalette::Shadow}},
    {"clMenuText", {QPalette::Active, QPalette::WindowText}},
    {"clWindowText", {QPalette::Active, QPalette::Text}},
    {"clCaptionText", {QPalette::Active, QPalette::HighlightedText}},
    {"clActiveBorder", {QPalette::Active, QPalette::Button}},
    {"clInactiveBorder", {QPalette::Inactive, QPalette::Button}},
    {"clAppWorkSpace", {QPalette::Active, QPalette::Mid}},
    {"clHighlight", {QPalette::Active, QPalette::Highlight}},
    {"clHighlightText", {QPalette::Active, QPalette::HighlightedText}},
    {"clBtnFace", {QPalette::Active, QPalette::Button}},
    {"clBtnShadow", {QPalette::Active, QPalette::Dark}},
    {"clGrayText", {QPalette::Disabled, QPalette::Text}},
    {"clBtnText", {QPalette::Active, QPalette::ButtonText}},
    {"clInactiveCaptionText", {QPalette::Inactive, QPalette::HighlightedText}},
    {"clBtnHighlight", {QPalette::Active, QPalette::Light}},
    {"cl3DDkShadow", {QPalette::Active, QPalette::Shadow}},
    {"cl3DLight", {QPalette::Active, QPalette::Midlight}},
    {"clInfoText", {QPalette::Active, QPalette::ToolTipText}},
    {"clInfoBk", {QPalette::Active, QPalette::ToolTipBase}},
    {nullptr, {QPalette::Active, QPalette::Window}}, // number 25 is not used
    {"clHotLight", {QPalette::Active, QPalette::Link}},
    {"clGradientActiveCaption", {QPalette::Active, QPalette::Highlight}},
    {"clGradientInactiveCaption", {QPalette::Inactive, QPalette::Highlight}},
    {"clMenuHighlight", {QPalette::Active, QPalette::Highlight}},
    {"clMenuBar", {QPalette::Active, QPalette::Window}},
}};

constexpr quint32 kNone = 0x1FFFFFFF;    // clNone
constexpr quint32 kDefault = 0x20000000; // clDefault
constexpr quint32 kSystemBase = 0x80000000;

QColor paletteColor(const Role &role)
{
    // The cast gives null without an application object as well as with a plain QCoreApplication;
    // the default palette is used then.
    const QPalette pal = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                             ? QGuiApplication::palette() : QPalette();
    return pal.color(role.first, role.second);
}

// A colour number as the colour dialog stores it: 00BBGGRR, or a system colour
// ($800000nn), or "no colour".
QColor fromNumber(quint32 v)
{
    // Must come before the RGB part is taken, otherwise kNone would turn out white and kDefault
    // black.
    if (v == kNone || v == kDefault)
        return {};
    if ((v & 0xFF000000u) == kSystemBase) {
        const quint32 index = v & 0x00FFFFFFu;
        // An index past the table or the nameless entry gives no colour, not a neighbouring one.
        if (index < kSystem.size() && kSystem[index].name)
            return paletteColor(kSystem[index].role);
        return {};
    }
    // Other high bytes (palette-relative forms) keep their RGB part.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

} // namespace

QColor ColorFromText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QLatin1String("-"))
        return {};
    bool ok = false;
    if (t.startsWith(QLatin1Char('$')) || t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        const QString digits = t.mid(t.startsWith(QLatin1Char('$')) ? 1 : 2);
        const quint32 v = digits.toUInt(&ok, 16);
        // The length is limited separately because leading zeros would let a longer text still
        // convert to a valid number.
        if (!ok || digits.isEmpty() || digits.size() > 8)
            return {};
        return fromNumber(v);
    }
    // A decimal number (negative ones are the old form of the system colours).
    const qint64 n = t.toLongLong(&ok);
    // Parsed with 64 bits so that the signed and the unsigned spelling of a 32-bit value both fit.
    // The mask then makes them equal: -2147483643 and 2147483653 both become $80000005, which is
    // clWindow. Numbers outside both ranges give no colour.
    if (ok)
        return n < qint64(INT32_MIN) || n > qint64(UINT32_MAX) ? QColor() : fromNumber(quint32(n & 0xFFFFFFFF));
    for (const Named &c : kStandard)
        if (t.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return QColor::fromRgb(c.rgb);
    // The name is tested first because the placeholder entry has none to compare.
    for (const SystemColor &c : kSystem)
        if (c.name && t.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return paletteColor(c.role);
    return {};
}

QString ColorToText(const QColor &color)
{
    if (!color.isValid())
        return QStringLiteral("-");
    // Drops the alpha byte, which the table values do not have; an opaque colour would otherwise
    // match no name. Transparency is therefore not stored.
    const QRgb rgb = color.rgb() & 0xFFFFFF;
    for (const Named &n : kStandard)
        if (n.rgb == rgb)
            return QLatin1String(n.name);
    // Blue goes first and red last, each as two digits: red 0x12, green 0x34, blue 0x56 becomes
    // $00563412, which fromNumber reads back to the same colour.
    return QStringLiteral("$00%1%2%3")
        .arg(color.blue(), 2, 16, QLatin1Char('0'))
        .arg(color.green(), 2, 16, QLatin1Char('0'))
        .arg(color.red(), 2, 16, QLatin1Char('0'))
        .toUpper();
}
