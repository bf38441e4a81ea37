// Plugs the planner into the main window: its child window, the command in the
// Okna menu and on the toolbar, and its reload with the lists.
#pragma once

class MainHost;
class Tfrm_planner;

void InstallPlanner(MainHost &main);
