#pragma once

#include "forms/MyEdit.h"
#include "stock/OtherStockBill.h"
#include "stock/RepricingBill.h"
#include "stock/StockTakeBill.h"
#include "stock/TransferBill.h"
#include "stock/windows/MDIBaseBill.h"

class QComboBox;
class QDateEdit;
class QPushButton;

// The window of a stock bill whose header is a few plain fields: the date, one or two storages,
// the handling employee, and for some kinds a type, a voucher number and a remark, each bound to
// the bill's header. Enter and Down go to the next field, Up to the previous; a storage or
// employee field looks its text up and offers its picker (F5, "+", or Enter on text that names
// no row).
class TFrmStockBill : public TMDIBaseBill {
    Q_OBJECT
public:
    QDateEdit* DateTime;

protected:
    // The date field, bound to the bill's date (none: shown only), opens the header under its
    // caption.
    TFrmStockBill(TLinesLogic logic, QDate* date, QWidget* parent,
                  const QString& dateCaption = QStringLiteral("日    期:"));

    // A storage or employee look-up with its picker, declared as Fields declares a field.
    TMyEdit* AddLookup(const TFieldPlace& s, const QString& table, QString& code,
                       QString* name = nullptr);
    // Saved bills of a final kind are neither edited nor deleted: their buttons go.
    void HideChangeCommands();

    // The first field after the date.
    QWidget* FirstHeaderField() const override { return Fields.Order().value(1); }
    // The storage a typed quantity takes goods out of (warned of on leaving the cell); none by
    // default.
    virtual TMyEdit* OutStorage() const { return nullptr; }
    void LineFieldLeft(const QString& field) override;
    void LeaveHeader() override;
};

// 其他入仓单 / 其他出仓单.
class TFrmBillOther : public TFrmStockBill {
    Q_OBJECT
public:
    QComboBox* EditType;
    QLineEdit* EditOriginal;
    TMyEdit* EditStorage;
    QLineEdit* EditRemark;
    TMyEdit* EditClerk;

protected:
    TFrmBillOther(stock::OtherStockBill* bill, const QString& typeLabel, QWidget* parent);
    TMyEdit* OutStorage() const override;

private:
    stock::OtherStockBill& m_other;
};

class TFrmBillOtherIn : public TFrmBillOther {
    Q_OBJECT
public:
    explicit TFrmBillOtherIn(QWidget* parent = nullptr);
};

class TFrmBillOtherOut : public TFrmBillOther {
    Q_OBJECT
public:
    explicit TFrmBillOtherOut(QWidget* parent = nullptr);
};

// 调拨单.
class TFrmBillMove : public TFrmStockBill {
    Q_OBJECT
public:
    explicit TFrmBillMove(QWidget* parent = nullptr);

    TMyEdit* EditStorageOut;
    TMyEdit* EditStorageIn;
    TMyEdit* EditClerk;
    stock::TransferBill& Transfer() { return m_transfer; }

protected:
    TMyEdit* OutStorage() const override { return EditStorageOut; }

private:
    TFrmBillMove(stock::TransferBill* bill, QWidget* parent);
    stock::TransferBill& m_transfer;
};

// 盘点单, with the batch fill from the storage's stock.
class TFrmBillCheck : public TFrmStockBill {
    Q_OBJECT
public:
    explicit TFrmBillCheck(QWidget* parent = nullptr);

    TMyEdit* EditStorage;
    TMyEdit* EditClerk;
    QPushButton* BtFindGoods;  // 批量录入商品(&F)
    QLineEdit* EditBook;       // 帐面数量
    QLineEdit* EditCounted;    // 盘点数量
    stock::StockTakeBill& StockTake() { return m_take; }

    // The batch fill through the condition dialog.
    void FindGoodsClick();
    void RefreshTotals() override;

protected:
    bool GoodsEntryAllowed() override;
    // A book another bill moved since a line showed it is asked about first: 否 goes back to
    // the bill, its lines showing the books as they stand.
    bool SaveBill() override;
    // The batch fill is offered while a new stock-take is entered (its Alt+F is 查单's else).
    void ShowLogicBill() override;
    void InitForm() override;

private:
    TFrmBillCheck(stock::StockTakeBill* bill, QWidget* parent);
    stock::StockTakeBill& m_take;
};

// 调价单 (cost re-pricing). A saved bill's lines show beside what was asked what the books
// re-priced (实调数量, 实调金额); a bill being entered leaves them empty.
class TFrmBillChgPrice : public TFrmStockBill {
    Q_OBJECT
public:
    explicit TFrmBillChgPrice(QWidget* parent = nullptr);

    TMyEdit* EditStorage;
    QLineEdit* EditRemark;

protected:
    void InitForm() override;

private:
    TFrmBillChgPrice(stock::RepricingBill* bill, QWidget* parent);
    stock::RepricingBill& m_repricing;
};
