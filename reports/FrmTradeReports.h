#pragma once

#include "forms/FrmBaseCond.h"
#include "reports/MDIBaseQuery.h"
#include "reports/TradeReports.h"

#include <QDate>
#include <QHash>
#include <functional>

class QDateEdit;
class QLineEdit;
class QPushButton;

// A report of sales or purchase lines: the lines themselves (a row opens its bill read-only) or
// their totals per key (a row opens the lines behind it in the matching line report). The
// condition comes from the sales or purchase condition dialog.
class TFrmTradeReport : public TMDIBaseQuery {
    Q_OBJECT
public:
    enum Side { Sales, Purchase };
    TFrmTradeReport(const QString& moduleCode, Side side, const reports::SqlAround& sql,
                    QWidget* parent = nullptr);

    QToolButton* BtLook = nullptr;  // 查看单据 / 查看明细

    // Runs the report's statement with this condition; the period caption shown with it.
    bool Open(const db::Condition& condition, const QString& periodCaption);
    // The condition of the rows shown (kept when a later 查询 is cancelled).
    const db::Condition& ShownCondition() const { return m_shown; }
    // What the menu's opener runs after the condition dialog.
    const reports::SqlAround& Sql() const { return m_sql; }
    virtual void BtLookClick();

protected:
    void InitReport() override;
    void FindClick() override;
    // The condition dialog of 查询; false when cancelled.
    virtual bool AskCondition(db::Condition& condition, QDate& from, QDate& to);
    // After the rows were read (calculated columns).
    virtual void AfterQuery() {}
    // A total row's lines: the line report opened or brought up with the narrowed condition.
    void OpenLines(TFrmTradeReport* lines, const QString& key);
    // Reports whose 查询 runs other SQL than the menu's opening.
    void SetSql(const reports::SqlAround& sql) { m_sql = sql; }
    Side m_side;

private:
    reports::SqlAround m_sql;
    db::Condition m_shown;
};

// Lines of sales or purchase bills or their returns, each opening its bill.
class TFrmTradeDetail : public TFrmTradeReport {
    Q_OBJECT
public:
    TFrmTradeDetail(const QString& moduleCode, Side side, const QString& view,
                    QWidget* parent = nullptr);
    void BtLookClick() override;

protected:
    void InitReport() override;

private:
    QString m_view;
};

// Totals per key; a row opens its lines.
class TFrmTradeSummary : public TFrmTradeReport {
    Q_OBJECT
public:
    TFrmTradeSummary(const QString& moduleCode, Side side, const QString& view, QString key,
                     const QString& name, QWidget* parent = nullptr);
    void BtLookClick() override;

protected:
    void InitReport() override;
    // The line report of this summary, opened or brought to the front.
    virtual TFrmTradeReport* LinesWindow() = 0;

private:
    QString m_key;
};

class TFrmOutClientDlt : public TFrmTradeDetail {
    Q_OBJECT
public:
    explicit TFrmOutClientDlt(QWidget* parent = nullptr)
        : TFrmTradeDetail(QStringLiteral("FrmOutClientDlt"), Sales, QStringLiteral("QueryOutDlt"),
                          parent) {}
};
class TFrmOutGoodsDlt : public TFrmTradeDetail {
    Q_OBJECT
public:
    explicit TFrmOutGoodsDlt(QWidget* parent = nullptr)
        : TFrmTradeDetail(QStringLiteral("FrmOutGoodsDlt"), Sales, QStringLiteral("QueryOutDlt"),
                          parent) {}
};
class TFrmOutBack : public TFrmTradeDetail {
    Q_OBJECT
public:
    explicit TFrmOutBack(QWidget* parent = nullptr)
        : TFrmTradeDetail(QStringLiteral("FrmOutBack"), Sales, QStringLiteral("QueryOutBack"),
                          parent) {}
};
class TFrmINSupplierDlt : public TFrmTradeDetail {
    Q_OBJECT
public:
    explicit TFrmINSupplierDlt(QWidget* parent = nullptr)
        : TFrmTradeDetail(QStringLiteral("FrmInSupplierDlt"), Purchase,
                          QStringLiteral("QueryInDlt"), parent) {}
};
class TFrmINGoodsDlt : public TFrmTradeDetail {
    Q_OBJECT
public:
    explicit TFrmINGoodsDlt(QWidget* parent = nullptr)
        : TFrmTradeDetail(QStringLiteral("FrmInGoodsDlt"), Purchase, QStringLiteral("QueryInDlt"),
                          parent) {}
};
class TFrmINOperationerDlt : public TFrmTradeDetail {
    Q_OBJECT
public:
    explicit TFrmINOperationerDlt(QWidget* parent = nullptr)
        : TFrmTradeDetail(QStringLiteral("FrmInOperationerDlt"), Purchase,
                          QStringLiteral("QueryInDlt"), parent) {}
};
class TFrmINBack : public TFrmTradeDetail {
    Q_OBJECT
public:
    explicit TFrmINBack(QWidget* parent = nullptr)
        : TFrmTradeDetail(QStringLiteral("FrmInBack"), Purchase, QStringLiteral("QueryInBack"),
                          parent) {}
};

