/*
 * The main MDI window. The constructor builds the status panels, the MDI keys and the menus, and
 * registers bill viewers per bill-number prefix and a report shower, so bills and reports
 * elsewhere open as children here. Each menu item is kept in m_items, and its QAction finds it by
 * handler name when triggered. RunItem then checks the right, warns about a closed month and runs
 * the action. ShowChildForm opens every child: it reuses a matching window or makes one, sized to
 * its grids and cascaded. The login runs queued after the first show (InitForm), a re-login runs
 * through NChangeAccountClick, and closeEvent asks, offers the backup and writes the exit log.
 */
#include "shell/windows/FrmMain.h"

#include "base/AccountSetChooser.h"
#include "base/BillViewers.h"
#include "base/CostColumns.h"
#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "components/data/KZGrids.h"
#include "forms/FrmBaseD.h"
#include "masterdata/windows/FrmAccountData.h"
#include "masterdata/windows/FrmChangePrice.h"
#include "masterdata/windows/FrmCodeListData.h"
#include "masterdata/windows/FrmDepartmentData.h"
#include "masterdata/windows/FrmGoodsData.h"
#include "masterdata/windows/FrmOperationerData.h"
#include "masterdata/windows/FrmPartnerData.h"
#include "masterdata/windows/FrmPayModeData.h"
#include "masterdata/windows/FrmSortData.h"
#include "masterdata/windows/FrmStorageData.h"
#include "money/windows/FrmBaseOther.h"
#include "money/windows/FrmFundGet.h"
#include "money/windows/FrmOtherBank.h"
#include "platform/db/DbError.h"
#include "platform/text/IniFile.h"
#include "platform/ui/MessageService.h"
#include "platform/windows/DialogRunner.h"
#include "platform/windows/PrinterSettings.h"
#include "reports/MonthClosing.h"
#include "reports/windows/ReportRegistry.h"
#include "shell/LoginLogic.h"
#include "shell/windows/FrmBackup.h"
#include "shell/windows/FrmClearData.h"
#include "shell/windows/FrmLog.h"
#include "shell/windows/FrmLogin.h"
#include "shell/windows/FrmMainIDE1.h"
#include "shell/windows/FrmMonthStat.h"
#include "shell/windows/FrmParameter.h"
#include "shell/windows/FrmRightSet.h"
#include "shell/windows/FrmUpData.h"
#include "stock/windows/FrmBillIn.h"
#include "stock/windows/FrmBillInT.h"
#include "stock/windows/FrmBillOut.h"
#include "stock/windows/FrmBillOutT.h"
#include "stock/windows/FrmFirstStock.h"
#include "stock/windows/FrmStockBills.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrinter>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// The caption and first status text until the login sets the set's own caption.
const QString kTitle = QStringLiteral("栖木进销存管理系统6.0");

// A modal dialog of the menu: created with the main window as owner, shown, released.
template <class T>
std::function<void()> modal(QWidget* owner) {
    // Each trigger makes a fresh dialog, owned by the main window, that lives only until exec
    // returns.
    return [owner] {
        T dlg(owner);
        ui::DialogRunner::instance().exec(&dlg);
    };
}

// An MDI child of the menu: opened once, brought to the front when already open.
template <class T>
std::function<void()> child(TFrmMain* main) {
    // The same shape for children: the lambda defers to ShowChildForm<T>, which reuses an open
    // window.
    return [main] { main->ShowChildForm<T>(); };
}

// The handler becomes the QAction's object name, by which Action, Click and enableStockBillItems
// find it. An empty right makes RunItem skip the right check.
MenuItem item(const char* caption, const char* handler, std::function<void()> action = {},
              const char* module = "", const char* right = "") {
    MenuItem m;
    m.caption = QString::fromUtf8(caption);
    m.handler = QString::fromLatin1(handler);
    m.action = std::move(action);
    m.module = QString::fromLatin1(module);
    m.right = QString::fromLatin1(right);
    return m;
}

MenuItem billItem(const char* caption, const char* handler, std::function<void()> action = {}) {
    MenuItem m = item(caption, handler, std::move(action));
    // monthGuard makes RunItem show the closed-month note before the bill window opens.
    m.monthGuard = true;
    return m;
}

// A report of the menu: its browse right, then the registry opens it by its module code.
MenuItem report(QWidget* owner, const char* caption, const char* handler, const char* module) {
    const QString code = QString::fromLatin1(module);
    // The module code serves twice: as the module whose RBrow right RunItem checks, and as the key
    // openReport opens.
    return item(
        caption, handler, [owner, code] { reports::openReport(code, owner); }, module, "RBrow");
}

// A report every user may open: no right is checked.
MenuItem reportForAll(QWidget* owner, const char* caption, const char* handler,
                      const char* module) {
    MenuItem m = report(owner, caption, handler, module);
    // With an empty right, RunItem checks nothing, while the module code still opens the report.
    m.right.clear();
    return m;
}

QString iniPath() {
    // ExeDir is joined without a separator, so it is expected to end with one.
    return Login().ExeDir + QStringLiteral("ConSQL.ini");
}
}  // namespace

