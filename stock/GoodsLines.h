#pragma once

#include "base/BillContract.h"
#include "platform/data/DataSet.h"
#include "stock/BillKinds.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <exception>
#include <optional>

namespace stock {

using bill::Outcome;

// Goods lines as a stock-bill window enters them: every column of the kind's line table plus
// GoodsName and Unit, goods put in by code, barcode, name or the picker within the bill length,
// each line's amount computed, and the checks of the numbers entered. The stock bills are goods
// lines with a bill around them; the opening-stock batch is goods lines saved as opening figures.
class GoodsLines {
public:
    // extraFields: fields the owner keeps beside the table's columns, GoodsName and Unit.
    explicit GoodsLines(const BillKind& kind, const QList<data::Field>& extraFields = {});
    virtual ~GoodsLines();
    GoodsLines(const GoodsLines&) = delete;
    GoodsLines& operator=(const GoodsLines&) = delete;

    const BillKind& kind() const { return m_kind; }
    data::DataSet& lines() { return m_lines; }
    const data::DataSet& lines() const { return m_lines; }

    // How a goods item came into a line: typed (code, barcode or name), chosen alone in the
    // picker, or one of the goods ticked there (加入单据).
    enum class GoodsEntry { Typed, Picked, Ticked };
    // Puts a goods item into the current line (appending one when there is none): the quantity
    // of the kind's entryQuantity, empty remark, name and unit from Goods; then the kind's
    // defaults. A failed read leaves the line as it was and is the outcome.
    Outcome putGoods(const QString& goodsId, GoodsEntry entry = GoodsEntry::Typed);
    // A goods code or barcode typed into the line: the goods item it names goes into the line;
    // refused (the line unchanged) when it names none. An empty text changes nothing.
    Outcome enterGoodsCode(const QString& text);
    // The one goods item a text typed into a line names, as enterGoodsCode (byName:
    // enterGoodsName) would take it, without putting it; empty when it names none or several
    // (the picker's). A failed read throws.
    QString goodsTyped(const QString& text, bool byName) const;
    // A goods name typed into the line: the one goods item of that exact name goes into the line;
    // refused when there is none or several (the window then offers the picker).
    Outcome enterGoodsName(const QString& text);
    // The goods ticked in the picker ("加入单据"): the first into the current line when it has
    // no goods item, every other into a new line, as long as the bill length allows.
    Outcome putPickedGoods(const QStringList& goodsIds);
    // A new empty line after the last; refused while the current line has no goods item or
    // the lines are at their most (BillLen).
    Outcome appendLine();
    // The stock pop-up of the Quantity column: "库存数量:" and the stock of the current line's
    // goods item in the storage at the quantity decimals (0 without a stock row).
    QString stockMenuText(const QString& storageNo) const;
    // The most lines a bill may have (the account's BillLen; 0: no limit).
    static int billLength();

    // Recomputes the current line's amount after its quantity or price changed (the trade bills'
    // rebate and tax rules; kinds without them override it).
    virtual void recomputeLine();
    // A field of the current line was left: a quantity typed with more decimals than the
    // account's quantity decimals is rounded to them, and the line recomputed.
    void lineFieldLeft(const QString& field);

    // Totals of the lines.
    double quantityTotal() const;
    double amountTotal() const;

protected:
    // Line-entry hooks; the stock family's hooks in the order they run: docs/architecture.md,
    // "The bill contract".
    // The quantity a line gets with its goods item; none keeps the line's.
    virtual std::optional<double> entryQuantity(GoodsEntry) const { return 1.0; }
    // After the goods item was put in: the current line's default price, rebate, tax rate.
    virtual void afterGoodsChosen() {}

    // What was entered, before a save: the line being edited posted; every number (the given
    // header numbers with their captions, then every line's) finite and within range; no more
    // lines than the bill length.
    Outcome checkEntered(const QList<QPair<QString, double>>& headerNumbers);
    // The amount of a line without rebate or tax: Sums := R(Quantity × Price, SumDeci), an empty
    // quantity (and, when asked, an empty price) first becoming 0.
    void computePlainLine(bool emptyPriceIsZero);

    QString lineText(const char* field) const { return m_lines.value(lineField(field)).toString(); }
    double lineNumber(const char* field) const {
        return m_lines.value(lineField(field)).toDouble();
    }
    void setLine(const char* field, const QVariant& v) { m_lines.setValue(lineField(field), v); }
    // The lines' field of a name (fieldIndex), remembered per name: the postings ask the same
    // few names for every line.
    int lineField(const char* field) const;

private:
    Outcome goodsReadFailed(const std::exception& e) const;
    Outcome checkNumbers(const QList<QPair<QString, double>>& headerNumbers) const;

    struct NamedField {
        QByteArray name;
        int index;
        const char* asked;  // where the name was last passed from; never read through
    };
    mutable QList<NamedField> m_namedFields;
    const BillKind& m_kind;
    data::DataSet m_lines;
};

}  // namespace stock
