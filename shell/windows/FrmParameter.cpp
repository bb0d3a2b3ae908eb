/*
 * Edits the current account set's parameters on three tabs and builds search codes for the goods,
 * client and supplier lists. The constructor builds the widgets and fills them from params::Load
 * for the login's account name, plus the one-computer flag from the account-set catalog.
 * BtSaveClick reads every widget back into an AccountParameters and saves it through RunSave
 * together with the catalog flag. Only then does it apply the parameters to the login context and
 * close. BtMakeCodesClick runs params::MakeSearchCodes on each checked list against the data
 * connection, driving the one progress bar.
 */
#include "shell/windows/FrmParameter.h"

#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "platform/db/DbError.h"
#include "platform/ui/MessageService.h"
#include "shell/AccountParameters.h"
#include "shell/AccountSets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Every line field of the dialog is made here, so its object name and its length limit are set in
// one place.
QLineEdit* line(QWidget* parent, const char* name, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    return e;
}

// Items are the digits 0 to most, so an item's index equals its number of decimals: with most 4
// the list is 0,1,2,3,4 and index 3 means three places. With withEmpty a blank item follows at
// index most+1.
QComboBox* decimals(QWidget* parent, const char* name, int most, bool withEmpty) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    for (int i = 0; i <= most; ++i)
        c->addItem(QString::number(i));
    if (withEmpty)
        c->addItem(QString());
    return c;
}

// A number box with its unit after it ("位", "%", "行").
QWidget* withUnit(QWidget* box, const QString& unit) {
    // The wrapper takes the box's parent and the box moves into it, so the form row gets the
    // wrapper while the member pointer still reaches the box. Zero margins keep a wrapped row
    // level with the unwrapped ones.
    auto* w = new QWidget(box->parentWidget());
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    box->setParent(w);
    h->addWidget(box);
    h->addWidget(new QLabel(unit, w));
    h->addStretch();
    return w;
}

QCheckBox* check(QWidget* parent, const char* name, const QString& text) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

}  // namespace