// Q_INIT_RESOURCE cannot be used inside a namespace, so it sits at global scope outside the
// anonymous namespace.
static void initShellResources() {
    Q_INIT_RESOURCE(shell);
}

QIcon ProgramIcon() {
    // Built once on the first call, which also registers the resources before the picture's path
    // is read.
    static const QIcon icon = [] {
        initShellResources();
        return QIcon(QStringLiteral(":/pictures/jxc.png"));
    }();
    return icon;
}

// For each visible table, this is the width needed to show all columns without scrolling sideways:
// header length, vertical header if shown, both frame edges and a vertical scrollbar. The largest
// shortfall is returned. Example: 600 + 30 + 2×1 + 16 = 648 against a table 560 wide gives 88.
int ColumnsWidthShort(QWidget* window) {
    int shortBy = 0;
    for (QTableView* t : window->findChildren<QTableView*>()) {
        // Hidden tables, and tables not yet given a width, are skipped.
        if (!t->isVisibleTo(window) || t->width() <= 0)
            continue;
        const int need = t->horizontalHeader()->length() +
                         (t->verticalHeader()->isVisible() ? t->verticalHeader()->width() : 0) +
                         2 * t->frameWidth() + t->verticalScrollBar()->sizeHint().width();
        // Starting from 0, tables with room to spare never make the result negative.
        shortBy = std::max(shortBy, need - t->width());
    }
    return shortBy;
}

// Names come from three environment variables in order, duplicates dropped. An XMODIFIERS value
// "@im=name" contributes "name".
QStringList InstalledInputMethods() {
    QStringList names;
    for (const char* var : {"QT_IM_MODULE", "GTK_IM_MODULE", "XMODIFIERS"}) {
        QString v = qEnvironmentVariable(var).trimmed();
        if (v.startsWith(QStringLiteral("@im=")))
            v = v.mid(4);
        if (!v.isEmpty() && !names.contains(v))
            names << v;
    }
    return names;
}

TFrmMain::TFrmMain(IAccountSetChooser* chooser, QWidget* parent)
    : QMainWindow(parent), m_chooser(chooser), m_end([] { QApplication::exit(0); }) {
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(kTitle);
    setWindowIcon(ProgramIcon());
    // cacheKey tells whether the application already has this icon; otherwise it is set for every
    // window.
    if (QApplication::windowIcon().cacheKey() != ProgramIcon().cacheKey())
        QApplication::setWindowIcon(ProgramIcon());
    setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 9));
    MdiArea = new QMdiArea(this);
    MdiArea->setObjectName(QStringLiteral("MdiArea"));
    MdiArea->setBackground(QColor(128, 128, 128));
    // A closed window gives the front to the one used before it, not to the first opened (the
    // navigation picture).
    MdiArea->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    setCentralWidget(MdiArea);
    // The first two panels have fixed widths; the last has a minimum and stretches.
    const int widths[] = {250, 250, 180};
    for (int i = 0; i < 3; ++i) {
        StatusPanel[i] = new QLabel(this);
        StatusPanel[i]->setAlignment(Qt::AlignCenter);
        StatusPanel[i]->setMinimumWidth(widths[i]);
        StatusPanel[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // The last panel takes the rest of the bar.
        if (i < 2)
            StatusPanel[i]->setFixedWidth(widths[i]);
        statusBar()->addWidget(StatusPanel[i], i == 2 ? 1 : 0);
    }
    StatusPanel[0]->setText(kTitle);
    // The keys of MDI programs: close the active window, move to the next or previous one.
    const std::pair<QKeySequence, std::function<void()>> keys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_F4),
         [this] {
             if (QMdiSubWindow* sub = MdiArea->activeSubWindow())
                 sub->close();
         }},
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), [this] { MdiArea->activateNextSubWindow(); }},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
         [this] { MdiArea->activatePreviousSubWindow(); }},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
         [this] { MdiArea->activatePreviousSubWindow(); }},
    };
    for (const auto& [key, run] : keys) {
        auto* shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, this, run);
        // The sub-window's own system menu names Ctrl+F4 too; either way the key closes.
        connect(shortcut, &QShortcut::activatedAmbiguously, this, run);
    }
    buildMenus();
    enableStockBillItems();
    // The lock's 退出系统 ends through endProgram, so closeEvent accepts without questions. The
    // destructor restores the plain quit.
    SetProgramExit([this] { endProgram(); });
    // Reports and money bills open the stock bills they name through these.
    bill::registerViewer(QStringLiteral("JH"), viewerOf<TFrmBillIn>());
    bill::registerViewer(QStringLiteral("XS"), viewerOf<TFrmBillOut>());
    // Reports and stock bills open the money bills they name through these.
    registerMoneyViewers();
    registerStockBillViewers();
    // A bill window told that its month is closed names the set the year went to.
    SetCarriedYearLookup(
        [](int year) { return reports::MonthClosing(DMData().Conn()).carriedInto(year); });
    bill::registerViewer(QStringLiteral("JT"), viewerOf<TFrmBillInT>());
    bill::registerViewer(QStringLiteral("XT"), viewerOf<TFrmBillOutT>());
    // Every report opens as a child of this window, once per module code.
    reports::setReportShower([this](const QString& module, const std::function<QWidget*()>& make) {
        return ShowChildForm(
            [module](QWidget* w) {
                auto* r = qobject_cast<TMDIBaseQuery*>(w);
                return r && r->ModuleCode().compare(module, Qt::CaseInsensitive) == 0;
            },
            make);
    });
}

