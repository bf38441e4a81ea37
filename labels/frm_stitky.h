// Tfrm_stitky ("Tisk štítků"): the label sheet for the goods chosen in the
// goods list. The user picks the kind of sheet, adjusts where its grid sits
// on the paper (margins and gaps, in millimetres) and the first free label of
// a sheet used in part, clicking it in the picture of the sheet or typing its
// number; "Náhled a tisk…" opens the print preview, from which the sheet is
// printed or saved as a PDF. The choices stay in settings.ini for next time.
// Created for one use: the caller sets Goods, shows it with ShowModal and frees it.
#pragma once

#include "base/language.h"
#include "labels/labelgoods.h"
#include "labels/labellayout.h"

#include <QDialog>
#include <QWidget>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QPrinter;

// The picture of one sheet: the labels already used (before the start) grey,
// those this run prints dark, the rest empty. A click on a label makes it the start.
class LabelSheetPicture : public QWidget {
    Q_OBJECT
public:
    explicit LabelSheetPicture(QWidget *parent = nullptr);
    void setSheet(const LabelLayout &layout, int start, int count);
    // The position (1-based) of the label at `point`, 0 for none.
    int positionAt(const QPointF &point) const;
    QSize sizeHint() const override;

signals:
    void startChosen(int position);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QRectF paperRect() const;
    LabelLayout m_layout;
    int m_start = 1;
    int m_count = 0;
};

class Tfrm_stitky : public QDialog, public Localizable {
    Q_OBJECT
public:
    explicit Tfrm_stitky(QWidget *parent = nullptr);
    ~Tfrm_stitky() override;

    // The goods to print, one label each, in this order.
    QList<LabelGood> Goods;

    QLabel *lblArch = nullptr, *lblLeft = nullptr, *lblTop = nullptr, *lblGapX = nullptr, *lblGapY = nullptr,
           *lblStart = nullptr, *lblStartHint = nullptr, *lblInfo = nullptr, *lblWarning = nullptr;
    QComboBox *comboArch = nullptr;
    QDoubleSpinBox *editLeft = nullptr, *editTop = nullptr, *editGapX = nullptr, *editGapY = nullptr;
    QSpinBox *editStart = nullptr;
    QPushButton *btnStandard = nullptr, *btnPreview = nullptr, *btnClose = nullptr;
    LabelSheetPicture *sheetPicture = nullptr;

    // Section "frmLabels".
    void Jazyk() override;
    // The controls from Settings.Labels.
    void FormCreate();
    // The layout and start the controls show.
    LabelLayout layout() const;
    int start() const;
    // The controls into Settings.Labels and settings.ini.
    void storeSettings();
    void comboArchChange();
    void btnStandardClick();
    void btnPreviewClick();
    // The sheets into a PDF file, as the preview's "PDF" writes them.
    bool SavePdf(const QString &fileName);
    void DrawPages(QPrinter *printer);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void valuesChanged();
    void showLayout(const LabelLayout &layout);
    bool m_filling = false;
};
