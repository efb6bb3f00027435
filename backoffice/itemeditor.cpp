/*
 * Edits one base_table row and writes it with explicit SQL. enterBarcode checks a typed barcode
 * and, in same-barcode mode, puts the next free variant code in its place. check validates the
 * record's texts and numbers, and for New outside that mode also checks that the barcode is
 * unused. store runs storeOnce, which takes the catalogue lock inside a transaction, checks again,
 * then inserts or updates by id and marks the main item. m_variantOf links enterBarcode to
 * storeOnce: it is set only when a variant is proposed and cleared when the mode goes off. Number
 * fields stay text in the record and become doubles or NULL only when bound.
 */
#include "backoffice/itemeditor.h"

#include "backoffice/digits.h"
#include "core/db/schema.h"
#include "core/db/sql.h"
#include "core/db/transaction.h"
#include "core/goods/cataloguelock.h"
#include "core/money.h"

namespace {

// Leaves out the row with :id, so keeping an item's current barcode in Modify does not count as a
// clash with itself.
constexpr SqlStatement kInUse{
    "item_barcode_in_use",
    "SELECT count(*) FROM base_table WHERE barcode = :barcode AND id <> :id"};
// nextVariant fills :after with Sql::prefixSuccessor of the prefix and then filters the rows
// itself down to prefix plus digits.
constexpr SqlStatement kVariants{
    "item_variants",
    "SELECT barcode FROM base_table WHERE barcode >= :prefix AND barcode < :after"};
// Bound with 1 by storeOnce when a variant is stored and with 0 by resetSameBarcode; it touches
// every row with the barcode.
constexpr SqlStatement kMarkSeveral{"item_mark_several",
                                    "UPDATE base_table SET Ypdm = :ypdm WHERE barcode = :barcode"};
constexpr SqlStatement kUnitName{"unit_name_of_number",
                                 "SELECT UnitName FROM UnitInfo WHERE UnitNO = :no"};
// Tprice, Cprice, Mprice and Ypdm start at 0 here and are absent from kUpdate, so later edits
// never change them.
constexpr SqlStatement kInsert{
    "item_insert",
    "INSERT INTO base_table (barcode, goodsname, guige, unit, INprice, price, pifajia, shangxian, "
    "xiaxian, number, ProKindId, Tax1, Tax2, Tprice, Cprice, Mprice, Ypdm) VALUES (:barcode, "
    ":goodsname, :guige, :unit, :inprice, :price, :pifajia, :shangxian, :xiaxian, :number, :kind, "
    ":tax1, :tax2, 0, 0, 0, 0)"};
constexpr SqlStatement kUpdate{
    "item_update",
    "UPDATE base_table SET barcode = :barcode, goodsname = :goodsname, guige = :guige, unit = "
    ":unit, INprice = :inprice, price = :price, pifajia = :pifajia, shangxian = :shangxian, "
    "xiaxian = :xiaxian, number = :number, ProKindId = :kind, Tax1 = :tax1, Tax2 = :tax2 WHERE id "
    "= :id"};

// check() tests the number fields in this order and stops at the first refusal, so the message
// names the earliest bad field in this list.
constexpr ItemNumberField kNumberFields[] = {
    {"Cost Price", &ItemRecord::INprice},    {"Selling Price", &ItemRecord::price},
    {"Wholesale", &ItemRecord::pifajia},     {"Max Stock Qty", &ItemRecord::shangxian},
    {"Min Stock Qty", &ItemRecord::xiaxian}, {"Init Stock", &ItemRecord::number},
};

struct ItemTextField
{
    const char *caption;
    const char *column;
    QString ItemRecord::*text;
};
// textRefusal walks these in order and returns only the first text too long for its column.
constexpr ItemTextField kTextFields[] = {
    {"Barcode", "barcode", &ItemRecord::barcode},
    {"Description", "goodsname", &ItemRecord::goodsname},
    {"Spec", "guige", &ItemRecord::guige},
    {"Size", "unit", &ItemRecord::unit},
};

// A Money that parses but is not valid counts the same as no parse, so callers only ever get
// usable amounts.
std::optional<Money> parsed(const QString &text)
{
    const std::optional<Money> money = Money::parse(text.trimmed());
    if (!money || !money->isValid())
        return std::nullopt;
    return money;
}

// Only texts that passed check() reach here: empty is NULL, anything else a number.
QVariant numberOf(const QString &text)
{
    // A QVariant carrying the Double type but no value binds as a typed NULL, and whitespace-only
    // text counts as empty too.
    if (text.trimmed().isEmpty())
        return QVariant(QMetaType(QMetaType::Double));
    const std::optional<Money> money = parsed(text);
    return money ? QVariant(money->toDouble()) : QVariant(QMetaType(QMetaType::Double));
}

} // namespace

