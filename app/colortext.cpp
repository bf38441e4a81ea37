/*
 * Turns colour texts into QColor values and back. Reading tries, in order, the empty or "-" text
 * for no colour, a "$" hex number, the table of fixed names and last the desktop palette. Writing
 * knows only the fixed names and the hex form, so a palette name does not survive a round trip: it
 * comes back as the colour it stood for when it was read.
 */
#include "app/colortext.h"

#include <QGuiApplication>
#include <QPalette>
#include <array>
#include <utility>

namespace {

// rgb is 0xRRGGBB with a zero top byte, the opposite byte order of the "$" texts.
struct Named {
    const char *name;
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

// System colour names: read from the desktop's palette (they follow the theme).
QColor systemColor(const QString &name)
{
    // The palette is fetched at each call, so a theme change shows in the next lookup. Without a
    // QGuiApplication a default QPalette stands in.
    const QPalette pal = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                             ? QGuiApplication::palette() : QPalette();
    static const std::pair<const char *, std::pair<QPalette::ColorGroup, QPalette::ColorRole>> roles[] = {
        {"clWindow", {QPalette::Active, QPalette::Base}},
        {"clWindowText", {QPalette::Active, QPalette::Text}},
        {"clBtnFace", {QPalette::Active, QPalette::Button}},
        {"clBtnText", {QPalette::Active, QPalette::ButtonText}},
        {"clHighlight", {QPalette::Active, QPalette::Highlight}},
        {"clHighlightText", {QPalette::Active, QPalette::HighlightedText}},
        {"clBtnShadow", {QPalette::Active, QPalette::Dark}},
        {"clBtnHighlight", {QPalette::Active, QPalette::Light}},
        {"cl3DDkShadow", {QPalette::Active, QPalette::Shadow}},
        {"cl3DLight", {QPalette::Active, QPalette::Midlight}},
        {"clGrayText", {QPalette::Disabled, QPalette::Text}},
        {"clInfoBk", {QPalette::Active, QPalette::ToolTipBase}},
        {"clInfoText", {QPalette::Active, QPalette::ToolTipText}},
        {"clMenu", {QPalette::Active, QPalette::Window}},
        {"clMenuText", {QPalette::Active, QPalette::WindowText}},
        {"clAppWorkSpace", {QPalette::Active, QPalette::Mid}},
        {"clBackground", {QPalette::Active, QPalette::Window}},
        {"clScrollBar", {QPalette::Active, QPalette::Button}},
        {"clActiveCaption", {QPalette::Active, QPalette::Highlight}},
        {"clInactiveCaption", {QPalette::Inactive, QPalette::Highlight}},
        {"clCaptionText", {QPalette::Active, QPalette::HighlightedText}},
        {"clInactiveCaptionText", {QPalette::Inactive, QPalette::HighlightedText}},
        {"clWindowFrame", {QPalette::Active, QPalette::Shadow}},
        {"clActiveBorder", {QPalette::Active, QPalette::Button}},
        {"clInactiveBorder", {QPalette::Inactive, QPalette::Button}},
    };
    for (const auto &[n, role] : roles)
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return pal.color(role.first, role.second);
    // An unknown name gives an invalid colour, which ColorToText writes as "-".
    return {};
}

} // namespace

QColor ColorFromText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QLatin1String("-"))
        return {};
    if (t.startsWith(QLatin1Char('$'))) {
        bool ok = false;
        // The size limit of 9 is the "$" and eight digits. For "$00563412" the lowest byte 0x12 is
        // red, then 0x34 is green and 0x56 is blue; the top byte is dropped.
        const quint32 v = t.mid(1).toUInt(&ok, 16);
        if (!ok || t.size() > 9)
            return {};
        // $00BBGGRR: red in the lowest byte.
        return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
    }
    for (const Named &n : kStandard)
        if (t.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0)
            return QColor::fromRgb(n.rgb);
    return systemColor(t);
}

QString ColorToText(const QColor &color)
{
    if (!color.isValid())
        return QStringLiteral("-");
    // rgb() returns 0xFF in the top byte; without the mask no table entry would match.
    // Transparency is not kept.
    const QRgb rgb = color.rgb() & 0xFFFFFF;
    for (const Named &n : kStandard)
        if (n.rgb == rgb)
            return QLatin1String(n.name);
    // Blue goes first, as ColorFromText expects: red 0x12, green 0x34, blue 0x56 gives
    // "$00563412". The "0" fill keeps each byte two digits wide, so the later ones stay in place.
    return QStringLiteral("$00%1%2%3")
        .arg(color.blue(), 2, 16, QLatin1Char('0'))
        .arg(color.green(), 2, 16, QLatin1Char('0'))
        .arg(color.red(), 2, 16, QLatin1Char('0'))
        .toUpper();
}
