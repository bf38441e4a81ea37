// Tfrm_screen, the splash window shown while the program starts.
#pragma once

#include <QWidget>

class QLabel;

class Tfrm_screen : public QWidget {
    Q_OBJECT
public:
    explicit Tfrm_screen(QWidget *parent = nullptr);
    QLabel *Label1;
    void setMessage(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
};
