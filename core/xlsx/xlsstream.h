#pragma once

// What the reader of old .xls workbooks (a program of its own, see xlsreadermain.cpp) hands back
// to the program over a pipe: the sheet's name, its rows with their cells as texts, and at the end
// either "done" or why the sheet could not be read. The reader runs a library that may crash on a
// damaged file, so the program trusts nothing of the stream: every record is checked for its
// length, its rows for order and bounds, and a stream that breaks off or breaks a rule is a
// workbook that could not be read.
//
// A record is one byte of kind, a length of four bytes (little-endian) and that many bytes.

#include "core/xlsx/xlsxreader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace XlsStream {

// Why the reader could not read a sheet, for the program to put in words.
enum class Failure : quint8
{
    NotWorkbook = 1, // `detail` empty
    NoSheet = 2,     // `detail`: the sheet's number counting from 1
    TooLarge = 3,    // `detail`: why
    Unreadable = 4,  // `detail`: why
};

// The reader's side: appends records to `out`.
void putSheetName(QByteArray &out, const QString &name);
void putRow(QByteArray &out, const XlsxRow &row);
void putFailure(QByteArray &out, Failure failure, const QString &detail);
void putDone(QByteArray &out);

// The program's side: bytes fed as they arrive, records taken one at a time.
class Decoder
{
public:
    enum class Item
    {
        More, // no whole record yet: feed more
        SheetName,
        Row,
        Failure,
        Done,
        Broken, // not what a reader writes: the stream is not to be trusted past here
    };
    void feed(QByteArrayView bytes);
    // The next record; `row` holds a row, `text` a sheet name or a failure's detail and
    // `failure` its kind.
    Item next(XlsxRow &row, QString &text, Failure &failure);
    // Why the stream was broken.
    QString brokenWhy() const { return m_broken; }

private:
    Item broken(const QString &why);
    Item takeRow(const char *payload, quint32 length, XlsxRow &row);
    QByteArray m_buffer;
    qsizetype m_read = 0;
    int m_lastRow = -1;
    bool m_named = false;
    bool m_ended = false;
    QString m_broken;
};

} // namespace XlsStream
