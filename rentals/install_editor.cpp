/*
 * Builds one rental editor and puts two callbacks on Open(); each of them fills the editor's
 * public fields first and then shows it modally.
 */
#include "rentals/install_editor.h"

#include "base/dialogs.h"
#include "base/mainhost.h"
#include "base/shared.h"
#include "lists/openers.h"
#include "rentals/frm_vypujcka.h"

#include <QPointer>

void InstallRentalEditor(MainHost &main)
{
    // Created once, reused for every opening.
    auto *editor = new Tfrm_vypujcka(main.hostWidget());
    // The QPointer becomes null when the editor is destroyed, so a callback that outlives it
    // returns without touching freed memory.
    Open().rentalEditor = [e = QPointer<Tfrm_vypujcka>(editor)](const QString &mode, int rentId) {
        if (!e)
            return;
        e->Mode = mode;
        e->RecordId = rentId;
        ShowModal(e);
    };
    Open().newRentalWithGoods = [e = QPointer<Tfrm_vypujcka>(editor)](const QList<int> &goods, const QDateTime &from,
                                                                       const QDateTime &to) {
        if (!e || !PassLoginGuard())
            return;
        e->Mode = QStringLiteral("VYPUJC");
        e->RecordId = 0;
        e->PresetGoods = goods;
        e->PresetFrom = from;
        e->PresetTo = to;
        ShowModal(e);
    };
}
