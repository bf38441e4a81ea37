/*
 * Carries the custom colours between barvy.txt and Qt's colour dialog. QColorDialog keeps these
 * colours statically, so what LoadCustomColors sets holds for every such dialog in the program.
 * ChooseColorText loads the file before each dialog but writes nothing back; that takes a call of
 * SaveCustomColors.
 */
#include "settings/customcolors.h"

#include "base/colortext.h"
#include "base/dialogs.h"
#include "base/programfolder.h"

#include <QColorDialog>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

namespace {
constexpr int kCount = 16;

QString keyOf(int i)
{
    return QStringLiteral("Color") + QChar(u'A' + i);
}
} // namespace

QString CustomColorsFilePath()
{
    return ProgramPath(QStringLiteral("barvy.txt"));
}

QList<QColor> ReadCustomColors(const QString &path)
{
    QList<QColor> colors(kCount);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return colors;
    const QStringList lines = QString::fromLatin1(file.readAll()).split(u'\n');
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        QString value = line.mid(eq + 1).trimmed();
        if (value.startsWith(u'$'))
            value.remove(0, 1);
        // Keys match in any letter case, and when a key comes twice the last readable line wins.
        for (int i = 0; i < kCount; ++i) {
            if (key.compare(keyOf(i), Qt::CaseInsensitive) != 0)
                continue;
            bool ok = false;
            // "$00FF8000" gives red 0x00, green 0x80 and blue 0xFF. Up to eight digits are
            // accepted; the top byte is ignored.
            const uint bgr = value.toUInt(&ok, 16);
            if (ok && !value.isEmpty() && value.size() <= 8)
                colors[i] = QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
        }
    }
    return colors;
}

bool WriteCustomColors(const QString &path, const QList<QColor> &colors)
{
    // QSaveFile replaces the old file only in commit(), so a failed write leaves the earlier
    // colours in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QByteArray out;
    for (int i = 0; i < kCount; ++i) {
        QColor c = i < colors.size() ? colors.at(i) : QColor();
        if (!c.isValid())
            c = Qt::white;
        // Red 255, green 128, blue 0 gives 0x80FF, padded to "0080FF".
        const uint bgr = uint(c.blue()) << 16 | uint(c.green()) << 8 | uint(c.red());
        out += keyOf(i).toLatin1() + '=' + QString::number(bgr, 16).toUpper().rightJustified(6, u'0').toLatin1() + '\n';
    }
    file.write(out);
    return file.commit();
}

void LoadCustomColors()
{
    const QString path = CustomColorsFilePath();
    if (!QFileInfo::exists(path))
        return;
    const QList<QColor> colors = ReadCustomColors(path);
    // Invalid colours are skipped, so the dialog keeps what it had at those places.
    for (int i = 0; i < kCount; ++i)
        if (colors.at(i).isValid())
            QColorDialog::setCustomColor(i, colors.at(i));
}

bool SaveCustomColors()
{
    QList<QColor> colors;
    for (int i = 0; i < kCount; ++i)
        colors << QColorDialog::customColor(i);
    return WriteCustomColors(CustomColorsFilePath(), colors);
}

QString ChooseColorText(QWidget *parent, const QColor &current)
{
    LoadCustomColors();
    QColorDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("ColorDialog1"));
    dialog.setOption(QColorDialog::DontUseNativeDialog); // the custom colours live in Qt's own dialog
    if (current.isValid())
        dialog.setCurrentColor(current);
    if (ShowModal(&dialog) != QDialog::Accepted)
        return QString();
    // Falls back to the current colour when the dialog reports no selected one.
    const QColor chosen = dialog.selectedColor().isValid() ? dialog.selectedColor() : dialog.currentColor();
    return ColorToText(chosen);
}