template <class T>
bill::Viewer TFrmMain::viewerOf() {
    // Records whether a window of T was open before the call. The bill is shown in the opened or
    // reused window. If ViewBill fails in a window opened just for it, that window closes again,
    // so a failed lookup leaves no new window. The result tells whether the bill was shown.
    return [this](const QString& no, bill::ViewMode mode) {
        bool open = false;
        for (QMdiSubWindow* sub : MdiArea->subWindowList())
            open = open ||
                   (sub->widget() && sub->widget()->metaObject()->inherits(&T::staticMetaObject));
        T* w = ShowChildForm<T>();
        if (w->ViewBill(no, mode))
            return true;
        if (!open)
            w->CloseWindow();
        return false;
    };
}

void TFrmMain::registerMoneyViewers() {
    bill::registerViewer(QStringLiteral("SK"), viewerOf<TFrmFundGet>());
    bill::registerViewer(QStringLiteral("FK"), viewerOf<TFrmFundPay>());
    bill::registerViewer(QStringLiteral("FY"), viewerOf<TFrmOtherFare>());
    bill::registerViewer(QStringLiteral("QS"), viewerOf<TFrmOtherInCome>());
    bill::registerViewer(QStringLiteral("QZ"), viewerOf<TFrmOtherOutCome>());
    // The bank bill is a dialog: it shows the bill read-only until 新增 or 删除.
    bill::registerViewer(QStringLiteral("YH"), [this](const QString& no) {
        // The browse right is checked first; a refusal returns false without opening anything.
        if (!DMSystem().CheckRight(QStringLiteral("FrmOtherBank"), QStringLiteral("RBrow"), true))
            return false;
        TFrmOtherBank dlg(this);
        // An unknown number returns false and the dialog never runs.
        if (!dlg.ShowBillNo(no))
            return false;
        ui::DialogRunner::instance().exec(&dlg);
        return true;
    });
}

TFrmMain::~TFrmMain() {
    // Every registration here holds lambdas capturing this; they are dropped so nothing calls into
    // a destroyed window.
    bill::clearViewers();
    reports::setReportShower({});
    SetProgramExit([] { QApplication::exit(0); });
}

