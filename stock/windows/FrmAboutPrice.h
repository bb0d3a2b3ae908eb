#pragma once

#include "forms/FrmBaseD.h"
#include "platform/data/DataSet.h"

#include <optional>

class QPushButton;
class TKZDBGrid;

// 选择单价: the reference prices of a goods item and the partner's last price, one to choose.
class TFrmAboutPrice : public TFrmBaseD {
    Q_OBJECT
public:
    enum Mode { Clients = 1, Suppliers = 2 };
    TFrmAboutPrice(QString goodsId, Mode mode, QString partner, QWidget* parent = nullptr);

    TKZDBGrid* DBGrid1;
    data::DataSet Prices;   // Title, Price (empty when there is none)
    QPushButton* BtOk;      // 选中(&O)
    QPushButton* BtCancel;  // 取消(&C)
    std::optional<double> Chosen;

    void OkClick();
    // The price chosen; none when cancelled.
    static std::optional<double> Choose(const QString& goodsId, Mode mode, const QString& partner,
                                        QWidget* parent);

protected:
    void InitForm() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QString m_goods;
    Mode m_mode;
    QString m_partner;
};
