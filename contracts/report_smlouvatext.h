// Treport_smlouvaText: one of the shop's contract texts printed for a rental:
// the heading labCisloSmlouvy ("Text smlouvy č. 123") at the top left, the
// text below it filling the page (and the next pages when it is longer), and
// the page number in the footer. It lives for the whole run and is filled
// before every print.
#pragma once

#include "base/language.h"

#include <QObject>
#include <QString>

class QPrinter;
class QWidget;

class Treport_smlouvaText : public QObject, public Localizable {
    Q_OBJECT
public:
    explicit Treport_smlouvaText(QObject *parent = nullptr);
    ~Treport_smlouvaText() override;

    // The page text STR_PAGE of "CommonStrings".
    void Jazyk() override;

    // The heading and the text area, set by the print dialog.
    QString labCisloSmlouvy;
    QString richText;
    // The rental the text is printed for (RENT.ID; 0: none, no e-mail then).
    int RentId = 0;

    // The text as a PDF in the mail program, to the rental's stored customer;
    // once that opened, the time is stored as RENT.ODESLANO.
    void SendByMail(QWidget *preview);

    void drawPages(QPrinter *printer) const;
    void Preview(QWidget *parent);
    bool SaveAsPdf(const QString &fileName) const;

private:
    QString m_page;
};

// The program's one contract-text report (nullptr until it is created).
extern Treport_smlouvaText *report_smlouvaText;
