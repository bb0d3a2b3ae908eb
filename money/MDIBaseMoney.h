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

    // The number a number field holds: false with a message when it holds no valid number
    // (an empty field is 0).
    bool NumberOf(QLineEdit* field, double* value);

protected:
    void InitForm() override;
    bool SaveBill() override;
    QString FindBillNo() override;
    void BtInterfaceClick() override;
    void BtSaveClick() override;
    bool eventFilter(QObject* o, QEvent* e) override;

    // An amount of the header: refused, with a message, when it holds no valid number.
    void BindAmount(QLineEdit* field, double& value);
    // The print queries of the saved bill on screen.
    void BuildPrintSql() override = 0;
    // A grid column was made from the layout: the window decides what may be edited.
    virtual void ColumnMade(TKZColumn* column) { Q_UNUSED(column); }
    void BuildColumns();

private:
    std::unique_ptr<money::MoneyBill> m_owned;
    money::MoneyBill& m_bill;
};

// The number of a field as the money windows show it: empty for 0.
QString MoneyText(double value);
