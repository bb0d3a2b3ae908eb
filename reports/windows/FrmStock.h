#pragma once

#include "reports/windows/MDIBaseQuery.h"

class QPushButton;

// The stock on hand as the balance table holds it, valued at cost or at a price of the goods
// (价格方式). Base of the rows per goods and storage and of the rows per goods.
class TFrmStockQuery : public TMDIBaseQuery {
    Q_OBJECT
public:
    QPushButton* BtPrice;  // 价格方式

    int PriceBasis = 0;
    // Runs the report over a condition (empty: every stock row) valued at cost.
    void ShowCondition(const db::Condition& condition);
    void OpenWith(const db::Condition& condition, const QString& periodCaption) override;
    void BtPriceClick();

protected:
    explicit TFrmStockQuery(const QString& moduleCode, QWidget* parent = nullptr);
    void FindClick() override;
    // The report's statement over ConditionText at a price basis.
    virtual QString Statement(int basis) const = 0;
    // Display formats of the fields (made anew by the first query).
    virtual void Formats() = 0;
    void InitReport() override;
    void runAt(int basis);
};

// 实时库存明细: one row per goods item and storage; a row opens its stock ledger for the
// current month.
class TFrmStock : public TFrmStockQuery {
    Q_OBJECT
public:
    explicit TFrmStock(QWidget* parent = nullptr);
    void BtLookClick() override;
    // The rows of one goods item in every storage.
    void ShowGoods(const QString& code);

protected:
    void Formats() override;
    void AddFooters() override;
    QString Statement(int basis) const override;
};

// 实时库存汇总(商品): one row per goods item over the storages; a row opens its storages.
class TFrmStockZong : public TFrmStockQuery {
    Q_OBJECT
public:
    explicit TFrmStockZong(QWidget* parent = nullptr);
    void BtLookClick() override;

protected:
    void Formats() override;
    QString Statement(int basis) const override;
};

// 实时库存金额(仓库): quantity and cost value per storage, shown modally.
class TFrmStockCang : public TMDIBaseQuery {
    Q_OBJECT
public:
    explicit TFrmStockCang(QWidget* parent = nullptr);

protected:
    void InitReport() override;
};
