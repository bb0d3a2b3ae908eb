#pragma once

#include "reports/windows/MDIBaseQuery.h"

class QDateEdit;
class QLineEdit;
class QPushButton;

// Base of the stock reports asked for a period on their own conditions bar: the two dates, then
// the goods and storage edits in the report's order (a picked name in the edit, its code in the
// hint), 查询确定 and 清理数据. Enter moves on through the dates and edits; Esc reaches the
// window, which closes.
class TFrmStockPeriodBase : public TMDIBaseQuery {
    Q_OBJECT
public:
    QDateEdit* DateFrom;
    QDateEdit* DateTo;
    QLineEdit* EditGoods = nullptr;
    QPushButton* SpeedButton2 = nullptr;
    QLineEdit* EditStorage = nullptr;
    QPushButton* SpeedButton3 = nullptr;
    QPushButton* BitBtn1 = nullptr;  // 查询确定
    QPushButton* BtClear = nullptr;  // 清理数据

    // The storage picker into its edit; the focus stays there.
    void SpeedButton3Click();

protected:
    TFrmStockPeriodBase(const QString& moduleCode, QWidget* parent);
    void AddGoodsEdit(const QString& label);
    void AddStorageEdit();
    // 查询确定 and 清理数据 close the bar; the report connects 清理数据 to its own clearing.
    void AddQueryButtons();
    // From the first of the system date's month to the system date.
    void ResetPeriod();
    // Goods and storage back to none.
    void ClearEdits();
    // The picked storage's code; empty for every storage.
    QString StorageCode() const;
    // Text typed into the goods or storage edit (a code, a name or a pinyin code) is looked up
    // as the picker would have put it; false, having said so with the focus in the edit, when
    // it names nothing (or, for the storage, more than one). Typed goods naming several items
    // stay as typed: the report takes each.
    bool SettleTyped(QLineEdit* edit);
    bool eventFilter(QObject* watched, QEvent* e) override;
};
