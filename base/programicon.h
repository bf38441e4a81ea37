// The program's icon, drawn in code so the program needs no picture files.
#pragma once

#include <QIcon>
#include <QPixmap>

QPixmap ProgramLogo(int size = 64);
QIcon ProgramIcon();
