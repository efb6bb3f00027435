/*
 * Writes test rows through Sql on the builder's connection. Each method runs one statement, except
 * document, which writes a head and a line inside one transaction. Methods that make a keyed row
 * return the new key by naming its column (id, auid, Inpid) to Sql::insert; the others return only
 * a Status. Document and sale lines copy their item's columns from base_table by barcode, so the
 * item must be added first. The free functions grant and addSaleItem are shorthands that need no
 * builder.
 */
#include "core/tests/support/catalogue.h"

#include "core/db/dialect.h"
#include "core/db/sql.h"
#include "core/db/transaction.h"

Result<qlonglong> CatalogueBuilder::item(const CatalogueItem &item)
{
    // The single :price fills price, Tprice, Cprice, Mprice and pifajia, so an item priced 2 has 2
    // at every level. Tax1, Tax2 and number are fixed at 0.
    return Sql::insert(m_db, "catalogue item",
                       QStringLiteral("INSERT INTO base_table (barcode, goodsname, unit, INprice, "
                                      "price, Tprice, Cprice, Mprice, pifajia, ProKindId, guige, "
                                      "Ypdm, Tax1, Tax2, number) VALUES (:barcode, :goodsname, "
                                      ":unit, :inprice, :price, :price, :price, :price, :price, "
                                      ":kind, :guige, :ypdm, 0, 0, 0)"),
                       QStringLiteral("id"),
                       {{QStringLiteral(":barcode"), item.barcode},
                        {QStringLiteral(":goodsname"), item.goodsname},
                        {QStringLiteral(":unit"), item.unit},
                        {QStringLiteral(":inprice"), item.INprice},
                        {QStringLiteral(":price"), item.price},
                        {QStringLiteral(":kind"), item.kind},
                        {QStringLiteral(":guige"), item.guige},
                        {QStringLiteral(":ypdm"), item.Ypdm}});
}

// Trace for i = 1 with prefix "69": CAST(10000001) gives "10000001" and SUBSTR from 2 gives
// "0000001", so the barcode is "690000001", the name "Item 1", INprice 0.01 and price 0.02. For i
// = 42 the results are "690000042", 0.42 and 0.84. The .0 literals force real division. The
// recursion starts with 1 before it tests :count, so a count of 0 or 1 gives one item.
Status CatalogueBuilder::items(int count, const QString &prefix, const QString &kind)
{
    // One statement: the database numbers the rows itself.
    return Status::from(Sql::run(
        m_db, "catalogue items",
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :count) "
            "INSERT INTO base_table (barcode, goodsname, unit, INprice, price, Tprice, Cprice, "
            "Mprice, pifajia, ProKindId, guige, Ypdm, Tax1, Tax2, number) "
            "SELECT :prefix || SUBSTR(CAST(10000000 + i AS VARCHAR(20)), 2), "
            "'Item ' || CAST(i AS VARCHAR(20)), 'pcs', i / 100.0, i / 50.0, i / 50.0, i / 50.0, "
            "i / 50.0, i / 50.0, :kind, '', 0, 0, 0, 0 FROM n"),
        {{QStringLiteral(":count"), count},
         {QStringLiteral(":prefix"), prefix},
         {QStringLiteral(":kind"), kind}}));
}

// Mid takes the item's id as returned by item(). factor and price are stored unchanged in huanSuan
// and xiaojia.
Status CatalogueBuilder::extraBarcode(qlonglong itemId, const QString &barcode, const QString &unit,
                                      double factor, double price)
{
    return Status::from(Sql::run(m_db, "catalogue extra barcode",
                                 QStringLiteral("INSERT INTO BaseDetail (Mid, Barcode, Danwei, "
                                                "huanSuan, xiaojia) VALUES (:mid, :barcode, "
                                                ":unit, :factor, :price)"),
                                 {{QStringLiteral(":mid"), itemId},
                                  {QStringLiteral(":barcode"), barcode},
                                  {QStringLiteral(":unit"), unit},
                                  {QStringLiteral(":factor"), factor},
                                  {QStringLiteral(":price"), price}}));
}

// The values are stored as given; nothing here checks that parentid names an existing row.
Status CatalogueBuilder::category(const QString &selfid, const QString &parentid,
                                  const QString &name)
{
    return Status::from(Sql::run(m_db, "catalogue category",
                                 QStringLiteral("INSERT INTO ProKind (selfid, Parentid, NameInfo) "
                                                "VALUES (:selfid, :parentid, :name)"),
                                 {{QStringLiteral(":selfid"), selfid},
                                  {QStringLiteral(":parentid"), parentid},
                                  {QStringLiteral(":name"), name}}));
}

Result<qlonglong> CatalogueBuilder::supplier(const QString &name)
{
    // The supplier's key column is auid, not id.
    return Sql::insert(m_db, "catalogue supplier",
                       QStringLiteral("INSERT INTO suppliers (allName) VALUES (:name)"),
                       QStringLiteral("auid"), {{QStringLiteral(":name"), name}});
}