std::span<const ItemNumberField> ItemEditor::numberFields()
{
    return kNumberFields;
}

// Three outcomes: empty text or a valid parse gives no refusal; text that Money::outOfRange
// recognises gets its range message; anything else gets the generic not-a-number message.
QString ItemEditor::numberRefusal(const QString &caption, const QString &text)
{
    if (text.trimmed().isEmpty() || parsed(text))
        return {};
    if (Money::outOfRange(text.trimmed()))
        return Money::outOfRangeText(text.trimmed(), caption);
    return ItemTexts::notANumber(caption, text);
}

int ItemEditor::textSize(const char *column)
{
    // The column name must be the database column, not the caption shown to the user.
    return Schema::columnSize(QStringLiteral("base_table"), QString::fromLatin1(column));
}

QString ItemEditor::textRefusal(const ItemRecord &record)
{
    for (const ItemTextField &field : kTextFields) {
        if (QString refusal = Schema::lengthRefusal(
                QStringLiteral("base_table"), QString::fromLatin1(field.column), record.*field.text,
                QString::fromLatin1(field.caption));
            !refusal.isEmpty())
            return refusal;
    }
    return {};
}

QString ItemEditor::unitRefusal(const QString &name)
{
    // The other texts stay empty and fit their columns, so only the unit can produce a refusal.
    ItemRecord record;
    record.unit = name;
    return textRefusal(record);
}

ItemRecord ItemEditor::newRecord(const QString &kind)
{
    ItemRecord record;
    record.ProKindId = kind;
    // price is left empty, so check() refuses a new record until a selling price is typed;
    // shangxian and xiaxian stay empty and are stored as NULL.
    record.INprice = record.pifajia = record.number = QStringLiteral("0");
    return record;
}

ItemEditor::ItemEditor(const QSqlDatabase &db, Mode mode, ItemRecord record)
    : m_db(db), m_mode(mode), m_record(std::move(record))
{}

void ItemEditor::setSameBarcodeMode(bool on)
{
    m_sameBarcode = on;
    // Turning the mode off forgets the proposed main barcode, so a later store will not mark it.
    if (!on)
        m_variantOf.clear();
}

Result<ItemEditor::BarcodeAnswer> ItemEditor::enterBarcode(const QString &text)
{
    const QString barcode = text.trimmed();
    // The trimmed text is kept even when it is refused, so the record holds what was checked.
    m_record.barcode = barcode;
    if (barcode.isEmpty())
        return fail(ItemTexts::barcodeEmpty());
    // Passing the record's own id keeps re-entering an item's current barcode from being refused.
    auto used = barcodeInUse(m_db, barcode, m_record.id);
    if (!used.ok())
        return fail(used);
    if (!used.value())
        return BarcodeAnswer{};
    // Outside same-barcode mode a used barcode is refused; inside it, the stored item becomes the
    // main item and a variant is proposed instead.
    if (!m_sameBarcode)
        return fail(ItemTexts::barcodeUsed());
    auto variant = nextVariant(m_db, barcode);
    if (!variant.ok())
        return fail(variant);
    // Example: entering "123" while "123_1" and "123_7" are stored puts the result of nextVariant
    // into the record and remembers "123" to be marked on store.
    m_record.barcode = variant.value();
    m_variantOf = barcode;
    return BarcodeAnswer{true};
}

