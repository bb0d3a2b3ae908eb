#pragma once

#include "money/OtherBill.h"
#include "money/windows/MDIBaseMoney.h"

// Base of the fee, other-income and other-expense windows: a total, an employee, a ticket,
// remarks and an optional account in the header, and lines of items with an amount and a
// summary each, entered in the grid with the item and summary pickers within the bill length.
class TFrmBaseOther : public TMDIBaseMoney {
    Q_OBJECT
public:
    struct Texts {
        QString caption;       // 费用单
        QString totalLabel;    // 费用总额:
        QString accountLabel;  // 付款帐户:
    };

    TFrmBaseOther(const money::OtherKind& kind, Texts texts, QWidget* parent = nullptr);
    ~TFrmBaseOther() override;

    money::OtherBill& Other() { return m_other; }
    // OtherType.Type the item picker offers; empty: fee items.
    QString ItemTypeFilter;

    QDateEdit* DateTime;
    QLineEdit* EditFareSum;
    TMyEdit* EditClerk;
    QLineEdit* EditOriginal;
    QLineEdit* EditRemarks;
    QLineEdit* EditAccount;
    QLineEdit* Edit2;   // 金额合计
    QAction* NAddLine;  // 新增明细(F4)

    // A new line after the last (F4), within the bill length.
    bool AppendLine();
    // The item picker on the current line, preset with a text; true when an item was chosen.
    bool PickItem(const QString& preset);
    // The summary picker on the current line.
    bool PickBrief(const QString& preset);

protected:
    void RefreshTotals() override;
    void BuildPrintSql() override;
    void ColumnMade(TKZColumn* column) override;
    QWidget* FirstHeaderField() const override { return EditFareSum; }
    void LeaveHeader() override;

private:
    TFrmBaseOther(money::OtherBill* bill, Texts texts, QWidget* parent);
    void gridKey(int& key, Qt::KeyboardModifiers mods);
    void enterKey();
    bool lineHasItem() const;
    void dropLineWithoutItem();
    // A typed text: the one item it names is taken, several go to the picker, none is refused.
    bool takeTypedItem();

    money::OtherBill& m_other;
    Texts m_texts;
    QMetaObject::Connection m_focusWatch;
};

// 费用单.
class TFrmOtherFare : public TFrmBaseOther {
    Q_OBJECT
public:
    explicit TFrmOtherFare(QWidget* parent = nullptr);
};

// 其他收入.
class TFrmOtherInCome : public TFrmBaseOther {
    Q_OBJECT
public:
    explicit TFrmOtherInCome(QWidget* parent = nullptr);
};

// 其他支出.
class TFrmOtherOutCome : public TFrmBaseOther {
    Q_OBJECT
public:
    explicit TFrmOtherOutCome(QWidget* parent = nullptr);
};
