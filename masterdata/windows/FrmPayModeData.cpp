/*
 * Holds the currency and exchange rate edit dialog and its list over the MoneySort table. The
 * dialog binds the code and ExRate, shows the rate with 4 decimals and leaves the saving rules to
 * a MoneySortRecord. The list is a CodeListData with its find and interface buttons hidden, and it
 * loads only Id and ExRate.
 */
#include "masterdata/windows/FrmPayModeData.h"

#include "components/controls/KZNumberInput.h"
#include "masterdata/MoneySortRecord.h"
#include "platform/data/DataSet.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

TFrmMoneySortDataEdit::TFrmMoneySortDataEdit(QWidget* parent)
    : MasterEditBase(QStringLiteral("MoneySort"), QStringLiteral("币种汇率"), parent) {
    setObjectName(QStringLiteral("FrmMoneySortDataEdit"));
    AddCode(QStringLiteral("币种:"));
    EditCode->setMaxLength(10);
    EditExRate =
        AddLine(QStringLiteral("汇率:"), QStringLiteral("EditExRate"), QStringLiteral("ExRate"));
    // 4 decimals, so a rate shows as, for example, 6.5000.
    SetNumberField(EditExRate, 4);
    Form()->addRow(QString(), new QLabel(QStringLiteral("(原币 % 本位币)"), Group));
    resize(320, 170);
}

std::unique_ptr<MasterRecord> TFrmMoneySortDataEdit::MakeRecord(RecordEditor& editor) {
    return std::make_unique<MoneySortRecord>(Conn(), *DSEdit, editor);
}

void TFrmMoneySortDataEdit::PrepareRow() {
    // Writes the number parsed from the trimmed rate text into ExRate.
    DSEdit->setValue(QStringLiteral("ExRate"), NumberFieldValue(EditExRate->text().trimmed()));
}

TFrmPayModeData::TFrmPayModeData(QWidget* parent)
    : CodeListData(QString(), QStringLiteral("MoneySort"), parent) {
    setObjectName(QStringLiteral("FrmPayModeData"));
    setWindowTitle(QStringLiteral("币种汇率"));
    HideToolButton(BtFind);
    HideToolButton(BtInterface);
}

void TFrmPayModeData::InitForm() {
    // No module, no log row and no layout: the list shows its two columns itself.
    TFrmBaseD::InitForm();
    // Fields are defined only when the dataset has none, so a second InitForm does not redefine
    // them; ExRate is a Double shown as 0.0000.
    if (Data().fields().isEmpty())
        Data().setFields({{QStringLiteral("Id"), QStringLiteral("币种")},
                          {QStringLiteral("ExRate"), QStringLiteral("汇率"), QMetaType::Double,
                           QStringLiteral("0.0000")}});
    OpenData(QStringLiteral("select Id, ExRate from MoneySort order by Id"));
    HelpTopic = QStringLiteral("other.htm");
}