TFrmParameter::TFrmParameter(QWidget* parent) : TFrmBaseD(parent) {
    setObjectName(QStringLiteral("FrmParameter"));
    setWindowTitle(QStringLiteral("系统设置"));
    setMinimumWidth(460);
    SetBackground(this, colors::cream());
    auto* root = new QVBoxLayout(this);
    Pages = new QTabWidget(this);
    root->addWidget(Pages);

    auto* basic = new QWidget(Pages);
    auto* bf = new QFormLayout(basic);
    EditCorpName = line(basic, "EditCorpName", 100);
    EditLawMan = line(basic, "EditLawMan", 10);
    EditBank = line(basic, "EditBank", 50);
    EditBankNo = line(basic, "EditBankNo", 20);
    EditTaxNo = line(basic, "EditTaxNo", 20);
    EditTel = line(basic, "EditTel", 20);
    EditPostCode = line(basic, "EditPostCode", 6);
    EditAddr = line(basic, "EditAddr", 100);
    bf->addRow(QStringLiteral("公司名称"), EditCorpName);
    bf->addRow(QStringLiteral("法人代表"), EditLawMan);
    bf->addRow(QStringLiteral("开户行"), EditBank);
    bf->addRow(QStringLiteral("银行帐号"), EditBankNo);
    bf->addRow(QStringLiteral("税号"), EditTaxNo);
    bf->addRow(QStringLiteral("电话"), EditTel);
    bf->addRow(QStringLiteral("邮编"), EditPostCode);
    bf->addRow(QStringLiteral("地址"), EditAddr);
    Pages->addTab(basic, QStringLiteral("基本设置"));

    auto* other = new QWidget(Pages);
    auto* of = new QFormLayout(other);
    EditQuantDeci = decimals(other, "EditQuantDeci", 6, true);
    EditPriceDeci = decimals(other, "EditPriceDeci", 4, false);
    EditSumDeci = decimals(other, "EditSumDeci", 4, false);
    EditTaxRate = line(other, "EditTaxRate", 12);
    // Accepts 0 to 100 with at most four decimals in plain notation, so an exponent form such as
    // 1e2 is not taken while typing.
    auto* rate = new QDoubleValidator(0, 100, 4, EditTaxRate);
    rate->setNotation(QDoubleValidator::StandardNotation);
    EditTaxRate->setValidator(rate);
    EditReportTitle = line(other, "EditReportTitle", 100);
    EditBillLen = line(other, "EditBillLen", 4);
    // Together with the length limit of 4, this holds the bill length to 1..9999 lines while
    // typing.
    EditBillLen->setValidator(new QIntValidator(1, 9999, EditBillLen));
    of->addRow(QStringLiteral("数量小数"), withUnit(EditQuantDeci, QStringLiteral("位")));
    of->addRow(QStringLiteral("单价小数"), withUnit(EditPriceDeci, QStringLiteral("位")));
    of->addRow(QStringLiteral("金额小数"), withUnit(EditSumDeci, QStringLiteral("位")));
    of->addRow(QStringLiteral("税率"), withUnit(EditTaxRate, QStringLiteral("%")));
    of->addRow(QStringLiteral("报表标题"), EditReportTitle);
    of->addRow(QStringLiteral("单据长度"), withUnit(EditBillLen, QStringLiteral("行")));
    ChkExcess = check(other, "ChkExcess", QStringLiteral("允许负库存"));
    ChkBackup = check(other, "ChkBackup", QStringLiteral("退出时提示备份数据"));
    ChkTaxPrice = check(other, "ChkTaxPrice", QStringLiteral("单价默认为含税价"));
    ChkAlert = check(other, "ChkAlert", QStringLiteral("启动时是否警告超期应收款"));
    // Hidden, yet still loaded and saved below, so its stored value passes through unchanged.
    ChkAlert->hide();
    of->addRow(ChkExcess);
    of->addRow(ChkBackup);
    of->addRow(ChkTaxPrice);
    // Faster saves, but other computers can no longer open the set through the network.
    ChkOnePc =
        check(other, "ChkOnePc", QStringLiteral("本账套只在这台电脑上使用(下次打开账套时生效)"));
    of->addRow(ChkOnePc);
    of->addRow(new QLabel(QStringLiteral("成本计算方法：  加权移动平均法"), other));
    Pages->addTab(other, QStringLiteral("其他设置"));

    auto* codes = new QWidget(Pages);
    auto* cv = new QVBoxLayout(codes);
    ChkGoods = check(codes, "ChkGoods", QStringLiteral("商品资料"));
    ChkSupplier = check(codes, "ChkSupplier", QStringLiteral("供应商资料"));
    ChkClient = check(codes, "ChkClient", QStringLiteral("客户资料"));
    BtMakeCodes =
        MakeButton(QStringLiteral("BtMakeCodes"), QStringLiteral("生成拼音五笔码"), codes);
    ProgressBar1 = new QProgressBar(codes);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    for (QWidget* w : {static_cast<QWidget*>(ChkGoods), static_cast<QWidget*>(ChkSupplier),
                       static_cast<QWidget*>(ChkClient), static_cast<QWidget*>(BtMakeCodes),
                       static_cast<QWidget*>(ProgressBar1)})
        cv->addWidget(w);
    cv->addStretch();
    Pages->addTab(codes, QStringLiteral("拼音五笔"));

    BtSave = MakeButton(QStringLiteral("BtSave"), QStringLiteral("保存退出"), this);
    BtExit = MakeButton(QStringLiteral("BtExit"), QStringLiteral("直接退出"), this);
    AddButtonRow(root, {BtSave, BtExit});
    connect(BtSave, &QPushButton::clicked, this, [this] { BtSaveClick(); });
    connect(BtExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtMakeCodes, &QPushButton::clicked, this, [this] { BtMakeCodesClick(); });

    params::AccountParameters p;
    params::Load(DMSystem().SysConn(), Login().AcctName, &p);
    EditCorpName->setText(p.CorpName);
    EditLawMan->setText(p.LawMan);
    EditBank->setText(p.Bank);
    EditBankNo->setText(p.BankNo);
    EditTaxNo->setText(p.TaxNo);
    EditTel->setText(p.Tel);
    EditPostCode->setText(p.PostCode);
    EditAddr->setText(p.Addr);
    // Clamping keeps an out-of-range stored value on a real digit item, e.g. a stored 9 shows as
    // 6; the blank quantity item at index 7 is never chosen on load.
    EditQuantDeci->setCurrentIndex(std::clamp(p.QuantDeci, 0, 6));
    EditPriceDeci->setCurrentIndex(std::clamp(p.PriceDeci, 0, 4));
    EditSumDeci->setCurrentIndex(std::clamp(p.SumDeci, 0, 4));
    // Up to 15 significant digits, so 17 shows as "17" and 0.13 as "0.13", with no trailing zeros.
    EditTaxRate->setText(QString::number(p.TaxRate, 'g', 15));
    EditReportTitle->setText(p.ReportTitle);
    EditBillLen->setText(QString::number(p.BillLen));
    ChkExcess->setChecked(p.IfExcess);
    ChkBackup->setChecked(p.IfBackup);
    ChkTaxPrice->setChecked(p.IfTaxPrice);
    ChkAlert->setChecked(p.IfAlert);
    // The one-computer flag lives in the account-set catalog, keyed by account code on the account
    // connection, not among the parameters loaded above.
    ChkOnePc->setChecked(AccountSetCatalog::isOnePc(DMSystem().AcctConn(), Login().AcctCode));
    SetImeNames(this);
}