void TFrmMain::buildMenus() {
    QMenuBar* bar = menuBar();
    auto system = QList<MenuItem>{
        item(
            "重新登录", "NChangeAccount", [this] { NChangeAccountClick(); }, "SysLogin", "Rrun"),
        item("更换口令", "NChangePassword", modal<TFrmChangePassword>(this), "FrmChangePassword",
             "Rrun"),
        item("操作员及权限", "NOperatorRight", modal<TFrmRightSet>(this), "FrmRightSet", "Rrun"),
        item(
            "帐套参数", "NParameter",
            [this] {
                TFrmParameter dlg(this);
                ui::DialogRunner::instance().exec(&dlg);
                // The parameters may change the caption, so it is read again after the dialog.
                setWindowTitle(loginseq::MainCaption());
            },
            "FrmParameter", "Rrun"),
        item("打印设置", "NPrint",
             [this] {
                 // The choice is kept for later printing, also after a restart.
                 QPrinter printer;
                 // The printer starts from the saved settings, which are saved again only when the
                 // page setup is accepted. A failed write names the file.
                 print::applyPrinterSettings(printer);
                 QPageSetupDialog dlg(&printer, this);
                 if (ui::DialogRunner::instance().exec(&dlg) == QDialog::Accepted &&
                     !print::savePrinterSettings(printer))
                     ui::error(QString(),
                               QStringLiteral("无法写入配置文件: ") + print::printerSettingsFile());
             }),
        item("系统日志", "NLog", modal<TFrmLog>(this), "FrmLog", "Rrun"),
        item("优化系统", "N23", [] { CompactData(); }),
        item(
            "数据备份", "NBackup", [] { BackupData(); }, "SysBackup", "Rrun"),
        item(
            "数据恢复", "NRestore", [this] { RestoreData([this] { return CloseChildWindows(); }); },
            "SysRestore", "Rrun"),
        item("数据清理", "NClearData", modal<TFrmClearData>(this), "FrmClearData", "Rrun"),
        item("数据升级", "Nupdata", modal<TFrmUpData>(this), "SysRestore", "Rrun"),
        item("月结", "NMonStat", modal<TFrmMonthStat>(this), "FrmMonthStat", "Rrun"),
        item("反月结", "NMonstatT", modal<TFrmMonthStatRe>(this), "FrmMonthStatRe", "Rrun"),
        item("年结", "NYearStat", modal<TFrmYearStat>(this), "FrmYearStat", "Rrun"),
    };
    // A null parent with a title makes a menu on the bar.
    QMenu* sys = addMenu(nullptr, QStringLiteral("【系统 】"), system);
    sys->addSeparator();
    // Filled by SetInputMethods after the login.
    NSelectIme = sys->addMenu(QStringLiteral("打开输入法"));
    NSelectIme->setObjectName(QStringLiteral("NSelectIme"));
    sys->addSeparator();
    // An empty title puts the item straight into the system menu.
    addMenu(sys, {}, {item("退出", "NExit", [this] { close(); })});

    auto payMode = item("支付方式", "NPayModeSet", child<TFrmPayModeData>(this));
    // The item keeps its action and its place in m_items but is not shown.
    payMode.visible = false;
    addMenu(
        nullptr, QStringLiteral("【资料】"),
        {item("商品资料", "NGoodsSet", child<TFrmGoodsData>(this)),
         item("客户资料", "NClientSet", child<TFrmClientData>(this)),
         item("供应商资料", "NSupplierSet", child<TFrmSupplierData>(this)),
         item("部门资料", "NDepartmentData", child<TFrmDepartmentData>(this)),
         item("员工资料", "NOperationerSet", child<TFrmOperationerData>(this)),
         item("仓库资料", "NStorageSet", child<TFrmStorageData>(this)),
         item("商品类别", "NGoodsSort", modal<TFrmGoodsSort>(this)),
         item("客户类别", "NClientSort", modal<TFrmClientSort>(this)),
         item("供应商类别", "NSupplierSort", modal<TFrmSupplierSort>(this)), payMode,
         item("费用类型", "NFareSet", child<TFrmFareData>(this)),
         item("其他收支类型", "NOtherTypeSet", child<TFrmOtherTypeData>(this)),
         item("摘要设置", "N37", child<TFrmBriefSetData>(this)), item("期初库存", "NFirstStock"),
         item("期初现金银行", "NAccountSet", child<TFrmAccountData>(this))});
    addMenu(nullptr, QStringLiteral("【进销存】"),
            {billItem("进货入库", "Nin", child<TFrmBillIn>(this)),
             billItem("进货退货", "NInT", child<TFrmBillInT>(this)),
             billItem("销售出库", "NOut", child<TFrmBillOut>(this)),
             billItem("销售退货", "NOutT", child<TFrmBillOutT>(this)), billItem("调拨单", "NMove"),
             billItem("盘点单", "NCheck"), billItem("其他入库", "NOtherIn"),
             billItem("其他出库", "NOtherOut"), billItem("库存调价单(成本)", "NChgPrice")});
    addMenu(nullptr, QStringLiteral("【财务】"),
            {billItem("收款单", "NFundGet", child<TFrmFundGet>(this)),
             billItem("付款单", "NFundPay", child<TFrmFundPay>(this)),
             billItem("费用单", "NFundFare", child<TFrmOtherFare>(this)),
             billItem("其他收入", "NFundOtherIn", child<TFrmOtherInCome>(this)),
             billItem("其他支出", "NFundOtherOut", child<TFrmOtherOutCome>(this)),
             billItem("银行存取款", "NFundBank", modal<TFrmOtherBank>(this))});

    QMenu* books = bar->addMenu(QStringLiteral("【查帐】"));
    addMenu(books, QStringLiteral("单据查询"),
            {report(this, "业务单据", "N48", "frmQryBill"),
             report(this, "财务单据", "N49", "FrmQryFundBill")});
    addMenu(books, QStringLiteral("销售报表"),
            {report(this, "商品销售排行榜", "NOutGoodsList", "FrmOutGoodsList"),
             report(this, "客户销售排行榜", "NOutClientList", "FrmOutClientList"),
             report(this, "业务员销售排行榜", "NOutOperationerList", "FrmOutOperationerList"),
             report(this, "客户销售明细", "NQryOutClientDlt", "FrmOutClientDlt"),
             report(this, "客户销售汇总", "NQryOutClient", "FrmOutClient"),
             report(this, "商品销售明细", "NQryOutGoodsDlt", "FrmOutGoodsDlt"),
             report(this, "商品销售汇总", "NQryOutGoods", "FrmOutGoods"),
             report(this, "销售毛利明细", "N45", "FrmOutGainDlt"),
             report(this, "商品销售毛利", "NQryOutGain", "FrmOutGain"),
             report(this, "客户销售毛利", "NOutClientGain", "FrmOutClientGain"),
             report(this, "销售退货查询", "NQryOutBack", "FrmOutBack")});
    addMenu(books, QStringLiteral("进货报表"),
            {report(this, "供应商进货明细", "NQryInSupplierDlt", "FrmInSupplierDlt"),
             report(this, "供应商进货汇总", "NQryInSupplier", "FrmInSupplier"),
             report(this, "商品进货明细", "NQryInGoodsDlt", "FrmInGoodsDlt"),
             report(this, "商品进货汇总", "NQryInGoods", "FrmInGoods"),
             report(this, "业务员进货明细", "NQryInOperationerDlt", "FrmInOperationerDlt"),
             report(this, "业务员进货汇总", "NQryInOperationer", "FrmInOperationer"),
             report(this, "进货退货查询", "NQryInBack", "FrmInBack")});
    addMenu(books, QStringLiteral("库存报表"),
            {report(this, "实时库存明细", "NQryStockQuick", "FrmStock"),
             reportForAll(this, "实时库存汇总(商品)", "N34", "FrmStockZong"),
             report(this, "实时库存金额(仓库)", "N35", "FrmStockCang"),
             report(this, "进销存明细帐", "NQryStockDlt", "FrmStockDlt"),
             report(this, "进销存汇总帐", "NQryStockTotal", "FrmStockTotal"),
             report(this, "商品调拨查询", "NQryMoveGoods", "FrmMoveGoods"),
             report(this, "其他出库查询", "NQryOtherOutGoods", "FrmOtherOutGoods"),
             report(this, "其他入库查询", "NQryOtherInGoods", "FrmOtherInGoods"),
             report(this, "盘点盈亏查询", "N36", "FrmcheckGoods")});
    addMenu(books, QStringLiteral("现金银行"),
            {report(this, "现金银行日记帐", "NOtherBank", "frmBankDlt"),
             report(this, "现金银行余额", "N39", "FrmOtherAccount")});
    addMenu(books, QStringLiteral("应收帐"),
            {report(this, "客户应收款汇总", "NQryGetTotal", "FrmGet"),
             report(this, "客户应收款(对单)", "N5", "FrmGetNot")});
    addMenu(books, QStringLiteral("应付帐"),
            {report(this, "供应商应付款汇总", "NQryPayTotal", "FrmPay"),
             report(this, "供应商应付款(对单)", "N32", "FrmPayNot")});
    addMenu(books, QStringLiteral("流水帐"),
            {report(this, "客户流水账", "N20", "FrmClientAcct"),
             report(this, "供应商流水帐", "N21", "FrmSupplierAcct"),
             report(this, "销售收款明细", "NQryGetDlt", "FrmGetDlt"),
             report(this, "进货付款明细", "NQryPayDlt", "FrmPayDlt"),
             report(this, "费用日记帐", "NOtherFare", "FrmFareDlt"),
             report(this, "其他收支帐", "NOtherInCome", "FrmInComeDlt"),
             report(this, "银行存取款", "NOtherBankDlt", "FrmOtherBankDlt")});
    addMenu(books, QStringLiteral("统计报表"),
            {report(this, "经营状况分析(时间段)", "N57", "FrmMonGainstat1"),
             report(this, "月经营状况分析", "N50", "FrmMonGainstat"),
             report(this, "资产负债分析(时间段)", "N58", "FrmMonAcctStat1"),
             report(this, "月资产负债统计", "N53", "FrmMonAcctStat"),
             report(this, "月商品销售报表", "N46", "FrmMonsaleStat"),
             report(this, "月业务金额统计", "NQryMonStat", "FrmMonstat")});

    addMenu(
        nullptr, QStringLiteral("【辅助】"),
        {item("物价调整", "NChangePrice", modal<TFrmChangePrice>(this), "FrmChangePrice", "Rrun"),
         report(this, "库存报警", "NStockAlert", "FrmStockAlert")});
    auto help = item("帮助主题", "MenuItemContents", [] { OpenHelpFile(); });
    // F1 is bound as the action's shortcut, so it works wherever the menu is reachable.
    help.shortcut = QKeySequence(Qt::Key_F1);
    addMenu(nullptr, QStringLiteral("【帮助】"),
            {item("系统挂起", "N38", [] { LockScreen(); }), help,
             item("快捷导航", "N24", [this] { N24Click(); }),
             item("关于本软件...", "MenuItemAbout", [this] {
                 Taboutform box(this);
                 ui::DialogRunner::instance().exec(&box);
             })});
}