// Stops at the first failure, so only one message shows: barcode, description, price, text
// lengths, number fields, and last the database lookup, the only step that queries.
Status ItemEditor::check() const
{
    if (m_record.barcode.trimmed().isEmpty())
        return Status::failure(ItemTexts::barcodeEmpty());
    if (m_record.goodsname.isEmpty())
        return Status::failure(ItemTexts::descriptionEmpty());
    if (m_record.price.trimmed().isEmpty())
        return Status::failure(ItemTexts::priceEmpty());
    if (const QString refusal = textRefusal(m_record); !refusal.isEmpty())
        return Status::failure(refusal);
    for (const ItemNumberField &field : numberFields()) {
        const QString refusal =
            numberRefusal(QString::fromLatin1(field.caption), m_record.*field.text);
        if (!refusal.isEmpty())
            return Status::failure(refusal);
    }
    // The lookup is skipped in same-barcode mode, where the barcode is a generated variant, and in
    // Modify, where enterBarcode and the retry check in store catch a clash.
    if (m_mode == Mode::New && !m_sameBarcode) {
        auto used = barcodeInUse(m_db, m_record.barcode.trimmed(), m_record.id);
        if (!used.ok())
            return fail(used);
        if (used.value())
            return Status::failure(ItemTexts::barcodeUsed());
    }
    return {};
}

Status ItemEditor::store()
{
    Status stored = storeOnce();
    // Only a call made outside any enclosing transaction goes on to reread the barcode; inside
    // one, the failure is passed on as it is.
    if (stored.ok() || Transaction::depth(m_db) > 0)
        return stored;
    // Another writer stored the barcode between the check and the write, and the barcode's
    // unique index refused this one: the check, asked again, says so in its own words.
    auto used = barcodeInUse(m_db, m_record.barcode.trimmed(), m_record.id);
    // A failed lookup or a free barcode returns the original storage error rather than hiding it.
    if (used.ok() && used.value())
        return Status::failure(ItemTexts::barcodeUsed());
    return stored;
}

Status ItemEditor::storeOnce()
{
    // Trimmed before binding so the stored barcode is the same text that check() and barcodeInUse
    // compared.
    m_record.barcode = m_record.barcode.trimmed();
    Transaction transaction(m_db);
    if (!transaction.begun())
        return transaction.begun();
    // The check and the write are one step for every writer of new items.
    if (Status locked = LockCatalogue(m_db); !locked)
        return locked;
    // check() runs again even if the caller already ran it, because other writers may have changed
    // the rows before the lock was taken.
    if (Status checked = check(); !checked)
        return checked;
    // Texts bind as typed; number fields go through numberOf, so empty ones become NULL; the tax
    // flags bind as 1 or 0.
    SqlValues values{{QStringLiteral(":barcode"), m_record.barcode},
                     {QStringLiteral(":goodsname"), m_record.goodsname},
                     {QStringLiteral(":guige"), m_record.guige},
                     {QStringLiteral(":unit"), m_record.unit},
                     {QStringLiteral(":inprice"), numberOf(m_record.INprice)},
                     {QStringLiteral(":price"), numberOf(m_record.price)},
                     {QStringLiteral(":pifajia"), numberOf(m_record.pifajia)},
                     {QStringLiteral(":shangxian"), numberOf(m_record.shangxian)},
                     {QStringLiteral(":xiaxian"), numberOf(m_record.xiaxian)},
                     {QStringLiteral(":number"), numberOf(m_record.number)},
                     {QStringLiteral(":kind"), m_record.ProKindId},
                     {QStringLiteral(":tax1"), m_record.Tax1 ? 1 : 0},
                     {QStringLiteral(":tax2"), m_record.Tax2 ? 1 : 0}};
    qlonglong id = m_record.id;
    // id 0 means not yet stored: insert and take the new id from the "id" column; any other id
    // updates that row, which lets the barcode change too.
    if (id == 0) {
        auto inserted = Sql::insert(m_db, kInsert, QStringLiteral("id"), values);
        if (!inserted.ok())
            return fail(inserted);
        id = inserted.value();
    } else {
        values.append({QStringLiteral(":id"), id});
        if (auto updated = Sql::run(m_db, kUpdate, values); !updated.ok())
            return fail(updated);
    }
    // The main item is marked only once its variant is stored, so a proposal abandoned unsaved
    // leaves the catalogue as it was.
    if (m_sameBarcode && !m_variantOf.isEmpty()) {
        auto marked =
            Sql::run(m_db, kMarkSeveral,
                     {{QStringLiteral(":ypdm"), 1}, {QStringLiteral(":barcode"), m_variantOf}});
        if (!marked.ok())
            return fail(marked);
    }
    if (Status committed = transaction.commit(); !committed)
        return committed;
    // The id is set only after the commit succeeds, so after a failed commit the record still
    // looks unstored and the next save inserts again.
    m_record.id = id;
    return {};
}

