#include "contracts/install.h"

#include "base/dialogs.h"
#include "base/mainhost.h"
#include "contracts/frm_my.h"
#include "contracts/frm_tisksmlouvy.h"
#include "contracts/report_smlouva.h"
#include "contracts/report_smlouvatext.h"
#include "lists/openers.h"

#include <QPointer>

void InstallContracts(MainHost &main)
{
    // The company details: created once, reloaded at every opening.
    auto *company = new Tfrm_my(main.hostWidget());
    main.showCompanyDetails = [w = QPointer<Tfrm_my>(company)] {
        if (!w)
            return;
        if (w->isVisible()) {
            w->raise();
            w->activateWindow();
            return;
        }
        w->show();
        w->raise();
        w->activateWindow();
    };

    // The two printouts live for the whole run.
    new Treport_smlouva(main.hostWidget());
    new Treport_smlouvaText(main.hostWidget());

    // The print dialog: a fresh one for every rental printed.
    Open().printContract = [host = QPointer<QWidget>(main.hostWidget())](int rentId, int rentNumber) {
        Tfrm_tiskSmlouvy dialog(host);
        dialog.RentId = rentId;
        dialog.RentNumber = rentNumber;
        ShowModal(&dialog);
    };
}
