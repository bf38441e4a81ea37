// The import window: a file (CSV or a spreadsheet's first sheet), the mapping
// of its columns to the customer's or good's fields, a preview of the rows as
// they will be stored with the refused ones marked, and the import itself with
// its progress, a cancel and a report that can be saved.
#pragma once

#include "import/csvfile.h"
#include "import/importer.h"

#include <QWizard>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class TDataModule_main;

class Tfrm_import : public QWizard {
    Q_OBJECT
public:
    Tfrm_import(TDataModule_main &main, ImportKind kind, QWidget *parent = nullptr);

    // Reads a file as the file page does (the tests and the menu use it too).
    void openFile(const QString &path);
    // The mapping shown on the mapping page.
    ImportMapping mapping() const;
    // Runs the import of the prepared rows; the outcome stays shown.
    void startImport();
    const ImportOutcome &outcome() const { return m_outcome; }
    const ImportTable &table() const { return m_table; }

    // How the file is chosen and the report saved (tests replace them).
    static std::function<QString(QWidget *)> &FileChooser();
    static std::function<QString(QWidget *)> &ReportFileChooser();

    QLineEdit *editFile;
    QPushButton *btnChoose;
    QComboBox *comboSeparator, *comboEncoding;
    QLabel *lblFileInfo;
    QTableWidget *gridMapping;
    QTableWidget *gridPreview;
    // The types and states the codebooks do not know: one row per value with
    // a choice (leave refused, create, or one of the existing entries).
    QTableWidget *gridUnknown;
    QLabel *lblPreviewInfo;
    QCheckBox *checkSkipDuplicates;
    QPushButton *btnStart, *btnCancelImport, *btnSaveReport;
    QProgressBar *progress;
    QLabel *lblResult;
    QPlainTextEdit *memoReport;

protected:
    void initializePage(int id) override;
    bool validateCurrentPage() override;
    void reject() override;

private:
    void reread();
    void fillMapping();
    void fillPreview();
    void fillUnknown();
    void showPreview();
    QString tr2(const char *key) const;

    TDataModule_main &m_main;
    ImportKind m_kind;
    QByteArray m_bytes;
    bool m_xlsx = false;
    QString m_sheet;
    ImportTable m_table;
    ImportContext m_stored; // as the database holds it
    ImportContext m_context; // with the choices for unknown values
    QList<UnknownValue> m_unknown;
    QList<PreparedRow> m_rows;
    ImportOutcome m_outcome;
    bool m_running = false;
    bool m_cancel = false;
    bool m_filling = false;
};
