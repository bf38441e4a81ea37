// The windowed program: the start-up sequence, the message loop and the end.
#pragma once

int RunProgram(int &argc, char **argv);
