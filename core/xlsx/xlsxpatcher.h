#pragma once

// Writes one text cell into an .xlsx workbook: the sheet's XML part is copied with the cell put
// in its place (replaced when present), every other byte of it and every other part as they
// are. The place is found by a scanner of the XML's markup that knows the exact bytes of each
// tag, so line ends, indentation and text between the tags stay where they were. The part is
// streamed: only its start, up to the place of the cell, is held in memory.
//
// The marked workbook is first written beside the original under a temporary name (prepare);
// the caller stores what it read and only then puts the copy in the original's place (commit),
// so a workbook that cannot be marked is known before anything is stored. The copy has a name of
// its own, so two tills marking one workbook never write one file, and is noted in the program
// folder while it exists: what a killed import left beside a workbook, the next import or start
// removes.

#include "core/heldnote.h"
#include "core/result.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace XlsxPatcher {

// A marked copy of a workbook, beside it; removed unless committed.
class MarkedCopy
{
public:
    MarkedCopy() = default;
    MarkedCopy(QString original, QString temporary, HeldNote note);
    ~MarkedCopy();
    MarkedCopy(MarkedCopy &&other) noexcept;
    MarkedCopy &operator=(MarkedCopy &&other) noexcept;
    MarkedCopy(const MarkedCopy &) = delete;
    MarkedCopy &operator=(const MarkedCopy &) = delete;

    // Puts the marked copy in the original's place.
    Status commit();
    QString temporaryName() const { return m_temporary; }

private:
    void discard();
    QString m_original;
    QString m_temporary;
    HeldNote m_note;
};

// Row and column count from 0 (A1 is 0, 0), as XlsxSheet::cell does.
Result<MarkedCopy> prepare(const QString &fileName, int row, int column, const QString &text,
                           int sheet = 0);
// prepare and commit at once.
Status setText(const QString &fileName, int row, int column, const QString &text, int sheet = 0);
// The sheet XML with the cell put in; nullopt when it cannot be read as XML.
std::optional<QByteArray> patchedSheet(const QByteArray &sheetXml, int row, int column,
                                       const QString &text);

} // namespace XlsxPatcher
