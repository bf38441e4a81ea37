// "Tisk štítků" from the goods list: the chosen goods read again from the
// database, a code offered to those without one (a label needs a code to
// scan), and the label sheet dialog opened for the rest.
#pragma once

#include "labels/labelgoods.h"

class QWidget;
class TDataModule_zbozi;

// The goods to put on labels, in the order of `goodIds`. Goods without a code
// are offered new codes (the next free numbers), given in one transaction on
// Yes; on No, or when the codes could not be stored, they are left out and
// the user is told which ones.
QList<LabelGood> PrepareLabelGoods(TDataModule_zbozi &goods, const QList<int> &goodIds);

// The whole command: prepares the goods and shows the label sheet dialog.
void PrintGoodsLabels(const QList<int> &goodIds, QWidget *parent);
