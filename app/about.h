// Tfrm_about, the about box.
#pragma once

#include <QDialog>

class QLabel;

class Tfrm_about : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_about(QWidget *parent = nullptr);
    QLabel *lblWeb, *lblKontakt, *lblAktVerze, *valueAktVerze, *lblMail, *lblMail2;
    // Reads its texts from section frmAbout of the current language.
    void FormShow();
    // What a click on a label opens ("" when nothing).
    QUrl linkFor(QLabel *label) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void colourAll(const QColor &c);
    QString m_webUrl;
};
