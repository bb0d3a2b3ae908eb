#pragma once

#include "forms/FrmFindData.h"
#include "masterdata/windows/FrmFindGoods.h"
#include "platform/windows/DialogRunner.h"

#include <QLineEdit>
#include <QRadioButton>

namespace reports {

// Runs a code picker (preset with the edit's text when asked); a chosen row's name goes into
// the edit and its code into the edit's hint.
template <class Picker>
void pickInto(QWidget* owner, QLineEdit* edit, bool presetText = false) {
    Picker picker(owner);
    if (presetText)
        picker.SelectedId = edit->text();
    ui::DialogRunner::instance().exec(&picker);
    if (picker.SelectedId.isEmpty())
        return;
    edit->setText(picker.SelectedName.isEmpty() ? picker.SelectedId : picker.SelectedName);
    edit->setToolTip(picker.SelectedId);
}

// Text typed into a condition edit of table (Goods, Storage ...): a code, a name or a pinyin
// code is looked up as the picker would have put it (the name in the edit, the code in its
// hint). False, having said so with the focus in the edit, when it names no row, or several
// unless several may stay as typed (the report takes each). An empty or picked edit stays.
bool settleTyped(QLineEdit* edit, const QString& table, bool severalStay = false);

// The goods edit's 按商品编码 / 按商品类别 pair, by code chosen.
inline void makeGoodsRadios(QWidget* parent, QRadioButton** byCode, QRadioButton** byCategory) {
    *byCode = new QRadioButton(QStringLiteral("按商品编码"), parent);
    (*byCode)->setObjectName(QStringLiteral("Radio1"));
    (*byCode)->setChecked(true);
    *byCategory = new QRadioButton(QStringLiteral("按商品类别"), parent);
    (*byCategory)->setObjectName(QStringLiteral("Radio2"));
}

// The goods picker, or by category the goods category tree (its name and key; both empty when
// nothing was chosen). The focus returns to the edit.
inline void pickGoodsInto(QWidget* owner, QLineEdit* edit, bool byCategory) {
    if (!byCategory) {
        pickInto<TFrmFindGoods>(owner, edit);
    } else if (CategoryPicker()) {
        const CategoryChoice c = CategoryPicker()(QStringLiteral("Goods"));
        edit->setText(c.name);
        edit->setToolTip(c.key);
    }
    edit->setFocus();
}

}  // namespace reports