void TFrmMain::enableStockBillItems() {
    // The stock bills without a partner and the opening stock.
    const std::pair<const char*, std::function<void()>> windows[] = {
        {"NFirstStock", child<TFrmFirstStock>(this)}, {"NMove", child<TFrmBillMove>(this)},
        {"NCheck", child<TFrmBillCheck>(this)},       {"NOtherIn", child<TFrmBillOtherIn>(this)},
        {"NOtherOut", child<TFrmBillOtherOut>(this)}, {"NChgPrice", child<TFrmBillChgPrice>(this)}};
    // For each handler/opener pair, every item in m_items with that handler gets the opener and
    // its QAction is enabled. Triggers look items up by handler, so the new action is what runs.
    for (const auto& [handler, open] : windows)
        for (MenuItem& m : m_items)
            if (m.handler == QLatin1String(handler)) {
                m.action = open;
                // The re-pricing bill and the opening stock are entered and shown at cost: only
                // for a user who may see costs.
                if (m.handler == u"NChgPrice" || m.handler == u"NFirstStock")
                    m.action = [open] {
                        if (CheckCostRight(true))
                            open();
                    };
                if (QAction* a = Action(m.handler))
                    a->setEnabled(true);
            }
}

void TFrmMain::registerStockBillViewers() {
    const std::pair<const char*, bill::Viewer> viewers[] = {{"QJ", viewerOf<TFrmBillOtherIn>()},
                                                            {"QC", viewerOf<TFrmBillOtherOut>()},
                                                            {"DB", viewerOf<TFrmBillMove>()},
                                                            {"PD", viewerOf<TFrmBillCheck>()}};
    for (const auto& [prefix, view] : viewers)
        bill::registerViewer(QString::fromLatin1(prefix), view);
    // The re-pricing bill shows nothing but costs.
    bill::registerViewer(QStringLiteral("TJ"), [view = viewerOf<TFrmBillChgPrice>()](
                                                   const QString& no, bill::ViewMode mode) {
        return CheckCostRight(true) && view(no, mode);
    });
}