Status ItemEditor::save()
{
    if (Status stored = store(); !stored)
        return stored;
    // In New mode the record is replaced by a fresh one of the same ProKindId; in Modify it keeps
    // the stored values and id.
    if (m_mode == Mode::New)
        m_record = newRecord(m_record.ProKindId);
    // Same-barcode mode ends after every successful save, which also clears m_variantOf.
    setSameBarcodeMode(false);
    return {};
}

Status ItemEditor::resetSameBarcode(const QString &barcode)
{
    // Clears Ypdm on every row with the trimmed barcode, without a transaction or the catalogue
    // lock.
    auto reset =
        Sql::run(m_db, kMarkSeveral,
                 {{QStringLiteral(":ypdm"), 0}, {QStringLiteral(":barcode"), barcode.trimmed()}});
    return Status::from(reset);
}

Result<QString> ItemEditor::nextVariant(const QSqlDatabase &db, const QString &code)
{
    // Example: code "ABC" gives prefix "ABC_"; when no stored barcode is "ABC_" followed by
    // digits, the answer is "ABC_1".
    const QString prefix = code + u'_';
    auto stored = Sql::rows(db, kVariants,
                            {{QStringLiteral(":prefix"), prefix},
                             {QStringLiteral(":after"), Sql::prefixSuccessor(prefix)}});
    if (!stored.ok())
        return fail(stored);
    QString largest;
    for (const QVariantList &row : stored.value()) {
        // mid removes the prefix; the range can also return suffixes such as "1_2" or "X", which
        // isDigits rejects.
        const QString number = row.value(0).toString().mid(prefix.size());
        if (isDigits(number) && (largest.isEmpty() || compareDigits(number, largest) > 0))
            largest = number;
    }
    if (largest.isEmpty())
        return prefix + u'1';
    QString next = incrementDigits(largest);
    // Leading zeros are stripped but at least one digit is kept, so the variant number has no
    // leading zeros even if a stored one did.
    while (next.size() > 1 && next.front() == u'0')
        next.remove(0, 1);
    return prefix + next;
}

Result<bool> ItemEditor::barcodeInUse(const QSqlDatabase &db, const QString &barcode,
                                      qlonglong exceptId)
{
    auto found = Sql::scalar(
        db, kInUse, {{QStringLiteral(":barcode"), barcode}, {QStringLiteral(":id"), exceptId}});
    if (!found.ok())
        return fail(found);
    // Any count above 0 means the barcode is in use.
    return found.value().toInt() > 0;
}

QString ItemEditor::unitNameOf(const QSqlDatabase &db, const QString &text)
{
    // A unit number is short; anything longer or not made of digits is a name as typed.
    if (!isDigits(text) || text.size() > 9)
        return text;
    // Nine digits at most keeps toInt within int range; a NULL result or a failed query falls back
    // to the typed text.
    auto name = Sql::scalar(db, kUnitName, {{QStringLiteral(":no"), text.toInt()}});
    if (!name.ok() || name.value().isNull())
        return text;
    return name.value().toString();
}
