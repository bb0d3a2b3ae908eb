#pragma once

#include "reports/MDIBaseQuery.h"

// The lines of one kind of stock bill in a period, one row per bill line, with the bill of a
// row opened read-only: transfers, other goods out, other goods in and stock-takes.
class TFrmStockBillList : public TMDIBaseQuery {
    Q_OBJECT
public:
    QToolButton* BtLook;  // 查看单据

    // The view the rows come from, and the SQL around the condition.
    const QString& ViewName() const { return m_view; }
    QString Prefix() const;
    static QString Suffix();
    void BtLookClick();

protected:
    TFrmStockBillList(const QString& moduleCode, const QString& view, bool transfer,
                      QWidget* parent);
    void InitReport() override;
    void FindClick() override;
    void AddFooters() override;

private:
    void formats();
    QString m_view;
    bool m_transfer;
};

// 商品调拨查询
class TFrmMoveGoods : public TFrmStockBillList {
    Q_OBJECT
public:
    explicit TFrmMoveGoods(QWidget* parent = nullptr);
    static QString View() { return QStringLiteral("QueryMove"); }
};

// 其他出库查询
class TFrmOtherOutGoods : public TFrmStockBillList {
    Q_OBJECT
public:
    explicit TFrmOtherOutGoods(QWidget* parent = nullptr);
    static QString View() { return QStringLiteral("QueryOtherOut"); }
};

// 其他入库查询
class TFrmOtherInGoods : public TFrmStockBillList {
    Q_OBJECT
public:
    explicit TFrmOtherInGoods(QWidget* parent = nullptr);
    static QString View() { return QStringLiteral("QueryOtherIn"); }
};

// 盘点盈亏查询: also the book and the counted quantities, with their sums.
class TFrmCheckGoods : public TFrmStockBillList {
    Q_OBJECT
public:
    explicit TFrmCheckGoods(QWidget* parent = nullptr);
    static QString View() { return QStringLiteral("Querycheck"); }
};

namespace reports {
// The menu's openers: the condition dialog, then the list; false when cancelled.
bool OpenMoveGoods(QWidget* owner);
bool OpenOtherOutGoods(QWidget* owner);
bool OpenOtherInGoods(QWidget* owner);
bool OpenCheckGoods(QWidget* owner);
}  // namespace reports