QMenu* TFrmMain::addMenu(QMenu* parent, const QString& title, const QList<MenuItem>& items) {
    QMenu* menu = parent;
    // An empty title adds the items to parent itself, which must then be non-null.
    if (!title.isEmpty())
        menu = parent ? parent->addMenu(title) : menuBar()->addMenu(title);
    for (const MenuItem& m : items) {
        // A copy is kept in m_items; a trigger runs the first item there with the same handler.
        m_items << m;
        QAction* a = menu->addAction(m.caption);
        a->setObjectName(m.handler);
        a->setVisible(m.visible);
        // An item without an action shows as disabled.
        a->setEnabled(static_cast<bool>(m.action));
        if (!m.shortcut.isEmpty())
            a->setShortcut(m.shortcut);
        const QString handler = m.handler;
        // Capturing the handler rather than the item lets later changes to m_items decide what
        // runs.
        connect(a, &QAction::triggered, this, [this, handler] {
            for (const MenuItem& it : std::as_const(m_items))
                if (it.handler == handler) {
                    RunItem(it);
                    return;
                }
        });
    }
    return menu;
}

QAction* TFrmMain::Action(const QString& handler) const {
    return findChild<QAction*>(handler);
}

bool TFrmMain::Click(const QString& handler) {
    QAction* a = Action(handler);
    // A missing or disabled action returns false; otherwise the item runs at once and true comes
    // back.
    if (!a || !a->isEnabled())
        return false;
    a->trigger();
    return true;
}

bool TFrmMain::RunItem(const MenuItem& item) {
    // A refused right returns false. Otherwise the result is true, even if the action throws.
    if (!item.right.isEmpty() && !DMSystem().CheckRight(item.module, item.right, true))
        return false;
    // A closed month's bills stay open to view and print; their changes are refused by the bills.
    if (item.monthGuard)
        CheckMonthOpen();
    if (item.action) {
        try {
            item.action();
        } catch (const db::DbError& e) {
            // Database errors are shown here; other exceptions pass on.
            ui::error(QString(), e.message());
        }
    }
    return true;
}

bool TFrmMain::CheckMonthOpen() {
    if (Login().MonthOpen)
        return true;
    // The closed-month text gets the note that bills can only be viewed and printed.
    ShowInfo(ClosedMonthText(
        loginseq::MonthClosedMessage(Login().SysDate) + QStringLiteral("\n单据只能查看和打印。"),
        Login().SysDate));
    return false;
}

QWidget* TFrmMain::ShowChildForm(const QMetaObject& cls, const std::function<QWidget*()>& make) {
    // cls is captured by reference, which holds because the predicate is used only within this
    // call.
    return ShowChildForm([&cls](QWidget* w) { return w->metaObject()->inherits(&cls); }, make);
}

QWidget* TFrmMain::ShowChildForm(const std::function<bool(QWidget*)>& isIt,
                                 const std::function<QWidget*()>& make) {
    // The wait cursor is restored on both return paths below.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (QMdiSubWindow* sub : MdiArea->subWindowList()) {
        QWidget* w = sub->widget();
        if (w && isIt(w)) {
            // The window may have been hidden, so both the frame and the widget are shown again.
            sub->show();
            w->show();
            MdiArea->setActiveSubWindow(sub);
            QApplication::restoreOverrideCursor();
            return w;
        }
    }
    QWidget* w = make();
    // Both the widget and its frame are deleted on close, so the next open makes a new window.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowIcon(ProgramIcon());
    const QMdiSubWindow* last = MdiArea->activeSubWindow();
    // (-1, -1) means no visible window to cascade from.
    const QPoint lastPos = last && last->isVisible() ? last->pos() : QPoint(-1, -1);
    const QSize wanted = w->size();  // the size the window gave itself
    QMdiSubWindow* sub = MdiArea->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(ProgramIcon());
    sub->show();
    if (!(sub->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized))) {
        // The frame's share of the size: the title bar and borders.
        const QSize frame = sub->size() - w->size();
        // Before the frame is on screen its client area has no size yet: no bound then.
        const QSize room = MdiArea->isVisible() ? MdiArea->viewport()->size()
                                                : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        // The window's own size, then wide enough for the columns of its grids; never larger
        // than the frame's client area.
        sub->resize((wanted + frame).boundedTo(room));
        if (w->layout())
            w->layout()->activate();
        // Only the width grows by the grids' shortfall; the height stays as the window chose.
        const QSize inner(w->width() + ColumnsWidthShort(w), w->height());
        const QSize size = (inner + frame).boundedTo(room);
        sub->resize(size);
        // The window is centred across and set a quarter of the spare height down. Example: room
        // 1000×700 and size 600×400 give (200, 75).
        QPoint pos = MdiArea->isVisible() ? QPoint((room.width() - size.width()) / 2,
                                                   (room.height() - size.height()) / 4)
                                          : QPoint(0, 0);
        if (lastPos.x() >= 0) {
            // Cascades from the window opened last, back to the corner when out of room.
            const int step = std::max(20, frame.height());
            pos = lastPos + QPoint(step, step);
            // A window that would pass the right or bottom edge starts again at the corner.
            if (pos.x() + size.width() > room.width() || pos.y() + size.height() > room.height())
                pos = QPoint(0, 0);
        }
        // Negative coordinates are clamped to 0.
        sub->move(std::max(0, pos.x()), std::max(0, pos.y()));
    }
    MdiArea->setActiveSubWindow(sub);
    QApplication::restoreOverrideCursor();
    return w;
}

