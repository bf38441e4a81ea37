#pragma once

class MainHost;

// "Tisk štítků" of the goods list: the label sheets of the chosen goods.
void InstallLabels(MainHost &main);
