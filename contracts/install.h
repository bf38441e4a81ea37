// The contracts part of the program: the company details window (opened from
// "Údajů o nás"), the contract and contract-text printouts, and the contract
// print dialog the rentals list opens.
#pragma once

class MainHost;

// Creates Tfrm_my, Treport_smlouva and Treport_smlouvaText once, sets the main
// window's showCompanyDetails hook and Open().printContract. Call it after the
// invoicing part and before the settings dialog is created.
void InstallContracts(MainHost &main);
