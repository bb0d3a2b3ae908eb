#pragma once

#include <functional>

#include "base/ColumnLayout.h"
#include "base/ReportPrint.h"
#include "forms/MDIBase.h"
#include "stock/BillKinds.h"
#include "stock/GoodsLines.h"

#include <QStringList>
#include <memory>

class QAction;
class QGridLayout;
class QLineEdit;
class QMenu;

// Rebates and tax rates (fractions kept to four decimals) shown at the decimals given, the
// account's price decimals (they scale a price), with more only where the value holds them:
// 1 shows as "1.00", 0.875 as "0.875".
void SetRateFields(data::DataSet& rows, const QStringList& columns, int decimals);

// The logic a stock window owns and drives, with the goods lines its grid shows: a stock bill, or
// any other bill::BillLogic that is also GoodsLines (the opening-stock batch).
struct TLinesLogic {
    template <class Logic>
    TLinesLogic(std::unique_ptr<Logic> owned) : lines(*owned), logic(std::move(owned)) {}
    stock::GoodsLines& lines;
    std::unique_ptr<bill::BillLogic> logic;
};

// Base of every stock-bill window: the bill number, the lines grid over the logic's goods lines
// with goods entry by code, barcode, name or the goods picker, the line keys within the bill
// length, the footer totals, the bill finder and printing. The bill logic does the rest; the kind
// adds its header fields and writes them into the bill before every command that needs them.
class TMDIBaseBill : public TMDIBase {
    Q_OBJECT
public:
    // The window owns the logic it drives.
    explicit TMDIBaseBill(TLinesLogic logic, QWidget* parent = nullptr);
    ~TMDIBaseBill() override;

    const stock::BillKind& Kind() const { return m_kind; }
    // The goods lines the grid shows.
    stock::GoodsLines& Lines() { return m_lines; }

    QString ReportFile;
    // The line's figures Enter goes through after the goods, in this order, passing over those
    // not shown or computed. Enter in the last of them, or in a column not among them (折扣,
    // 税率, 备注: reached by Tab or a click), goes on to the next line's goods.
    QStringList EnterColumns = {QStringLiteral("Quantity"), QStringLiteral("Price")};
    QStringList ReadOnlyColumns;  // line fields the kind computes, besides Unit and the amounts
    // The lines' columns of a window that keeps no layout of its own (the layout's otherwise).
    QList<LayoutColumn> FixedColumns;
    QString PrintView;

    QLineEdit* EditQuantity;  // 数量合计
    QLineEdit* EditSums;      // 金额合计
    QAction* NAddLine;        // 新增明细(F4)
    QMenu* StockMenu;         // the Quantity column's menu: 库存数量
    QAction* NStock;

    // The storage whose stock the goods picker and the quantity's menu show: the bill's own,
    // written from its header field whenever that field is left or picked; empty when none.
    QString Warehouse() const { return m_stockStorage ? *m_stockStorage : QString(); }

    // Line entry; each returns false when it changed nothing.
    // The goods picker from the current line: one item, or every ticked one (加入单据). One
    // item chosen comes in as a pick, or as typed when the picker stood for typed text.
    // With `replaces`, the one item chosen goes in only when it says yes.
    bool PickGoods(const QString& preset,
                   stock::GoodsLines::GoodsEntry chosen = stock::GoodsLines::GoodsEntry::Picked,
                   const std::function<bool(const QString&)>& replaces = {});
    // A typed code or barcode; nothing found opens the picker with the text.
    bool EnterGoodsCode(const QString& text);
    // A typed name: exactly one item, else the picker.
    bool EnterGoodsName(const QString& text);
    // A new empty line after the last (F4): the current line must hold goods and the bill be
    // shorter than its length.
    bool AppendLine();
    // The footer totals from the lines.
    void RefreshTotals() override;
    void BuildPrintSql() override;

protected:
    void InitForm() override;
    bool SaveBill() override;
    QString FindBillNo() override;
    // Lines with goods; an empty line is no entry.
    bool HasLines() const override;
    void BtInterfaceClick() override;
    bool eventFilter(QObject* o, QEvent* e) override;

    // The header storage whose stock the goods picker shows (Warehouse): its field and the
    // bill's code it is bound to.
    void SetStockStorage(TMyEdit* field, const QString& code);
    // The stock storage's field goes into the bill as soon as it is left.
    void HeaderFieldLeft(QWidget* field) override;
    // The kind's checks after a typed value of a line field left its cell (warnings only).
    virtual void LineFieldLeft(const QString& field) { Q_UNUSED(field); }
    // False (having said why) when goods may not be put into a line yet. The header on screen
    // goes into the bill first: a new line's defaults (the partner's last price, the storage's
    // stock) come from it.
    virtual bool GoodsEntryAllowed();
    // After a typed quantity: warns (never blocks) when the current line would take more than
    // the storage holds, as the save's stock check would refuse or allow it.
    void WarnOfStock(const QString& storageNo);
    // The field F8 in the lines moves to (the money paid at once); none by default.
    virtual QWidget* PaymentField() const { return nullptr; }
    // Moves the focus to the goods cell of the current line.
    void FocusGoodsCell();
    // The lines grid column of a field; -1 when not shown.
    int ColumnOf(const QString& field) const;

private:
    void buildColumns();
    void gridKey(int& key, Qt::KeyboardModifiers mods);
    void colExit(bool& canExit, QString& error);
    void enterKey();
    // A new line at the end, its goods cell current.
    void startLine();
    // A click below the last line: the empty last line, or a new one, takes the code typed next.
    void startLineBelow();
    // The grid column of the first entry figure after field (the first of all when empty) that
    // takes typing; -1 when none.
    int nextEnterColumn(const QString& field) const;
    // From the lines on to the footer's payment field, or 保存; an empty line being entered goes.
    void leaveLines();
    bool lineHasGoods() const;
    bool goodsColumnCurrent() const;  // GoodsId or GoodsName
    bool pickedGoods(const QString& goodsId, stock::GoodsLines::GoodsEntry entry);
    bool takeTypedGoods();
    bool enterGoods(const QString& text, bool byName);

    std::unique_ptr<bill::BillLogic> m_owned;
    stock::GoodsLines& m_lines;
    const stock::BillKind& m_kind;
    bool m_computing = false;
    TMyEdit* m_stockField = nullptr;
    const QString* m_stockStorage = nullptr;
};
