// Reading a table of rows from a CSV file: the encoding (UTF-8 with or without
// its byte-order mark, else Windows-1250) and the separator (";", "," or a tab)
// are guessed from the bytes, fields may be quoted with '"' and then hold
// separators, doubled quotes and line breaks.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

enum class TextEncoding { Utf8, Utf8Bom, Windows1250 };

struct CsvFormat {
    QChar separator = u';';
    TextEncoding encoding = TextEncoding::Utf8;
};

// A table read from a file: the first row as the headings, the rest as rows,
// each row with the file line it starts on. `problem` is set (and the table
// empty) when the file holds no table at all.
struct ImportTable {
    QStringList header;
    QList<QStringList> rows;
    QList<int> lines; // the 1-based line of the file each row starts on
    QString problem;  // language key of section [Import]: NotText, Empty
};

// A table from the rows of a file and their lines: the first row is the
// header (trimmed), the rest the data; no rows at all is the problem "Empty".
ImportTable TableFromRows(QList<QStringList> rows, QList<int> lines);

// The encoding the bytes are in: a UTF-8 byte-order mark, else valid UTF-8,
// else Windows-1250.
TextEncoding SniffEncoding(const QByteArray &bytes);
// The separator of the text: of ";", tab and ",", the one that splits the first
// lines (outside quotes) into the same number of fields, more than one; ties go
// in that order. ";" when none does.
QChar SniffSeparator(const QString &text);
CsvFormat SniffCsv(const QByteArray &bytes);

QString DecodeText(const QByteArray &bytes, TextEncoding encoding);
// Bytes that are no text: NUL bytes, or more than one in twenty a control
// character other than tab and line ends.
bool LooksBinary(const QByteArray &bytes);

// Splits the text into rows of fields. Empty lines are skipped.
// `lines` (when given) receives the 1-based line each row starts on.
QList<QStringList> ParseCsv(const QString &text, QChar separator, QList<int> *lines = nullptr);

// The whole reading: decode, split, the first row as the header.
ImportTable ReadCsv(const QByteArray &bytes, const CsvFormat &format);