void TFrmParameter::BtSaveClick() {
    params::AccountParameters p;
    p.CorpName = EditCorpName->text();
    p.LawMan = EditLawMan->text();
    p.Bank = EditBank->text();
    p.BankNo = EditBankNo->text();
    p.TaxNo = EditTaxNo->text();
    p.Tel = EditTel->text();
    p.PostCode = EditPostCode->text();
    p.Addr = EditAddr->text();
    // The empty entry of the quantity list keeps no decimals.
    p.QuantDeci = EditQuantDeci->currentText().isEmpty() ? 0 : EditQuantDeci->currentIndex();
    p.PriceDeci = EditPriceDeci->currentIndex();
    p.SumDeci = EditSumDeci->currentIndex();
    bool ok = false;
    // An empty field saves a rate of 0; otherwise ok records whether the text parsed.
    p.TaxRate = EditTaxRate->text().trimmed().isEmpty() ? 0 : EditTaxRate->text().toDouble(&ok);
    if (!EditTaxRate->text().trimmed().isEmpty() && !ok)
        p.TaxRate = -1;  // refused by the save with its message
    p.ReportTitle = EditReportTitle->text();
    // An empty or unparsable length gives 0, since toInt returns 0 on failure.
    p.BillLen = EditBillLen->text().toInt();
    p.IfExcess = ChkExcess->isChecked();
    p.IfBackup = ChkBackup->isChecked();
    p.IfTaxPrice = ChkTaxPrice->isChecked();
    p.IfAlert = ChkAlert->isChecked();
    // The lambda hands params::Save's refusal text back to RunSave, and the catalog flag is
    // written only when that text is empty, so a refused save changes neither store. When RunSave
    // returns false, the dialog stays open and the login context is left as it was.
    if (!RunSave([&] {
            const QString refused = params::Save(DMSystem().SysConn(), Login().AcctName, p);
            if (refused.isEmpty())
                AccountSetCatalog::setOnePc(DMSystem().AcctConn(), Login().AcctCode,
                                            ChkOnePc->isChecked());
            return refused;
        }))
        return;
    // Applied only after a successful save, so the running session and the stored parameters
    // agree.
    params::Apply(p, Login());
    accept();
}

void TFrmParameter::BtMakeCodesClick() {
    // The lists are processed in this order, Goods, Client, Supplier, whatever the order of the
    // boxes on screen; each string is passed as the table argument.
    const std::pair<QCheckBox*, QString> lists[] = {{ChkGoods, QStringLiteral("Goods")},
                                                    {ChkClient, QStringLiteral("Client")},
                                                    {ChkSupplier, QStringLiteral("Supplier")}};
    try {
        for (const auto& [box, table] : lists) {
            if (!box->isChecked())
                continue;
            // The callback sets the bar's maximum to the list's count on every call, so each list
            // restarts the bar; e.g. index 40 of count 200 shows 20%.
            params::MakeSearchCodes(DMData().Conn(), table, [this](int index, int count) {
                ProgressBar1->setMaximum(count);
                ProgressBar1->setValue(index);
            });
        }
    } catch (const db::DbError& e) {
        // A database error stops the lists not yet processed and no success message is shown;
        // lists already finished keep their codes.
        ui::error(QString(), e.message());
        return;
    }
    ui::information(QString(), QStringLiteral("生成成功!"));
}
