#pragma once

class MainHost;
class Tfrm_knihaFakt;
class Tfrm_vystavFakt;
class Treport_faktura;
class Treport_prehledFakt;

// The invoice book, the invoice editor and the two printouts, plugged into the
// main window and into the openers of the other parts.
void InstallInvoicing(MainHost &main);

// How the four windows work together (the install step and the tests use it):
// the editor's insert refreshes the book and opens the invoice preview in
// "create"; the preview brings the book to the front and rebuilds its filter.
void ConnectInvoicing(Tfrm_knihaFakt *book, Tfrm_vystavFakt *editor, Treport_faktura *invoice,
                      Treport_prehledFakt *overview);
