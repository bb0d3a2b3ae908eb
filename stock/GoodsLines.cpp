/*
 * Keeps a bill's goods lines in one DataSet whose fields are the line table's columns, then
 * GoodsName, Unit and the owner's extras. A goods item reaches a line by typed code, barcode or
 * name, or by the picker, and each path ends in putGoods. putGoods fills the line, then runs the
 * entryQuantity and afterGoodsChosen hooks that subclasses supply. Goods reads that throw become
 * failed outcomes through goodsReadFailed. Every append is checked against the account's BillLen.
 * checkEntered posts the edited line before checking numbers and length for a save.
 */
#include "stock/GoodsLines.h"

#include "base/BillBase.h"
#include "base/BillValues.h"
#include "base/DataModules.h"
#include "base/LoginContext.h"
#include "masterdata/GoodsSearch.h"
#include "masterdata/GoodsTable.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/Round.h"
#include "stock/GoodsStockTable.h"
#include "stock/LineAmounts.h"

#include <QDebug>
#include <QSqlQuery>
#include <cstring>

namespace stock {

namespace {
// Goods, stock and line-table reads all go through the data connection; only the picker mode is
// read from the system connection.
const db::Connection& conn() {
    return DMData().Conn();
}

// The goods picker's kept search mode; its first where none can be read, as the picker does.
int pickerMode() {
    // A failed read falls back to mode 0, the picker's first mode.
    try {
        return GoodsSearch::storedMode(DMSystem().SysConn());
    } catch (const std::exception&) {
        return 0;
    }
}

// A code typed as such (letters and digits: a pinyin or short code, the start of a code) that
// the picker would list one goods item for in its mode: that item, which needs no picker; else
// empty. Other texts (a name, a sign) are left to the picker.
QString onlyCandidate(const QString& typed) {
    // Any character above ASCII or any non-alphanumeric character, such as a name in Chinese or
    // "a-1", leaves the choice to the picker.
    for (const QChar c : typed)
        if (c.unicode() > 127 || !c.isLetterOrNumber())
            return {};
    const GoodsSearch::Query q = GoodsSearch::candidates(pickerMode(), typed, {});
    QSqlQuery rows = conn().exec(q.sql, q.values);
    if (!rows.next())
        return {};
    const QString first = rows.value(QStringLiteral("Id")).toString();
    // It returns an item only when exactly one row came back: for a code matching two goods, the
    // second next() succeeds and the result is empty.
    return rows.next() ? QString() : first;
}

// The prefix is matched case-insensitively: "REAL" gives Double and "INTEGER" gives LongLong,
// while anything else, including "INT" or "varchar(20)", stays a string. Only Double fields are
// range-checked in checkNumbers.
QMetaType::Type fieldType(const QString& declared) {
    const QString t = declared.toLower();
    if (t.startsWith(u"real"))
        return QMetaType::Double;
    if (t.startsWith(u"integer"))
        return QMetaType::LongLong;
    return QMetaType::QString;
}

// The match ignores case, and a field without a caption is shown under its own name.
QString fieldCaption(const QString& field) {
    static const QList<QPair<QString, QString>> captions = {
        {QStringLiteral("Quantity"), QStringLiteral("数量")},
        {QStringLiteral("Price"), QStringLiteral("单价")},
        {QStringLiteral("Sums"), QStringLiteral("金额")},
        {QStringLiteral("Rebate"), QStringLiteral("折扣")},
        {QStringLiteral("TaxRate"), QStringLiteral("税率")},
        {QStringLiteral("TaxSums"), QStringLiteral("税额")},
        {QStringLiteral("CostPrice"), QStringLiteral("成本价")},
        {QStringLiteral("CostSum"), QStringLiteral("成本金额")},
        {QStringLiteral("Quantity1"), QStringLiteral("帐面数量")},
        {QStringLiteral("Quantity2"), QStringLiteral("实盘数量")},
    };
    for (const auto& [name, caption] : captions)
        if (name.compare(field, Qt::CaseInsensitive) == 0)
            return caption;
    return field;
}

QString billFullText(int length) {
    return QStringLiteral("单据明细最多%1行,不能再增加!").arg(length);
}
}  // namespace

GoodsLines::GoodsLines(const BillKind& kind, const QList<data::Field>& extraFields) : m_kind(kind) {
    QList<data::Field> fields;
    // The table's columns come first, in the order the connection reports them, and setFields must
    // run before open.
    for (const db::Connection::ColumnInfo& c : conn().columnInfo(m_kind.detailTable))
        fields << data::Field(c.name, {}, fieldType(c.type));
    fields << data::Field(QStringLiteral("GoodsName")) << data::Field(QStringLiteral("Unit"))
           << extraFields;
    m_lines.setFields(fields);
    m_lines.open();
}

GoodsLines::~GoodsLines() = default;

// Looked-up names are cached; the pointer test is only a fast path, and strcmp confirms the text,
// so a reused pointer with other text falls through.
int GoodsLines::lineField(const char* field) const {
    // Names come as literals: the one passed from the same place is found by where it lies, and
    // its text compared once to be sure.
    for (const NamedField& f : std::as_const(m_namedFields))
        if (f.asked == field && std::strcmp(f.name.constData(), field) == 0)
            return f.index;
    // When the same name comes from another place, the pointer is swapped for the new one so the
    // fast path hits next time.
    for (NamedField& f : m_namedFields)
        if (f.name == field) {
            f.asked = field;
            return f.index;
        }
    // Names that are not found are not cached, so they are looked up again and give -1 each time.
    const int index = m_lines.fieldIndex(QString::fromLatin1(field));
    // Fields are only ever added when the lines are set up: a field found keeps its place.
    if (index >= 0)
        m_namedFields.append({QByteArray(field), index, field});
    return index;
}

Outcome GoodsLines::checkNumbers(const QList<QPair<QString, double>>& headerNumbers) const {
    // Header numbers are checked first, in the order given, and the first refusal is returned.
    for (const auto& [caption, value] : headerNumbers)
        if (Outcome o = bill::BillBase::checkValue(value, caption); !o)
            return o;
    // Scanning goes column by column and row by row inside each, so the refusal reported is the
    // first bad value in that order.
    for (int c = 0; c < m_lines.fieldCount(); ++c) {
        if (m_lines.field(c).type != QMetaType::Double)
            continue;
        for (int r = 0; r < m_lines.recordCount(); ++r) {
            const QVariant v = m_lines.valueAt(r, c);
            // The caption is made only for a value that is refused.
            if (v.isNull() || bill::isBookValue(v.toDouble()))
                continue;
            // Rows are shown from 1: record 0 appears as "第1行", followed by its GoodsId and the
            // field's caption.
            const QString what = QStringLiteral("第%1行 %2 %3")
                                     .arg(r + 1)
                                     .arg(m_lines.valueAt(r, QStringLiteral("GoodsId")).toString(),
                                          fieldCaption(m_lines.field(c).name));
            if (Outcome o = bill::BillBase::checkValue(v.toDouble(), what); !o)
                return o;
        }
    }
    return Outcome::done();
}

int GoodsLines::billLength() {
    return Login().BillLen;
}

Outcome GoodsLines::checkEntered(const QList<QPair<QString, double>>& headerNumbers) {
    // The line being typed is posted first, so its values are among those checked and counted.
    if (m_lines.isEditing())
        m_lines.post();
    if (Outcome o = checkNumbers(headerNumbers); !o)
        return o;
    // Uses > here rather than the >= of appendLine, because this is the final count: with BillLen
    // 50, 50 lines pass and 51 are refused.
    if (billLength() > 0 && m_lines.recordCount() > billLength())
        return Outcome::refused(billFullText(billLength()));
    return Outcome::done();
}

Outcome GoodsLines::enterGoodsCode(const QString& text) {
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return Outcome::done();
    try {
        // goodsTyped throws on a failed read, which goodsReadFailed turns into the outcome.
        const QString goods = goodsTyped(typed, false);
        if (goods.isEmpty())
            return Outcome::refused(QStringLiteral("没有编码或条码为 %1 的商品!").arg(typed));
        return putGoods(goods);
    } catch (const std::exception& e) {
        return goodsReadFailed(e);
    }
}

QString GoodsLines::goodsTyped(const QString& text, bool byName) const {
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return {};
    // By name, only a single exact match counts. Otherwise an exact code or barcode comes first,
    // and onlyCandidate is the fallback.
    if (byName) {
        const QStringList goods = GoodsTable(conn()).findByName(typed);
        return goods.size() == 1 ? goods.first() : QString();
    }
    const QString goods = GoodsTable(conn()).findByCodeOrBarcode(typed);
    return goods.isEmpty() ? onlyCandidate(typed) : goods;
}

Outcome GoodsLines::enterGoodsName(const QString& text) {
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return Outcome::done();
    try {
        const QStringList goods = GoodsTable(conn()).findByName(typed);
        if (goods.isEmpty())
            return Outcome::refused(QStringLiteral("没有名称为 %1 的商品!").arg(typed));
        // Several matches are refused with their count, rather than taking the first.
        if (goods.size() > 1)
            return Outcome::refused(
                QStringLiteral("名称为 %1 的商品有%2个,请选择!").arg(typed).arg(goods.size()));
        return putGoods(goods.first());
    } catch (const std::exception& e) {
        return goodsReadFailed(e);
    }
}

Outcome GoodsLines::putPickedGoods(const QStringList& goodsIds) {
    for (const QString& goods : goodsIds) {
        // A current line that has no goods item takes the first id; a later id always finds goods
        // there and appends.
        const bool currentHasGoods =
            m_lines.currentRow() >= 0 && !lineText("GoodsId").trimmed().isEmpty();
        if (currentHasGoods) {
            // Uses >= because a line is about to be added. With BillLen 3 and two lines filled,
            // three ids give one new line, then a refusal. The lines already put stay.
            if (billLength() > 0 && m_lines.recordCount() >= billLength())
                return Outcome::refused(billFullText(billLength()));
            if (m_lines.isEditing())
                m_lines.post();
            m_lines.append();
        }
        if (Outcome o = putGoods(goods, GoodsEntry::Ticked); !o)
            return o;
        // Each line is posted before the next id, so the next length check counts it.
        m_lines.post();
    }
    return Outcome::done();
}

QString GoodsLines::stockMenuText(const QString& storageNo) const {
    // With no stock row for that goods item and storage, the text shows 0. Otherwise the quantity
    // is rounded to QuantDeci before text::shortest formats it.
    const auto row =
        GoodsStockTable(conn(), QStringLiteral("GoodsStock")).find(lineText("GoodsId"), storageNo);
    return QStringLiteral("库存数量:") +
           text::shortest(row ? R(row->quantity, Login().QuantDeci) : 0.0);
}

Outcome GoodsLines::appendLine() {
    // Appending is refused while the current line is still empty.
    if (m_lines.currentRow() >= 0 && lineText("GoodsId").trimmed().isEmpty())
        return Outcome::refused(QStringLiteral("请先输入商品!"));
    if (billLength() > 0 && m_lines.recordCount() >= billLength())
        return Outcome::refused(billFullText(billLength()));
    if (m_lines.isEditing())
        m_lines.post();
    m_lines.append();
    return Outcome::done();
}

Outcome GoodsLines::putGoods(const QString& goodsId, GoodsEntry entry) {
    // With no current row, this appends one, so a goods item always has a line to go into.
    if (m_lines.currentRow() < 0)
        m_lines.append();
    m_lines.edit();
    try {
        // If the goods item has no prices row, GoodsId is still set, and name and unit become
        // null.
        const std::optional<GoodsPrices> goods = GoodsTable(conn()).prices(goodsId);
        setLine("GoodsId", goodsId);
        setLine("GoodsName", goods ? QVariant(goods->name) : QVariant());
        setLine("Unit", goods ? QVariant(goods->unit) : QVariant());
        // When the hook returns no quantity, the line keeps the quantity it had.
        if (const std::optional<double> quantity = entryQuantity(entry))
            setLine("Quantity", *quantity);
        setLine("ReMarks", QVariant());
        // The hook runs last, so it sees the goods id, name, unit and quantity already set.
        afterGoodsChosen();
    } catch (const std::exception& e) {
        // The line stays as it was.
        m_lines.cancel();
        // cancel() drops the edit begun above, before the failure becomes the outcome.
        return goodsReadFailed(e);
    }
    return Outcome::done();
}

Outcome GoodsLines::goodsReadFailed(const std::exception& e) const {
    // A read that fails (the file held by another PC past the wait, a damaged file) is the
    // entry's failure, shown by the window, never an exception past it.
    const QString text = QString::fromStdString(e.what());
    // The whole message is logged under the module code, while the outcome carries only its first
    // line.
    qWarning().noquote() << m_kind.moduleCode << text;
    return Outcome::failed(QStringLiteral("读取商品资料失败!"), text.section(u'\n', 0, 0));
}

double GoodsLines::quantityTotal() const {
    double total = 0;
    const int c = m_lines.fieldIndex(QStringLiteral("Quantity"));
    for (int r = 0; r < m_lines.recordCount(); ++r)
        total += m_lines.valueAt(r, c).toDouble();
    return total;
}

double GoodsLines::amountTotal() const {
    double total = 0;
    const int c = m_lines.fieldIndex(QStringLiteral("Sums"));
    for (int r = 0; r < m_lines.recordCount(); ++r)
        total += m_lines.valueAt(r, c).toDouble();
    return total;
}

void GoodsLines::computePlainLine(bool emptyPriceIsZero) {
    // Without a current line there is nothing to compute.
    if (m_lines.currentRow() < 0)
        return;
    m_lines.edit();
    if (m_lines.value(QStringLiteral("Quantity")).isNull())
        setLine("Quantity", 0.0);
    if (emptyPriceIsZero && m_lines.value(QStringLiteral("Price")).isNull())
        setLine("Price", 0.0);
    // With an empty price that is not turned into 0, Sums is left untouched. Quantity 3 at Price
    // 2.5 with SumDeci 2 gives 7.5.
    if (!m_lines.value(QStringLiteral("Price")).isNull())
        setLine("Sums", R(lineNumber("Quantity") * lineNumber("Price"), Login().SumDeci));
}

void GoodsLines::recomputeLine() {
    computeLine(m_lines);
}

void GoodsLines::lineFieldLeft(const QString& field) {
    // The quantity typed, and the counted quantity of a stock-take.
    const bool quantity = field.compare(u"Quantity", Qt::CaseInsensitive) == 0 ||
                          field.compare(u"Quantity2", Qt::CaseInsensitive) == 0;
    // Any other field, no current line, or a field the lines lack all leave the line alone.
    if (!quantity || m_lines.currentRow() < 0 || m_lines.fieldIndex(field) < 0)
        return;
    const QVariant typed = m_lines.value(field);
    if (typed.isNull() || typed.toString().trimmed().isEmpty())
        return;
    // With QuantDeci 2, a typed 1.236 becomes 1.24 and the line is recomputed. When the value is
    // already 1.24, the function returns before edit().
    const double rounded = R(typed.toDouble(), Login().QuantDeci);
    if (rounded == typed.toDouble())
        return;
    m_lines.edit();
    m_lines.setValue(field, rounded);
    // This is virtual, so a subclass's rebate or tax rules apply to the rounded quantity.
    recomputeLine();
}

}  // namespace stock
