#include "app/program.h"

#include <QApplication>
#include <QMainWindow>

int RunProgram(int &argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.setObjectName(QStringLiteral("TZelmanto"));
    w.setWindowTitle(QStringLiteral("Kolvex 1.0"));
    w.resize(660, 570);
    w.show();
    return app.exec();
}
