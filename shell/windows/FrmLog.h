#pragma once

#include "forms/FrmBaseD.h"
#include "platform/data/DataSet.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableView;
namespace data {
class DataSetModel;
}

// The system-log viewer: filters by date range, module name and operator; purges a range.
class TFrmLog : public TFrmBaseD {
    Q_OBJECT
public:
    explicit TFrmLog(QWidget* parent = nullptr);

    QDateEdit* Date1;
    QDateEdit* Date2;
    QLineEdit* Edit1;
    QComboBox* CmbName;
    QPushButton* BitBtn2;  // 查询
    QPushButton* BitBtn3;  // 清理日志
    QPushButton* BitBtn1;  // 退出
    QTableView* DBGridEh1;
    data::DataSet Rows;

    void query();
    void purge();

protected:
    void InitForm() override;

private:
    void resetRange();
    // user: the name and code chosen in 用户名, empty for all.
    void load(const QString& module, const QStringList& user);
    data::DataSetModel* m_model;
};
