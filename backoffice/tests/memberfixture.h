/*
 * Test helpers that write an xlsx workbook cell by cell and put members and sale lines straight
 * into the database. Each database helper logs a failure with qWarning and returns a neutral value
 * (0, false or an invalid QVariant), so a test compares results instead of stopping at the helper.
 */
#pragma once

// Members, sale lines and workbooks for the member tests. Workbooks are written with
// libxlsxwriter, as Excel would hand them over: texts, numbers and dates with a date format.

#include "backoffice/members.h"
#include "core/db/sql.h"

#include <QDate>
#include <QList>
#include <QVariant>

#include <xlsxwriter.h>

namespace memberfixture {

using Cells = QList<QVariantList>;

// Row r, column c of `rows` becomes the zero-based cell (r, c). Returns false when the book cannot
// be made or when closing it, which writes the file, fails.
inline bool writeWorkbook(const QString &fileName, const Cells &rows)
{
    lxw_workbook *book = workbook_new(fileName.toUtf8().constData());
    if (!book)
        return false;
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    // One format shared by every date cell.
    lxw_format *dateFormat = workbook_add_format(book);
    format_set_num_format(dateFormat, "yyyy-mm-dd");
    for (qsizetype r = 0; r < rows.size(); ++r) {
        for (qsizetype c = 0; c < rows.at(r).size(); ++c) {
            const QVariant &v = rows.at(r).at(c);
            const auto row = lxw_row_t(r);
            const auto col = lxw_col_t(c);
            // A null value leaves its cell empty, so short rows and gaps stay blank.
            if (v.isNull())
                continue;
            if (v.typeId() == QMetaType::QDate) {
                const QDate d = v.toDate();
                // The time parts are zero, so a date is stored as midnight of that day.
                lxw_datetime when = {d.year(), d.month(), d.day(), 0, 0, 0};
                worksheet_write_datetime(sheet, row, col, &when, dateFormat);
            } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int) {
                worksheet_write_number(sheet, row, col, v.toDouble(), nullptr);
            } else {
                worksheet_write_string(sheet, row, col, v.toString().toUtf8().constData(), nullptr);
            }
        }
    }
    return workbook_close(book) == LXW_NO_ERROR;
}

// The name is "Name " plus the card, so card "A1" gives "Name A1"; a null `born` stores a null
// CtAge. Returns the new Auid, or 0 on failure.
inline qlonglong addMember(const QSqlDatabase &db, const QString &card, int level = 3,
                           const QVariant &born = QVariant())
{
    auto id = Sql::insert(db, "fixture_member",
                          "INSERT INTO CtMember (CtMemberNO, CtName, CtLevel, CtAge) "
                          "VALUES (:no, :name, :level, :age)",
                          "Auid",
                          {{":no", card},
                           {":name", "Name " + card},
                           {":level", level},
                           {":age", born.isNull() ? QVariant() : sqlDate(born.toDate())}});
    if (!id.ok())
        qWarning("%s", qPrintable(id.error()));
    return id.valueOr(0);
}

// One line of barcode '1', quantity 1, on a fixed day; `amount` goes into both saleprice and
// allprice, bound under two names.
inline bool addSale(const QSqlDatabase &db, qlonglong memberId, double amount)
{
    auto done = Sql::run(db, "fixture_sale",
                         "INSERT INTO sale_table (barcode, number, saleprice, allprice, saledate, "
                         "MemberId) VALUES ('1', 1, :amount, :amount2, :day, :member)",
                         {{":amount", amount},
                          {":amount2", amount},
                          {":day", sqlDate(QDate(2024, 5, 1))},
                          {":member", memberId}});
    if (!done.ok())
        qWarning("%s", qPrintable(done.error()));
    return done.ok();
}

// An invalid QVariant when the statement fails.
inline QVariant value(const QSqlDatabase &db, const QString &statement,
                      const SqlValues &values = {})
{
    auto v = Sql::scalar(db, "fixture_value", statement, values);
    if (!v.ok())
        qWarning("%s", qPrintable(v.error()));
    return v.valueOr(QVariant());
}

} // namespace memberfixture