Result<qlonglong> CatalogueBuilder::document(const QString &number, int type, const QDate &day,
                                             const QString &barcode, double quantity, double cost,
                                             qlonglong supplierId)
{
    // Head and line are committed together. The early returns below skip the commit and leave the
    // transaction uncommitted.
    Transaction transaction(m_db);
    auto head = Sql::insert(
        m_db, "catalogue document",
        QStringLiteral("INSERT INTO InProduct (Pan_sn, Pan_date, Jinhuo, SuppId) VALUES (:sn, "
                       ":day, :type, :supp)"),
        QStringLiteral("Inpid"),
        {{QStringLiteral(":sn"), number},
         {QStringLiteral(":day"), sqlDate(day)},
         {QStringLiteral(":type"), type},
         {QStringLiteral(":supp"), supplierId}});
    if (!head.ok())
        return head;
    // The line takes barcode, goodsname, unit and price from the item, with the given cost as
    // INprice and the quantity as InNumber. The SELECT yields one line for each base_table row
    // that has the barcode.
    auto line = Sql::run(m_db, "catalogue document line",
                         QStringLiteral("INSERT INTO InProduct_Salve (InPid, barcode, goodsname, "
                                        "unit, price, INprice, InNumber) SELECT :pid, barcode, "
                                        "goodsname, unit, price, :cost, :qty FROM base_table "
                                        "WHERE barcode = :barcode"),
                         {{QStringLiteral(":pid"), head.value()},
                          {QStringLiteral(":cost"), cost},
                          {QStringLiteral(":qty"), quantity},
                          {QStringLiteral(":barcode"), barcode}});
    if (!line.ok())
        return fail(line);
    // A failed commit turns the whole call into a failure, even though both inserts succeeded.
    if (auto committed = transaction.commit(); !committed.ok())
        return fail(committed);
    // Gives the document head's Inpid, not the line's key.
    return head;
}

Result<qlonglong> CatalogueBuilder::saleLine(const QString &barcode, double quantity, double price,
                                             const QDate &day, const QString &series)
{
    // allprice is computed here: 3 at 2.5 gives 7.5. StockPrice copies the item's INprice. Taxs,
    // the time, PresonSale and CashType are fixed values.
    return Sql::insert(
        m_db, "catalogue sale line",
        QStringLiteral("INSERT INTO sale_table (barcode, goodsname, number, saleprice, allprice, "
                       "Taxs, saledate, SaleTime, Memo, PresonSale, SaleSeries, CashType, "
                       "StockPrice) SELECT barcode, goodsname, :qty, :price, :amount, 0, :day, "
                       "'10:00:00', '', '1', :series, 1, INprice FROM base_table WHERE barcode "
                       "= :barcode"),
        QStringLiteral("id"),
        {{QStringLiteral(":qty"), quantity},
         {QStringLiteral(":price"), price},
         {QStringLiteral(":amount"), quantity * price},
         {QStringLiteral(":day"), sqlDate(day)},
         {QStringLiteral(":series"), series},
         {QStringLiteral(":barcode"), barcode}});
}

Status CatalogueBuilder::user(const QString &user, const QString &name)
{
    // The password is empty. An empty name falls back to the worker number, so user("7") stores
    // UserName "7".
    return Status::from(Sql::run(m_db, "catalogue user",
                                 QStringLiteral("INSERT INTO worker_table (workername, UserName, "
                                                "password, Shuoyinyuan) VALUES (:user, :name, "
                                                "'', 0)"),
                                 {{QStringLiteral(":user"), user},
                                  {QStringLiteral(":name"), name.isEmpty() ? user : name}}));
}

Status CatalogueBuilder::grant(const QString &user, int code, bool use, bool create, bool edit,
                               bool remove)
{
    // Each bool is stored as 1 or 0, and AccessName stays empty.
    return Status::from(Sql::run(m_db, "catalogue grant",
                                 QStringLiteral("INSERT INTO Access (WorkeName, AccessName, "
                                                "AccessCode, control, New, Edit, Del) VALUES "
                                                "(:user, '', :code, :c, :n, :e, :d)"),
                                 {{QStringLiteral(":user"), user},
                                  {QStringLiteral(":code"), code},
                                  {QStringLiteral(":c"), use ? 1 : 0},
                                  {QStringLiteral(":n"), create ? 1 : 0},
                                  {QStringLiteral(":e"), edit ? 1 : 0},
                                  {QStringLiteral(":d"), remove ? 1 : 0}}));
}

Status grant(const QSqlDatabase &db, const QString &user, int code)
{
    // Only the control flag is 1.
    return CatalogueBuilder(db).grant(user, code, true, false, false, false);
}

Result<qlonglong> addSaleItem(const QSqlDatabase &db, const SaleItem &item)
{
    // Tprice, Cprice, Mprice, pifajia and the stock are left out of the column list. The QVariants
    // are bound as they are, and the two tax bools become 1 or 0.
    return Sql::insert(
        db, "sale item",
        QStringLiteral("INSERT INTO base_table (barcode, goodsname, unit, INprice, price, Tax1, "
                       "Tax2, Ypdm, ProKindId, guige) VALUES (:b, :n, :u, :c, :p, :t1, :t2, :y, "
                       ":k, :g)"),
        QStringLiteral("id"),
        {{QStringLiteral(":b"), item.barcode},
         {QStringLiteral(":n"), item.goodsname},
         {QStringLiteral(":u"), item.unit},
         {QStringLiteral(":c"), item.cost},
         {QStringLiteral(":p"), item.price},
         {QStringLiteral(":t1"), item.tax1 ? 1 : 0},
         {QStringLiteral(":t2"), item.tax2 ? 1 : 0},
         {QStringLiteral(":y"), item.Ypdm},
         {QStringLiteral(":k"), item.kind},
         {QStringLiteral(":g"), item.guige}});
}

Status addSaleItem(const QSqlDatabase &db, const QString &barcode, const QString &name,
                   double price, double cost)
{
    // The designated initializers leave unit "pcs", kind "1", both taxes off and Ypdm 0.
    // Status::from discards the new id.
    return Status::from(
        addSaleItem(db, {.barcode = barcode, .goodsname = name, .price = price, .cost = cost}));
}
