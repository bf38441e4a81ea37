/*
 * Fills the goods list's hook for printing labels, holding the main widget by QPointer so a
 * destroyed one arrives as null.
 */
#include "labels/install.h"

#include "base/mainhost.h"
#include "labels/printlabels.h"
#include "lists/openers.h"

#include <QPointer>
#include <QWidget>

void InstallLabels(MainHost &main)
{
    Open().printGoodsLabels = [host = QPointer<QWidget>(main.hostWidget())](const QList<int> &goodIds) {
        PrintGoodsLabels(goodIds, host);
    };
}
