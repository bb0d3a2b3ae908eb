#pragma once

#include "base/ReportPrint.h"
#include "forms/MDIBase.h"

#include <functional>
#include <memory>

class QAction;
class QDateEdit;
class QGridLayout;
class QLineEdit;
class QMenu;
class TFrmFindCode;
class TKZColumn;
class TMyEdit;
namespace money {
class MoneyBill;
}

// What every money-bill window adds to the bill-window base: the lines grid built from the
// window's column layout, the money-bill finder, printing through the bill's templates
// and the layout dialog. The bill logic does the rest; a window binds its header fields to the
// logic's header.
class TMDIBaseMoney : public TMDIBase {
    Q_OBJECT
public:
    // The window owns the bill it shows.
    TMDIBaseMoney(std::unique_ptr<money::MoneyBill> bill, const QString& caption,
                  QWidget* parent = nullptr);
    ~TMDIBaseMoney() override;

protected:
    void InitForm() override;
    bool SaveBill() override;
    QString FindBillNo() override;
    void BtInterfaceClick() override;
    bool eventFilter(QObject* o, QEvent* e) override;

    // The print queries of the saved bill on screen.
    void BuildPrintSql() override = 0;
    // A grid column was made from the layout: the window decides what may be edited.
    virtual void ColumnMade(TKZColumn* column) { Q_UNUSED(column); }
    void BuildColumns();

private:
    std::unique_ptr<money::MoneyBill> m_owned;
    money::MoneyBill& m_bill;
};
