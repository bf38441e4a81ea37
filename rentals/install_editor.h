// Plugs the rental editor into the program.
#pragma once

class MainHost;

// Creates the rental editor once and opens it through Open().rentalEditor.
void InstallRentalEditor(MainHost &main);
