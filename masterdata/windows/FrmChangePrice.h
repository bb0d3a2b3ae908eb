#pragma once

#include "forms/FrmBaseD.h"
#include "masterdata/ChangePrice.h"

#include <array>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;
namespace data {
class DataSet;
class DataSetModel;
}  // namespace data

// 商品调价: the goods with their five reference prices, a filter by code, name or category and
// the two adjustments.
class TFrmChangePrice : public TFrmBaseD {
    Q_OBJECT
public:
    explicit TFrmChangePrice(QWidget* parent = nullptr);
    ~TFrmChangePrice() override;

    QLineEdit* EditCode;
    QLineEdit* EditName;
    QLineEdit* EditSort;  // shows the category's name; its code is kept as SortCode
    QToolButton* BtSort;
    QTableView* Grid;
    QPushButton* BitBtn4;  // 查询
    QPushButton* BitBtn1;  // 个别调整
    QPushButton* BitBtn2;  // 批量调整
    QPushButton* BitBtn3;  // 退出
    QString SortCode;

    data::DataSet& Goods() { return *m_goods; }
    const db::Condition& Filter() const { return m_filter; }

    void Query();
    void ShowChangeSingle();
    void ShowChangeBatch();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reload(bool first500 = false);
    data::DataSet* m_goods;
    data::DataSetModel* m_model;
    db::Condition m_filter;
};

// 个别调价: the five prices of one goods item.
class TFrmChangeSingle : public TFrmBaseD {
    Q_OBJECT
public:
    explicit TFrmChangeSingle(const QString& goodsId, QWidget* parent = nullptr);
    std::array<QLineEdit*, price::kPriceCount> Edits;  // EditInPrice .. EditSalePrice2
    QPushButton* BtOk;
    QPushButton* BtCancel;
    void BtOkClick();

private:
    QString m_goodsId;
};

// 批量调价: per price a source price and a factor (or a change such as "+5%") for the goods of
// the list's filter.
class TFrmChangeBatch : public TFrmBaseD {
    Q_OBJECT
public:
    explicit TFrmChangeBatch(const db::Condition& filter, QWidget* parent = nullptr);
    std::array<QComboBox*, price::kPriceCount> Sources;
    std::array<QLineEdit*, price::kPriceCount> Edits;  // the factors
    QPushButton* BtOk;
    QPushButton* BtCancel;
    void BtOkClick();

private:
    db::Condition m_filter;
};