namespace reports {

// How a report opens another MDI report: the main window registers its way at start-up (open
// or bring to the front); without it (or when it returns none) the window is shown on its own,
// once per class.
using ChildShower = std::function<QWidget*(const QMetaObject&, const std::function<QWidget*()>&)>;
void setChildShower(ChildShower shower);
QWidget* showChild(const QMetaObject& cls, const std::function<QWidget*()>& make);
template <class T>
T* showChild() {
    return static_cast<T*>(showChild(T::staticMetaObject, [] { return new T; }));
}

}  // namespace reports

class TFrmOutClient : public TFrmTradeSummary {
    Q_OBJECT
public:
    explicit TFrmOutClient(QWidget* parent = nullptr)
        : TFrmTradeSummary(QStringLiteral("FrmOutClient"), Sales, QStringLiteral("QueryOutDlt"),
                           QStringLiteral("Client"), QStringLiteral("ClientName"), parent) {}

protected:
    TFrmTradeReport* LinesWindow() override { return reports::showChild<TFrmOutClientDlt>(); }
};
class TFrmOutGoods : public TFrmTradeSummary {
    Q_OBJECT
public:
    explicit TFrmOutGoods(QWidget* parent = nullptr)
        : TFrmTradeSummary(QStringLiteral("FrmOutGoods"), Sales, QStringLiteral("QueryOutDlt"),
                           QStringLiteral("GoodsId"), QStringLiteral("GoodsName"), parent) {}

protected:
    TFrmTradeReport* LinesWindow() override { return reports::showChild<TFrmOutGoodsDlt>(); }
};
class TFrmINSupplier : public TFrmTradeSummary {
    Q_OBJECT
public:
    explicit TFrmINSupplier(QWidget* parent = nullptr)
        : TFrmTradeSummary(QStringLiteral("FrmInSupplier"), Purchase, QStringLiteral("QueryInDlt"),
                           QStringLiteral("Supplier"), QStringLiteral("SupplierName"), parent) {}

protected:
    TFrmTradeReport* LinesWindow() override { return reports::showChild<TFrmINSupplierDlt>(); }
};
class TFrmINOperationer : public TFrmTradeSummary {
    Q_OBJECT
public:
    explicit TFrmINOperationer(QWidget* parent = nullptr)
        : TFrmTradeSummary(QStringLiteral("FrmInOperationer"), Purchase,
                           QStringLiteral("QueryInDlt"), QStringLiteral("Operationer"),
                           QStringLiteral("OperationerName"), parent) {}

protected:
    TFrmTradeReport* LinesWindow() override { return reports::showChild<TFrmINOperationerDlt>(); }
};

// 商品进货汇总: after 打印报表 the rows are in goods-code order.
class TFrmINGoods : public TFrmTradeSummary {
    Q_OBJECT
public:
    explicit TFrmINGoods(QWidget* parent = nullptr);

protected:
    TFrmTradeReport* LinesWindow() override { return reports::showChild<TFrmINGoodsDlt>(); }
};