void TFrmMain::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // Only the first show starts the login.
    if (m_started)
        return;
    m_started = true;
    // The login sequence runs once the window is on screen and the event loop turns.
    QMetaObject::invokeMethod(
        this, [this] { InitForm(); }, Qt::QueuedConnection);
}

void TFrmMain::endProgram() {
    // With m_ending set, closeEvent accepts without asking.
    m_ending = true;
    m_end();
}

bool TFrmMain::InitForm() {
    // Set here too, so a direct call also keeps showEvent from queuing a second login.
    m_started = true;
    const QString code = LoginUser();
    if (code.isEmpty()) {
        // Nobody logged in, so the program ends.
        endProgram();
        return false;
    }
    LoginContext& ctx = Login();
    // Today, unless the set's books start later (a new year's set entered before its first day).
    ConfirmBusinessDate(login::BusinessDateFor(DMSystem().SysConn(), Today(), Today()));
    // NChangeAccountClick asks for the date again when the day has changed since this.
    m_dateAskedOn = Today();
    try {
        loginseq::Enter(code);
        setWindowTitle(loginseq::MainCaption());
        m_userModules = loginseq::LoadUserModules();
    } catch (const db::DbError& e) {
        ui::error(QString(), e.message());
        // After a failed Enter the error is shown, and the status panels, navigation and input
        // methods are left unset.
        return true;
    }
    showStatus(false);
    ShowNavigation();
    ctx.CurrImeName =
        text::IniFile(iniPath()).value(QStringLiteral("LOCATE"), QStringLiteral("CurrImeName"));
    // CurrImeName is read first so the saved method shows checked.
    SetInputMethods(InstalledInputMethods());
    return true;
}

TFrmMainIDE1* TFrmMain::Navigation() const {
    // Null when the navigation picture is not open.
    for (QMdiSubWindow* sub : MdiArea->subWindowList())
        if (auto* nav = qobject_cast<TFrmMainIDE1*>(sub->widget()))
            return nav;
    return nullptr;
}

void TFrmMain::ShowNavigation() {
    QWidget* nav =
        ShowChildForm(TFrmMainIDE1::staticMetaObject, [this] { return new TFrmMainIDE1(this); });
    // A child's parent widget is its QMdiSubWindow.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(nav->parentWidget())) {
        // Close box only: the picture has a fixed size.
        sub->setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowCloseButtonHint);
        sub->move(1, 1);
    }
    // 1 after showing and 2 after N24Click closed it.
    NavState = 1;
}

void TFrmMain::N24Click() {
    // Toggles by what is on screen: a picture the user closed himself opens again.
    if (TFrmMainIDE1* nav = Navigation()) {
        nav->parentWidget()->close();
        NavState = 2;
        return;
    }
    ShowNavigation();
}

void TFrmMain::showStatus(bool relogin) {
    StatusPanel[1]->setText(loginseq::StatusUser());
    StatusPanel[2]->setText(loginseq::StatusAccount(relogin));
}

void TFrmMain::SetInputMethods(const QStringList& names) {
    NSelectIme->clear();
    for (const QString& name : names) {
        // & is doubled so it shows literally instead of marking a mnemonic; the data keeps the raw
        // name.
        QAction* a = NSelectIme->addAction(QString(name).replace(u'&', QStringLiteral("&&")));
        a->setData(name);
        a->setCheckable(true);
        a->setChecked(name == Login().CurrImeName);
        connect(a, &QAction::triggered, this, [this, a] { ImeMenuClick(a); });
    }
}

void TFrmMain::ImeMenuClick(QAction* item) {
    // The click has already flipped the item's check.
    if (item->isChecked()) {
        // The check marks are made exclusive by hand.
        for (QAction* other : NSelectIme->actions())
            if (other != item)
                other->setChecked(false);
        Login().CurrImeName = item->data().toString();
    } else {
        // Unchecking the checked entry leaves no input method chosen.
        Login().CurrImeName.clear();
    }
    // Saved on every click; a failed write is reported with the file's path.
    text::IniFile ini(iniPath());
    ini.setValue(QStringLiteral("LOCATE"), QStringLiteral("CurrImeName"), Login().CurrImeName);
    if (!ini.save())
        ui::error(QString(), QStringLiteral("无法写入配置文件: ") + iniPath());
}

bool TFrmMain::CloseChildWindows() {
    // Every window but the navigation picture is closed in turn. It stops at the first that
    // refuses, and the windows closed before it stay closed.
    for (QMdiSubWindow* sub : MdiArea->subWindowList())
        if (!qobject_cast<TFrmMainIDE1*>(sub->widget()) && !sub->close())
            return false;
    return true;
}

