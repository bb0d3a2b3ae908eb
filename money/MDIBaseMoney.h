#pragma once

#include "base/ReportPrint.h"
#include "forms/MDIBase.h"

#include <QMap>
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

// What every money-bill window adds to the bill-window base: the number, header fields with
// Enter/Up/Down moving through them and F5 or "+" opening their pickers, the lines grid built
// from the window's column layout, the money-bill finder, printing through the bill's templates
// and the layout dialog. The bill logic does the rest; a window writes its header into the
// logic before a command and shows the logic's bill after it.
class TMDIBaseMoney : public TMDIBase {
    Q_OBJECT
public:
    // The window owns the bill it shows.
    TMDIBaseMoney(std::unique_ptr<money::MoneyBill> bill, const QString& caption,
                  QWidget* parent = nullptr);
    ~TMDIBaseMoney() override;

    QString ReportClass;
    PrintQuery MasterPrint;
    PrintQuery DetailPrint;

    // Opens the picker of a header field; true when a row was chosen.
    bool PickHeader(QLineEdit* field);
    // The number a number field holds: false with a message when it holds no valid number
    // (an empty field is 0).
    bool NumberOf(QLineEdit* field, double* value);

protected:
    void InitForm() override;
    void SaveBill() override;
    void ShowLogicBill() override;
    QString FindBillNo() override;
    bool BtPrintClick() override;
    void BtInterfaceClick() override;
    void BtSaveClick() override;
    bool BtAddClick() override;
    bool eventFilter(QObject* o, QEvent* e) override;

    // The window writes its header into the logic (false: a field holds no valid number) and
    // shows the logic's header and totals.
    virtual bool WriteHeader() = 0;
    virtual void ShowHeader() = 0;
    virtual void RefreshTotals() {}
    // The print queries of the saved bill on screen.
    virtual void BuildPrintSql() = 0;
    // A grid column was made from the layout: the window decides what may be edited.
    virtual void ColumnMade(TKZColumn* column) { Q_UNUSED(column); }
    // The first header field, focused on new and edit.
    virtual QWidget* FirstHeaderField() const { return nullptr; }
    // Enter past the last header field.
    virtual void LeaveHeader() {}
    // A header field was left while a bill is entered.
    virtual void HeaderFieldLeft(QWidget* field) { Q_UNUSED(field); }

    // Header building.
    TMyEdit* LookupEdit(const char* name, const QString& table);
    QLineEdit* PlainEdit(const char* name, int maxLength = 0);
    QDateEdit* DateEdit(const char* name);
    void AddField(int row, int col, const QString& caption, QWidget* field);
    // The picker a header field opens; its choice's code goes into the field.
    void SetPicker(QLineEdit* field, std::function<std::unique_ptr<TFrmFindCode>()> make);
    // The header fields in the order Enter moves through them.
    void SetFieldOrder(const QList<QWidget*>& order);
    void BuildColumns();

private:
    std::unique_ptr<money::MoneyBill> m_owned;
    money::MoneyBill& m_bill;
    QList<QWidget*> m_order;
    QMap<QLineEdit*, std::function<std::unique_ptr<TFrmFindCode>()>> m_pickers;
};

// The number of a field as the money windows show it: empty for 0.
QString MoneyText(double value);
