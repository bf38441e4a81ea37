/*
 * Carries the label command from the chosen IDs to the dialog. PrepareLabelGoods reads the goods,
 * asks whether those without a code should get one, stores the codes in one write and returns only
 * goods that have a code. The codes are worked out twice, once for the question and again in the
 * write, so the range shown to the user is a forecast.
 */
#include "labels/printlabels.h"

#include "base/dialogs.h"
#include "base/language.h"
#include "base/mainhost.h"
#include "base/settings.h"
#include "base/shared.h"
#include "customers/customerlogic.h"
#include "data/datamodules.h"
#include "data/writeunit.h"
#include "labels/frm_stitky.h"

namespace {

QString text(const char *key)
{
    return Tr(QStringLiteral("frmLabels"), QLatin1String(key));
}

QStringList namesOf(const QList<LabelGood> &goods)
{
    QStringList names;
    for (const LabelGood &g : goods)
        names << QStringLiteral("„%1“").arg(g.name);
    return names;
}

QList<LabelGood> withCode(const QList<LabelGood> &goods, bool has)
{
    QList<LabelGood> out;
    for (const LabelGood &g : goods)
        if (g.code.isEmpty() != has)
            out << g;
    return out;
}

} // namespace

QList<LabelGood> PrepareLabelGoods(TDataModule_zbozi &dm, const QList<int> &goodIds)
{
    QList<LabelGood> goods = ReadLabelGoods(dm.IBSQL1, goodIds);
    const QList<LabelGood> without = withCode(goods, false);
    if (without.isEmpty())
        return goods;

    // The numbers they would get, for the question; the write picks them again
    // inside its transaction.
    QStringList taken;
    const db::RowSet rows = dm.IBSQL1.select(QStringLiteral("SELECT KOD1, KOD2 FROM GOODS"));
    for (int r = 0; r < rows.rowCount(); ++r)
        taken << rows.toString(r, 0) << rows.toString(r, 1);
    const QStringList proposed = NextFreeCodes(taken, int(without.size()));
    // There is at least one good without a code here, so the list has a first and a last entry.
    // The range may span numbers that were skipped as taken.
    const QString range = proposed.size() == 1 ? proposed.first() : proposed.first() + QStringLiteral("–") + proposed.last();
    const QString question = FormatText(text("STR_NO_CODE_TEXT"), {QString::number(without.size()),
                                                                   namesOf(without).join(QStringLiteral(", ")), range});
    // Giving codes changes the goods: the login rule of every change holds.
    if (AskYesNo(question, text("STR_NO_CODE_CAPT")) && PassLoginGuard()) {
        // When the write does not succeed, the goods stay as first read and those without a code
        // end up in leftOut.
        if (RunWrite(dm.main(), [&] { GiveCodes(dm.IBSQL1, goods); })) {
            if (!Settings.Db.EventRefresh && Host())
                Host()->RefreshAll();
            // Reading again can also bring in a code that GiveCodes found already stored and
            // therefore left alone.
            goods = ReadLabelGoods(dm.IBSQL1, goodIds);
        }
    }
    // Must come before the next line, which drops these goods from the list.
    const QList<LabelGood> leftOut = withCode(goods, false);
    goods = withCode(goods, true);
    if (!leftOut.isEmpty())
        ShowInfo(FormatText(text(goods.isEmpty() ? "STR_NONE_LEFT" : "STR_LEFT_OUT"),
                            {namesOf(leftOut).join(QStringLiteral(", "))}),
                 text("STR_NO_CODE_CAPT"));
    return goods;
}

void PrintGoodsLabels(const QList<int> &goodIds, QWidget *parent)
{
    if (!DataModule_zbozi || !Settings.Db.Connected || goodIds.isEmpty())
        return;
    const QList<LabelGood> goods = PrepareLabelGoods(*DataModule_zbozi, goodIds);
    // Empty when every good was left out or is gone from the table; no dialog opens then.
    if (goods.isEmpty())
        return;
    Tfrm_stitky dialog(parent);
    dialog.Goods = goods;
    dialog.FormCreate();
    ShowModal(&dialog);
}