void TFrmMain::NChangeAccountClick() {
    // Without a chooser the menu entry does nothing.
    if (!m_chooser)
        return;
    LoginContext& ctx = Login();
    // The chooser writes the new set into the context, so the old one is kept to go back to.
    const QString oldName = ctx.AcctName, oldCode = ctx.AcctCode, oldPath = ctx.DataPath;
    if (!m_chooser->ChooseAccountSet())
        return;
    // The next user's rights apply to windows he opens himself: every window but the navigation
    // picture closes first (a bill being entered asks before it goes); one kept open keeps the
    // user where he was.
    if (!CloseChildWindows()) {
        ctx.AcctName = oldName;
        ctx.AcctCode = oldCode;
        ctx.DataPath = oldPath;
        return;
    }
    // Both modules are reopened on the path; err comes from the one that failed and is shown.
    auto connectTo = [](const QString& path) {
        QString err;
        if (DMData().Reopen(path, &err) && DMSystem().Reopen(path, &err))
            return true;
        ui::error(QString(), err);
        return false;
    };
    // Restores the old set. If reconnecting fails too, that error is shown as well.
    auto backToPrevious = [&] {
        ctx.AcctName = oldName;
        ctx.AcctCode = oldCode;
        ctx.DataPath = oldPath;
        connectTo(oldPath);
    };
    if (!connectTo(ctx.DataPath)) {
        backToPrevious();
        return;
    }
    const QString code = LoginUser();
    if (code.isEmpty()) {
        // Nobody logged in to the new set: the user stays where he was.
        backToPrevious();
        return;
    }
    // A new day since the business date was set: it is asked again. So it is when the set
    // entered does not take it (a new year's set starts after it), offering the set's own date.
    if (Today() != m_dateAskedOn ||
        !login::BusinessDateAllowed(DMSystem().SysConn(), ctx.SysDate)) {
        // On a new day, today is the starting point; otherwise the business date the new set
        // refused.
        const QDate from = Today() != m_dateAskedOn ? Today() : ctx.SysDate;
        ConfirmBusinessDate(login::BusinessDateFor(DMSystem().SysConn(), from, Today()));
        m_dateAskedOn = Today();
    }
    try {
        loginseq::Enter(code);
        m_userModules = loginseq::LoadUserModules();
    } catch (const db::DbError& e) {
        ui::error(QString(), e.message());
        // A failed Enter leaves the caption and status unchanged.
        return;
    }
    setWindowTitle(loginseq::MainCaption());
    // true makes the account panel show the re-login form.
    showStatus(true);
}

void TFrmMain::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        // Esc gives the frame the activation instead of closing anything.
        activateWindow();
        return;
    }
    // An Alt key that reaches the frame found the focus outside every child window (as a closed
    // dialog leaves it): it is the active child window's, never another's.
    if (QMdiSubWindow* sub = MdiArea->currentSubWindow(); sub && sub->widget())
        if (PressWindowMnemonic(sub->widget(), e))
            return;
    QMainWindow::keyPressEvent(e);
}

void TFrmMain::closeEvent(QCloseEvent* e) {
    LoginContext& ctx = Login();
    // Ending on purpose, or with nobody logged in, closes without questions.
    if (m_ending || ctx.UseCode.isEmpty()) {
        e->accept();
        return;
    }
    // Defaults to yes.
    if (!ui::askYesNo(QStringLiteral("提示！"), QStringLiteral("确定退出栖木进销存管理系统？"),
                      true)) {
        e->ignore();
        return;
    }
    // The business connection is closed before the backup question. Each path that keeps the
    // program open reopens it.
    DMData().Close();
    if (BackupOfferedAtExit()) {
        TFrmBackupExit dlg(this);
        // Esc on the backup question means the user stays.
        if (ui::DialogRunner::instance().exec(&dlg) == QDialog::Rejected) {
            QString err;
            if (!DMData().Reopen(ctx.DataPath, &err))
                ui::error(QString(), err);
            e->ignore();
            return;
        }
    }
    try {
        // A failed log write is shown, but the program still ends.
        DMSystem().WriteLog(QStringLiteral("系统"), QStringLiteral("退出"));
    } catch (const db::DbError& e2) {
        ui::error(QString(), e2.message());
    }
    DMSystem().Close();
    // Set before m_end so a close arriving through it passes straight through.
    m_ending = true;
    e->accept();
    m_end();
}

Taboutform::Taboutform(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("aboutform"));
    // No frame or title bar; a click anywhere accepts through mousePressEvent.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    SetBackground(this, Qt::white);
    auto* layout = new QVBoxLayout(this);
    auto* picture = new QLabel(this);
    picture->setPixmap(QPixmap(QStringLiteral(":/pictures/splash.png"))
                           .scaledToWidth(360, Qt::SmoothTransformation));
    layout->addWidget(picture);
    // The second line is the login context's CorpName.
    for (const QString& t : {QStringLiteral("更新日期:2005-11-30"), Login().CorpName}) {
        auto* l = new QLabel(t, this);
        l->setStyleSheet(QStringLiteral("color: white; background: rgb(241, 167, 63);"));
        layout->addWidget(l);
    }
    adjustSize();
}

void Taboutform::mousePressEvent(QMouseEvent*) {
    accept();
}