// 销售毛利明细: the sales lines with their gross profit and its rate on the cost.
class TFrmOutGainDlt : public TFrmTradeReport {
    Q_OBJECT
public:
    explicit TFrmOutGainDlt(QWidget* parent = nullptr)
        : TFrmOutGainDlt(QStringLiteral("FrmOutGainDlt"), reports::GainLinesSql(), parent) {}

protected:
    TFrmOutGainDlt(const QString& moduleCode, const reports::SqlAround& sql, QWidget* parent);
    void InitReport() override;
    void AddFooters() override;
    void AfterQuery() override;
};

// 商品销售毛利 and 客户销售毛利: gross profit per goods item or client; a row opens its lines.
class TFrmOutGainTotals : public TFrmOutGainDlt {
    Q_OBJECT
public:
    TFrmOutGainTotals(const QString& moduleCode, const reports::SqlAround& sql, QString key,
                      QWidget* parent = nullptr);
    void BtLookClick() override;

private:
    QString m_key;
};

class TFrmOutGain : public TFrmOutGainTotals {
    Q_OBJECT
public:
    explicit TFrmOutGain(QWidget* parent = nullptr)
        : TFrmOutGainTotals(QStringLiteral("FrmOutGain"), reports::GainGoodsSql(),
                            QStringLiteral("GoodsId"), parent) {}
};

class TFrmOutClientGain : public TFrmOutGainTotals {
    Q_OBJECT
public:
    explicit TFrmOutClientGain(QWidget* parent = nullptr)
        : TFrmOutGainTotals(QStringLiteral("FrmOutClientGain"), reports::GainClientSql(),
                            QStringLiteral("Client"), parent) {}

protected:
    // 查询 here asks for client, bill number and period.
    bool AskCondition(db::Condition& condition, QDate& from, QDate& to) override;
};

// The condition of the client gross profit's 查询: client, an exact bill number and the period.
class TFrmOutBillCondDlt : public TFrmBaseCond {
    Q_OBJECT
public:
    explicit TFrmOutBillCondDlt(QWidget* parent = nullptr);

    QDateEdit* DateFrom;
    QDateEdit* DateTo;
    QLineEdit* EditClient;  // text: name; hint: the picked code
    QPushButton* SpeedButton1;
    QLineEdit* EditBillNo;

    void BtConfirmClick();
    void SpeedButton1Click();

protected:
    void InitForm() override;
};

// The sales rankings: per goods item, client or employee the amount, gross profit and their
// shares of the period's totals, in key order until a title is clicked. Modal, no drill-down.
class TFrmSalesRanking : public TMDIBaseQuery {
    Q_OBJECT
public:
    TFrmSalesRanking(const QString& moduleCode, reports::RankingKind kind,
                     QWidget* parent = nullptr);
    // The condition and period the menu hands over; computed when the window shows.
    void SetCondition(const db::Condition& condition, const QDate& from, const QDate& to);
    // Computes the ranking of ConditionText.
    void Compute();

protected:
    void InitReport() override;
    void FindClick() override;
    void AddFooters() override;

private:
    reports::RankingKind m_kind;
};

class TFrmOutGoodsList : public TFrmSalesRanking {
    Q_OBJECT
public:
    explicit TFrmOutGoodsList(QWidget* parent = nullptr)
        : TFrmSalesRanking(QStringLiteral("FrmOutGoodsList"), reports::RankingKind::Goods, parent) {
    }
};
class TFrmOutClientList : public TFrmSalesRanking {
    Q_OBJECT
public:
    explicit TFrmOutClientList(QWidget* parent = nullptr)
        : TFrmSalesRanking(QStringLiteral("FrmOutClientList"), reports::RankingKind::Client,
                           parent) {}
};
class TFrmOutOperationerList : public TFrmSalesRanking {
    Q_OBJECT
public:
    explicit TFrmOutOperationerList(QWidget* parent = nullptr)
        : TFrmSalesRanking(QStringLiteral("FrmOutOperationerList"), reports::RankingKind::Employee,
                           parent) {}
};

namespace reports {

// The menu items of these reports and of the bill queries by their names: the browse right is
// checked by the menu; each asks its condition and opens its report (MDI reports through show,
// the rankings and bill queries modally).
QHash<QString, std::function<void()>> TradeReportActions(QWidget* owner, ChildShower show);

}  // namespace reports
