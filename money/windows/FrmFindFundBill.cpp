/*
 * A search dialog for the bills of one money-bill table. The constructor sets the result columns,
 * using the table's partner caption. LoadBills gathers the date range, the number and the
 * partner's text and code into a FundSearch, and loads the rows from the query fundFinderQuery
 * builds. PartnerPicker chooses the partner picker from the table's object column.
 */
#include "money/windows/FrmFindFundBill.h"

#include "base/DataModules.h"
#include "components/data/KZDBGrid.h"
#include "masterdata/windows/FrmFindPartner.h"
#include "masterdata/windows/FrmOperationerData.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>

TFrmFindFundBill::TFrmFindFundBill(const QString& masterTable, QWidget* parent)
    : TFrmFindBillBase(QStringLiteral("FundBillNo"), parent),
      m_table(masterTable),
      m_kind(money::fundFinderTable(masterTable)) {
    setObjectName(QStringLiteral("FrmFindFundBill"));
    resize(640, 420);
    LbBillNo->setText(QStringLiteral("单据编号:"));
    LbDate2->setText(QStringLiteral("结束日期:"));
    // The first list gives the result fields, with Sums typed as a double; the second gives the
    // grid columns and their widths.
    SetList({{QStringLiteral("FundBillNo"), QStringLiteral("单号")},
             {QStringLiteral("Dates"), QStringLiteral("日期")},
             {QStringLiteral("Name"), m_kind.caption},
             {QStringLiteral("Sums"), QStringLiteral("金额"), QMetaType::Double},
             {QStringLiteral("Remarks"), QStringLiteral("备注")}},
            {{u"FundBillNo", u"单号", 110},
             {u"Dates", u"日期", 90},
             {u"Name", u"", 150},
             {u"Sums", u"金额", 80},
             {u"Remarks", u"备注", 160}},
            m_kind.caption);
}

void TFrmFindFundBill::InitForm() {
    TFrmFindBillBase::InitForm();
    // The focus starts on the result grid rather than on the search fields.
    DBGrid1->setFocus();
}

void TFrmFindFundBill::LoadBills() {
    money::FundSearch search;
    search.start = Date1->date();
    search.end = Date2->date();
    search.billNo = EditBillNo->text();
    search.objectText = EditPartner->text();
    search.objectCode = PartnerCode();
    // The table name and the search values go to fundFinderQuery, which returns the SQL and its
    // bound values.
    const money::FundFinderQuery q = money::fundFinderQuery(DMData().Conn(), m_table, search);
    Bills.load(DMData().Conn(), q.sql, q.values);
}

// A Supplier column gets the supplier picker, a Client column the client picker, and any other
// column the employee picker.
std::unique_ptr<TFrmFindCode> TFrmFindFundBill::PartnerPicker() {
    if (m_kind.objectColumn == u"Supplier")
        return std::make_unique<TFrmFindSupplier>(this);
    if (m_kind.objectColumn == u"Client")
        return std::make_unique<TFrmFindClient>(this);
    return std::make_unique<TFrmFindOperationer>(this);
}
