#include "stock/windows/HeaderPickers.h"

#include "base/DataModules.h"
#include "masterdata/windows/FrmSortData.h"
#include "masterdata/windows/FrmStorageData.h"
#include "platform/windows/DialogRunner.h"

namespace stock {

namespace {

template <class Picker>
TMyEdit::PickerFn pickerOf(QWidget* parent, const QString& table) {
    return [parent, table](const QString& text, bool typed) -> std::optional<LookUp> {
        Picker picker(parent);
        picker.SelectedId = text;
        if (typed)
            picker.TypedText = text;
        if (ui::DialogRunner::instance().exec(&picker) != QDialog::Accepted ||
            picker.SelectedId.isEmpty())
            return std::nullopt;
        const db::Connection& conn = DMData().Conn();
        const QVariant name =
            conn.scalar(QStringLiteral("select Name from ") + conn.checkedTable(table) +
                            QStringLiteral(" where Id = ?"),
                        {picker.SelectedId});
        // Left by Esc on an empty list the picker hands back the text it was opened with: a code
        // naming no row is no choice, and the field keeps the row it had.
        if (!name.isValid())
            return std::nullopt;
        return LookUp{picker.SelectedId, name.toString()};
    };
}

}  // namespace

TMyEdit::PickerFn storagePicker(QWidget* parent) {
    return pickerOf<TFrmFindStorage>(parent, QStringLiteral("Storage"));
}

TMyEdit::PickerFn goodsCategoryPicker() {
    return [](const QString& text, bool) -> std::optional<LookUp> {
        const CategoryChoice c = PickCategory(QStringLiteral("Goods"), text);
        if (c.key.isEmpty())
            return std::nullopt;
        return LookUp{c.key, c.name};
    };
}

TMyEdit* lookupField(const char* name, const QString& table, TMyEdit::PickerFn picker,
                     QWidget* parent) {
    TMyEdit* e = TMyEdit::Lookup(name, table, &DMData().Conn(), parent);
    e->Picker = std::move(picker);
    return e;
}

}  // namespace stock
