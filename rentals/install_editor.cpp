#include "rentals/install_editor.h"

#include "base/dialogs.h"
#include "base/mainhost.h"
#include "lists/openers.h"
#include "rentals/frm_vypujcka.h"

#include <QPointer>

void InstallRentalEditor(MainHost &main)
{
    // Created once, reused for every opening.
    auto *editor = new Tfrm_vypujcka(main.hostWidget());
    Open().rentalEditor = [e = QPointer<Tfrm_vypujcka>(editor)](const QString &mode, int rentId) {
        if (!e)
            return;
        e->Mode = mode;
        e->RecordId = rentId;
        ShowModal(e);
    };
}
