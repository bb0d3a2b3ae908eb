/*
 * Tests for the report-printing window and the template editor, driven through scripted message
 * boxes and dialogs. Each fixture test opens an account set in a program directory and copies the
 * shipped templates into its Report folder. It inserts two AcctInfo rows, so the title data must
 * pick the row of this account set, and opens the window on the GoodsIn class with fixed master
 * and detail queries. A dialog is answered by a callback queued on `dialogs` before the command
 * that opens it; a message box takes an answer queued on `messages`. Printing passes the printer
 * dialog into a PDF, whose text pdftotext reads back and the checks compare with blanks squeezed
 * out. The last two tests drive the editor alone on a blank template.
 */
#include "PrintSupport.h"
#include "base/DataModules.h"
#include "base/LoginContext.h"
#include "forms/FrmReportSet.h"
#include "platform/data/DataSetModel.h"
#include "platform/ui/MessageService.h"
#include "platform/windows/DialogRunner.h"
#include "platform/windows/PreviewDialog.h"
#include "platform/windows/TemplateEditor.h"
#include "support/PrintToPdf.h"
#include "support/ProgramDir.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Writes a PNG of the widget into the folder named by JXC_SHOTS. When the variable is unset it
// does nothing, so the tests run the same without it.
void Shot(QWidget* w, const QString& name) {
    if (qEnvironmentVariableIsSet("JXC_SHOTS"))
        w->grab().save(qEnvironmentVariable("JXC_SHOTS") + u'/' + name + QStringLiteral(".png"));
}

// Each test gets a fresh program directory and a window already opened on the GoodsIn class. Tests
// that need other queries, rows or settings build a new window and call Open again.
class FrmReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The account name here must match the second AcctInfo row inserted below, or the title
        // dataset would find no company.
        dir.openAccountSet(QStringLiteral("测试"));
        // Puts GoodsIn.rmf, the class's starting template, into the Report folder so that Open
        // finds one template row for the class.
        CopyShippedTemplates(dir.path());
        // A row for another account comes first, so reading the first row would show the wrong
        // company. OpensTheClassTemplatesAndTheBillData checks that the row matching this account
        // set is the one used.
        DMSystem().SysConn().exec(
            QStringLiteral("insert into AcctInfo (AcctName, CorpName, ReportTitle) values "
                           "('其他', '别家', '别家报表'), (?, ?, ?)"),
            {QStringLiteral("测试"), QStringLiteral("栖木商贸"),
             QStringLiteral("栖木商贸有限公司")});
        // ReportClass, MasterSql and DetailSql are set before Open, which reads them. The five
        // placeholders of the master query take the five values in order.
        frm = std::make_unique<TFrmReport>();
        frm->ReportClass = QStringLiteral("GoodsIn");
        // The columns of the purchase bill's header print query.
        frm->MasterSql = {
            QStringLiteral("select ? as 单号, ? as 录单日期, ? as 供应商, "
                           "? as 业务员, '' as 票号, 200.0 as 付款额, "
                           "'001' as 付款帐号, 15.5 as 总数量, 1234.56 as 总金额, "
                           "? as 操作员"),
            {QStringLiteral("JH260305001"), QStringLiteral("2026-03-05"),
             QStringLiteral("东方五金"), QStringLiteral("张三"), QStringLiteral("系统管理员")}};
        // Columns of the purchase bill's line print query (the template lists the ones it shows).
        frm->DetailSql = {QStringLiteral("select 'G001' as 商品编码, '螺丝' as 商品名称及规格, "
                                         "10.0 as 数量, 1000.0 as 金额 union all "
                                         "select 'G002', '螺母', 5.5, 234.56"),
                          {}};
        // Loads the class's template rows and runs both print queries into the window's print
        // data.
        frm->Open();
    }
    // The window goes first, while the data modules it reads from are still open. Closing both
    // modules leaves the next test to open them afresh.
    void TearDown() override {
        frm.reset();
        DMData().Close();
        DMSystem().Close();
    }
    // Path of a file in the program directory's Report folder, where template files live.
    QString Report(const QString& name) const { return dir.file(QStringLiteral("Report/") + name); }
    // Agrees to have the default put back and opens the designer: true when it opened on the
    // purchase slip's template.
    bool DesignAfterAgreeing() {
        // Clears earlier requests and queues answer 0, the first button, for the question about
        // putting the default template back.
        messages.clear();
        messages.answer(0);
        bool designed = false;
        // The callback runs when the designer shows. It records whether the editor loaded the
        // class template by its title, then rejects the dialog so BtDesignClick returns. If no
        // dialog opens, `designed` stays false.
        dialogs.onNext([&](QDialog* d) {
            const auto* editor = qobject_cast<print::TemplateEditor*>(d);
            designed = editor && editor->reportTemplate().title == QStringLiteral("进货入仓单");
            d->reject();
        });
        frm->BtDesignClick();
        return designed;
    }
    // The F9, F10 and Esc shortcuts are sent to the grid, the window's focus widget in these
    // tests.
    void Key(int key) { QTest::keyClick(frm->Grid(), static_cast<Qt::Key>(key)); }
    // Prints through the printer dialog into a PDF file and returns its text.
    QString PrintToPdf(const std::function<void()>& command) {
        // The old PDF is removed first, so a file left by an earlier print cannot pass for this
        // one. An empty result means the command printed nothing.
        const QString pdf = dir.file(QStringLiteral("printed.pdf"));
        QFile::remove(pdf);
        // Queues the printer dialog's answer so the next print goes into the PDF file.
        printNextToPdf(dialogs, pdf);
        command();
        return QFile::exists(pdf) ? PdfText(pdf) : QString();
    }

    // The program directory the account set and templates live in. Report() and PrintToPdf build
    // their paths on it.
    ProgramDir dir;
    // Stand in for message boxes: they record each request and give the queued answers.
    ui::ScriptedMessages messages;
    // Stand in for modal dialogs: they record the titles shown and run the queued callbacks.
    ui::ScriptedDialogs dialogs;
    // Declared last, so it is destroyed before the scripted services it talks to.
    std::unique_ptr<TFrmReport> frm;
};

}  // namespace

// Only the shipped GoodsIn template exists, so the grid holds one row. Its two columns, number and
// name, are read-only and have fixed widths.
TEST_F(FrmReportTest, OpensTheClassTemplatesAndTheBillData) {
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("报表打印"));
    ASSERT_EQ(frm->Rows().recordCount(), 1);
    EXPECT_EQ(frm->Rows().text(QStringLiteral("ReportName")), QStringLiteral("进货入仓单"));
    const QAbstractItemModel* model = frm->Grid()->model();
    ASSERT_EQ(model->columnCount(), 2);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("序号"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("报表名称"));
    // Editing happens only through the add and edit commands, not by typing into the grid.
    EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_EQ(frm->Grid()->columnWidth(0), 38);
    EXPECT_EQ(frm->Grid()->columnWidth(1), 324);
    // The title dataset stands on this account set's parameters.
    const data::DataSet* title = frm->PrintData().Find(QStringLiteral("RTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(QStringLiteral("CorpName")), QStringLiteral("栖木商贸"));
    ASSERT_NE(frm->PrintData().Find(QStringLiteral("Rprintdlt")), nullptr);
    // Rprintdlt holds the detail query's rows: the union yields two lines.
    EXPECT_EQ(frm->PrintData().Find(QStringLiteral("Rprintdlt"))->recordCount(), 2);
    frm->resize(440, 300);
    Shot(frm.get(), QStringLiteral("frm-report"));
}

// F9 opens the preview on the first template; F10 prints it without the preview.
TEST_F(FrmReportTest, F9PreviewsAndF10PrintsTheFirstTemplate) {
    QString pageText;
    // Runs when the preview shows. It finds the page label, the label starting with 第, so the page
    // count can be checked after the dialog closes.
    dialogs.onNext([&](QDialog* d) {
        auto* preview = qobject_cast<print::PreviewDialog*>(d);
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->currentPage(), 0);
        for (const QLabel* l : d->findChildren<QLabel*>()) {
            if (l->text().startsWith(u'第'))
                pageText = l->text();
        }
        Shot(d, QStringLiteral("preview"));
    });
    Key(Qt::Key_F9);
    // Exactly one dialog was shown, the preview, by its window title.
    EXPECT_EQ(dialogs.shown(), QStringList{QStringLiteral("报表预览")});
    EXPECT_EQ(pageText, QStringLiteral("第 1 页 / 共 1 页"));

    // Squeezed drops every blank, so the expected strings carry no spaces.
    const QString text = Squeezed(PrintToPdf([&] { Key(Qt::Key_F10); }));
    // The total 1234.56 appears twice: as "1,234.56" with thousands grouping, and in capitals. In
    // the capitals the higher places come first with no digit, then the ￥ mark, then 壹仟贰佰叁拾肆元伍角陆分.
    for (const char* want : {"栖木商贸有限公司", "进货入仓单", "单号:JH260305001",
                             "日期:2026-03-05", "供应商:东方五金", "商品名称", "螺母", "234.56",
                             "金额大写:仟佰拾￥万壹仟贰佰叁拾肆元伍角陆分", "总金额:1,234.56",
                             "操作员:系统管理员", "第1页/共1页"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(want))) << want << "\n" << text.toStdString();
    // An error mark would mean some expression in the template could not be evaluated.
    EXPECT_FALSE(text.contains(print::errorMark()));
    // No message box was needed to preview or print.
    EXPECT_TRUE(messages.requests().isEmpty());
}

// A stock-take slip: its figures with the account's decimals, the lines' as well as the
// totals', whether the sum comes as a whole number or not; a loss in capitals with its sign right
// after the mark.
TEST_F(FrmReportTest, SlipFiguresTakeTheAccountsDecimals) {
    // Set before the new window is built, so Open reads 3 quantity decimals and 4 price decimals.
    // For example 54 prints as 54.000, 50.5 as 50.500 and 3.6286 as 3.6286. Amounts keep two
    // decimals, so -12.7 prints as -12.70.
    DMSystem().SysConn().exec(
        QStringLiteral("update AcctInfo set QuantDeci = 3, PriceDeci = 4 where AcctName = ?"),
        {QStringLiteral("测试")});
    frm = std::make_unique<TFrmReport>();
    frm->ReportClass = QStringLiteral("GoodsCheck");
    frm->MasterSql = {QStringLiteral("select 'PD260305001' as 单号, '2026-03-05' as 录单日期, "
                                     "54 as 帐面数量, 50.5 as 实际数量, -3.5 as 盈亏数量, "
                                     "-12.7 as 盈亏金额, '张三' as 操作员, '李四' as 业务员"),
                      {}};
    frm->DetailSql = {
        QStringLiteral("select 1 as 序号, 'G001' as 商品编码, '螺丝' as 商品名称及规格, "
                       "'个' as 单位, 54 as 帐面数量, 50.5 as 实际数量, "
                       "-3.5 as 盈亏数量, 3.6286 as 成本价, -12.7 as 盈亏金额"),
        {}};
    frm->Open();
    const QString text = Squeezed(PrintToPdf([&] { Key(Qt::Key_F10); }));
    // In the capitals the loss's sign 负 comes right after ￥, before the digits of 12.70.
    for (const char* want :
         {"帐面数量:54.000", "实际数量:50.500", "盈亏数量:-3.500", "盈亏金额:-12.70",
          "金额大写:仟佰拾万仟￥负壹拾贰元柒角零分", "54.000", "3.6286", "-12.70"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(want))) << want << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(print::errorMark()));
    EXPECT_TRUE(messages.requests().isEmpty()) << messages.lastText().toStdString();
}

// Rejecting the printer dialog ends the print: the queued callback was used up, and no PDF was
// written.
TEST_F(FrmReportTest, CancelledPrinterDialogPrintsNothing) {
    dialogs.onNext([](QDialog* d) { d->reject(); });
    frm->BtPrintClick();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("printed.pdf"))));
}

// An added or renamed row stays in the window's data set in Insert or Edit state until the row is
// left. Only then is it written to the templates table.
TEST_F(FrmReportTest, AddAndRenameAreStoredWhenTheRowIsLeft) {
    data::DataSet& rows = frm->Rows();
    QAbstractItemModel* model = frm->Grid()->model();
    // The editor widget is looked up through the grid, so the window must be shown.
    frm->show();
    // The commands open the name cell's editor; typing and Enter store the text in the row.
    auto typeName = [&](const QString& name) {
        // The add and edit commands put a QLineEdit on the current cell; a null editor means the
        // command opened none.
        auto* editor =
            qobject_cast<QLineEdit*>(frm->Grid()->indexWidget(frm->Grid()->currentIndex()));
        ASSERT_NE(editor, nullptr);
        editor->setText(name);
        QTest::keyClick(editor, Qt::Key_Return);
    };
    // The new row goes after the one existing row, so it is row 1.
    frm->BtAddClick();
    EXPECT_EQ(rows.state(), data::DataSetState::Insert);
    EXPECT_EQ(rows.currentRow(), 1);
    typeName(QStringLiteral("简易格式"));
    EXPECT_EQ(rows.state(), data::DataSetState::Insert);  // still on the row
    // Reads the templates table directly, apart from the window, to see what is actually stored.
    ReportTemplates templates(DMData().Conn(), dir.file(QStringLiteral("Report")));
    EXPECT_EQ(templates.List(QStringLiteral("GoodsIn")).size(), 1);
    // Leaving the row stores it.
    frm->Grid()->setCurrentIndex(model->index(0, 1));
    EXPECT_EQ(rows.state(), data::DataSetState::Browse);
    QList<ReportTemplateRow> stored = templates.List(QStringLiteral("GoodsIn"));
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[1].ReportName, QStringLiteral("简易格式"));
    EXPECT_EQ(stored[1].ReportCode, QStringLiteral("GoodsIn2"));
    EXPECT_EQ(rows.valueAt(1, QStringLiteral("OrderId")).toInt(), 2);
    EXPECT_EQ(model->data(model->index(1, 0)).toString(), QStringLiteral("2"));

    // Renaming row 1: BtEditClick opens its editor. The preview click stores the rename before it
    // does anything else.
    frm->Grid()->setCurrentIndex(model->index(1, 1));
    frm->BtEditClick();
    typeName(QStringLiteral("带条码"));
    frm->BtPreviewClick();  // any command stores the row first
    EXPECT_EQ(templates.List(QStringLiteral("GoodsIn"))[1].ReportName, QStringLiteral("带条码"));
    Shot(frm.get(), QStringLiteral("frm-report-two"));

    // A row still being edited when the window closes is dropped.
    frm->BtAddClick();
    typeName(QStringLiteral("未保存"));
    frm->reject();
    EXPECT_EQ(templates.List(QStringLiteral("GoodsIn")).size(), 2);
}

// Two extra rows, GoodsIn2 and GoodsIn3, get copies of the starting template as their files, so
// three rows load.
TEST_F(FrmReportTest, DeleteKeepsTheFirstAsksAndRenumbers) {
    ReportTemplates templates(DMData().Conn(), dir.file(QStringLiteral("Report")));
    templates.Add(QStringLiteral("GoodsIn"), QStringLiteral("二"));
    templates.Add(QStringLiteral("GoodsIn"), QStringLiteral("三"));
    QFile(Report(QStringLiteral("GoodsIn.rmf"))).copy(Report(QStringLiteral("GoodsIn2.rmf")));
    QFile(Report(QStringLiteral("GoodsIn.rmf"))).copy(Report(QStringLiteral("GoodsIn3.rmf")));
    frm = std::make_unique<TFrmReport>();
    frm->ReportClass = QStringLiteral("GoodsIn");
    frm->Open();
    data::DataSet& rows = frm->Rows();
    ASSERT_EQ(rows.recordCount(), 3);

    // The first row is the class's own template and can never be deleted. An error message is
    // shown and all three rows stay.
    frm->BtDeleteClick();  // on the first row
    ASSERT_EQ(messages.requests().size(), 1);
    EXPECT_EQ(messages.lastText(), QStringLiteral("此报表不能删除"));
    EXPECT_EQ(messages.requests()[0].icon, ui::MsgIcon::Error);
    EXPECT_EQ(rows.recordCount(), 3);

    rows.moveTo(1);
    messages.clear();
    // Answering Cancel keeps the row; the question's default button is Cancel, button 1.
    messages.answer(ui::cancelText());
    frm->BtDeleteClick();
    ASSERT_EQ(messages.requests().size(), 1);
    EXPECT_EQ(messages.requests()[0].caption, QStringLiteral("提示！"));
    EXPECT_EQ(messages.requests()[0].text, QStringLiteral("是否确定删除此报表？"));
    EXPECT_EQ(messages.requests()[0].defaultButton, 1);  // Cancel is the default
    EXPECT_EQ(rows.recordCount(), 3);

    // With OK, row 1 (GoodsIn2) and its file go. The last row moves up to OrderId 2 but keeps its
    // code GoodsIn3 and its file. GoodsIn.rmf, the starting template, is never touched.
    messages.answer(ui::okText());
    frm->BtDeleteClick();
    ASSERT_EQ(rows.recordCount(), 2);
    EXPECT_EQ(rows.valueAt(1, QStringLiteral("OrderId")).toInt(), 2);
    EXPECT_EQ(rows.valueAt(1, QStringLiteral("ReportCode")).toString(), QStringLiteral("GoodsIn3"));
    EXPECT_FALSE(QFile::exists(Report(QStringLiteral("GoodsIn2.rmf"))));
    EXPECT_TRUE(QFile::exists(Report(QStringLiteral("GoodsIn3.rmf"))));
    EXPECT_TRUE(QFile::exists(Report(QStringLiteral("GoodsIn.rmf"))));
}

TEST_F(FrmReportTest, DesignStartsFromTheClassTemplateAndSavesToTheTemplatesOwnFile) {
    // The added row GoodsIn2 has no file of its own yet.
    ReportTemplates templates(DMData().Conn(), dir.file(QStringLiteral("Report")));
    templates.Add(QStringLiteral("GoodsIn"), QStringLiteral("二"));
    frm = std::make_unique<TFrmReport>();
    frm->ReportClass = QStringLiteral("GoodsIn");
    frm->DetailSql = {QStringLiteral("select 'G001' as 商品编码, 3.0 as 数量"), {}};
    frm->MasterSql = {QStringLiteral("select 'JH1' as 单号"), {}};
    frm->Open();
    // The design command works on the current row, row 1 here.
    frm->Rows().moveTo(1);
    // The starting template's bytes are kept, to show later that saving the design did not write
    // into it.
    QFile start(Report(QStringLiteral("GoodsIn.rmf")));
    ASSERT_TRUE(start.open(QIODevice::ReadOnly));
    const QByteArray startContent = start.readAll();
    start.close();

    dialogs.onNext([&](QDialog* d) {
        auto* editor = qobject_cast<print::TemplateEditor*>(d);
        ASSERT_NE(editor, nullptr);
        // The editor is pointed at the row's own file, though that file does not exist yet; its
        // content comes from the class template.
        EXPECT_EQ(editor->path(), Report(QStringLiteral("GoodsIn2.rmf")));
        // The copy of the class template is what the designer opens.
        EXPECT_EQ(editor->reportTemplate().title, QStringLiteral("进货入仓单"));
        // Adds a text item to band 0 and saves, so that the saved file differs from the starting
        // template.
        editor->selectBand(0);
        editor->addItem(print::ItemKind::Text);
        EXPECT_TRUE(editor->save());
        Shot(d, QStringLiteral("designer"));
    });
    frm->BtDesignClick();
    EXPECT_EQ(dialogs.pending(), 0);
    print::ReportTemplate saved;
    ASSERT_TRUE(saved.load(Report(QStringLiteral("GoodsIn2.rmf")), nullptr));
    // The new text item, last in band 0, carries the default text 文本.
    EXPECT_EQ(saved.bands[0].items.last().text, QStringLiteral("文本"));
    ASSERT_TRUE(start.open(QIODevice::ReadOnly));
    EXPECT_EQ(start.readAll(), startContent);
}

// Printing a bill does not let one change what its slip shows: the designer needs the module's own
// 修改 right (or the super user), and a saved design is logged.
TEST_F(FrmReportTest, DesignNeedsTheModulesEditRightAndIsLogged) {
    // A user 'op' with a duty other than super user gets a UserModule row for FrmBillIn. The
    // design right REdit starts as ㄨ.
    const db::Connection& sys = DMSystem().SysConn();
    sys.exec(
        QStringLiteral("insert into SystemUser (UseCode, UseName, Duty, Passwords) values "
                       "('op', '甲', '操作员', '')"));
    sys.exec(
        QStringLiteral("insert into UserModule (UseCode, ModuleId, ModuleName, RBrow, RAdd, "
                       "REdit, RDelete, RPrint, RRun) values ('op', 'FrmBillIn', '进货入库', "
                       "'√', '√', 'ㄨ', '√', '√', '⊙')"));
    // ModuleCode names the module whose rights decide whether the designer may open.
    frm->ModuleCode = QStringLiteral("FrmBillIn");
    Login().UseCode = QStringLiteral("op");
    Login().UseName = QStringLiteral("甲");
    // Every value of REdit other than '√' is refused with the same message and opens no dialog,
    // including ⊙ and an empty value.
    for (const char* edit : {"ㄨ", "⊙", ""}) {
        sys.exec(QStringLiteral("update UserModule set REdit = ? where UseCode = 'op'"),
                 {QString::fromUtf8(edit)});
        messages.clear();
        frm->BtDesignClick();
        EXPECT_TRUE(dialogs.shown().isEmpty()) << edit;
        EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("对不起,你没有修改权限!")}) << edit;
    }
    sys.exec(QStringLiteral("update UserModule set REdit = '√' where UseCode = 'op'"));
    dialogs.onNext([](QDialog* d) {
        auto* editor = qobject_cast<print::TemplateEditor*>(d);
        ASSERT_NE(editor, nullptr);
        editor->selectBand(0);
        editor->addItem(print::ItemKind::Text);
        EXPECT_TRUE(editor->save());
    });
    frm->BtDesignClick();
    EXPECT_EQ(dialogs.pending(), 0);
    // The log row holds the user's name, not the code, then "报表设计" with the file of row 0,
    // GoodsIn1.rmf, and the type 执行.
    EXPECT_EQ(sys.scalar(QStringLiteral("select UseCode || '|' || ModuleCode || '|' || Type from "
                                        "SystemLog where ModuleCode like '报表设计%'"))
                  .toString(),
              QStringLiteral("甲|报表设计 GoodsIn1.rmf|执行"));
}

TEST_F(FrmReportTest, MissingTemplateFilesAreReported) {
    // Without GoodsIn.rmf, the preview reports a missing report file and shows no dialog.
    QFile::remove(Report(QStringLiteral("GoodsIn.rmf")));
    frm->BtPreviewClick();
    EXPECT_TRUE(dialogs.shown().isEmpty());
    ASSERT_EQ(messages.requests().size(), 1);
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("报表文件不存在")));
    // A bad print query is reported, and the templates can still be managed.
    frm = std::make_unique<TFrmReport>();
    frm->ReportClass = QStringLiteral("GoodsIn");
    // A master query on a table that does not exist: Open reports one message, yet still loads the
    // template row.
    frm->MasterSql = {QStringLiteral("select * from NoSuchTable"), {}};
    messages.clear();
    frm->Open();
    EXPECT_EQ(messages.requests().size(), 1);
    EXPECT_EQ(frm->Rows().recordCount(), 1);
}

// A damaged template is no lock: preview, 设计 and 删除 offer the default template back, the
// damaged file kept aside.
TEST_F(FrmReportTest, ADamagedTemplateCanBePutBackToTheDefault) {
    // GoodsIn1.rmf is the first row's own file. Writing a JSON text cut short makes it fail to
    // load.
    const QString own = Report(QStringLiteral("GoodsIn1.rmf"));
    const auto damageOwn = [&] {
        QFile f(own);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\"bands\": [");
    };
    // A damaged file is kept aside under its name plus a suffix ending in .bad; this lists those
    // files.
    const auto keptAside = [&] {
        return QDir(dir.file(QStringLiteral("Report")))
            .entryList({QStringLiteral("GoodsIn1.rmf.*.bad")}, QDir::Files);
    };
    damageOwn();

    // Asked; "no" leaves the file as it is.
    messages.answer(1);
    frm->BtPreviewClick();
    ASSERT_EQ(messages.requests().size(), 1);
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("报表文件格式错误: ")));
    EXPECT_TRUE(messages.lastText().contains(QStringLiteral("是否恢复默认报表")));
    EXPECT_TRUE(QFile::exists(own));
    EXPECT_TRUE(dialogs.shown().isEmpty());

    // From the designer: put back, then designed from the class template.
    EXPECT_TRUE(DesignAfterAgreeing());
    ASSERT_EQ(keptAside().size(), 1);
    EXPECT_TRUE(messages.texts().last().contains(keptAside().first()));

    // 删除 of the first template puts it back too; the preview then prints.
    damageOwn();
    messages.clear();
    messages.answer(0);
    frm->BtDeleteClick();
    EXPECT_FALSE(QFile::exists(own));
    // Both damaged copies are kept under different names, even when written within the same
    // second.
    EXPECT_EQ(keptAside().size(), 2);  // the first one kept too, within the same second as well
    EXPECT_EQ(frm->Rows().recordCount(), 1);
    messages.clear();
    // The preview now loads the template with no message, and its dialog is the one consumed here.
    dialogs.onNext([](QDialog* d) { d->reject(); });
    frm->BtPreviewClick();
    EXPECT_TRUE(messages.requests().isEmpty()) << messages.lastText().toStdString();
    EXPECT_EQ(dialogs.pending(), 0);
}

// The starting template every slip prints with until it is designed, damaged: F9 offers it
// back, it is written anew from the program's copy, said so once, and the slip previews; the
// designer then opens on it as well.
TEST_F(FrmReportTest, ADamagedStartingTemplateIsPutBackFromTheProgram) {
    // GoodsIn.rmf is the class's starting template itself, not a row's own file.
    const QString start = Report(QStringLiteral("GoodsIn.rmf"));
    const auto damageStart = [&] {
        QFile f(start);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("{\"bands\": [");
    };
    const auto keptAside = [&] {
        return QDir(dir.file(QStringLiteral("Report")))
            .entryList({QStringLiteral("GoodsIn.rmf.*.bad")}, QDir::Files);
    };
    damageStart();
    frm->show();
    // Agreeing puts GoodsIn.rmf back from the program's copy; a second message says so and names
    // the kept file. The preview then shows.
    messages.answer(0);
    bool previewed = false;
    dialogs.onNext([&](QDialog* d) {
        previewed = qobject_cast<print::PreviewDialog*>(d) != nullptr;
        d->reject();
    });
    Key(Qt::Key_F9);
    EXPECT_TRUE(previewed);
    ASSERT_EQ(messages.texts().size(), 2) << messages.texts().join(u'|').toStdString();
    EXPECT_TRUE(messages.texts()[0].contains(QStringLiteral("是否恢复默认报表")));
    EXPECT_TRUE(messages.texts()[1].startsWith(QStringLiteral("已恢复默认报表")));
    ASSERT_EQ(keptAside().size(), 1);
    EXPECT_TRUE(messages.texts()[1].contains(keptAside().first()));
    // Putting back the starting template creates no own file for the first row.
    EXPECT_FALSE(QFile::exists(Report(QStringLiteral("GoodsIn1.rmf"))));
    // Readable by every user, as the installed templates are.
    EXPECT_EQ(QFile::permissions(start) & (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                           QFile::ReadOther | QFile::ExeOwner),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    Shot(frm.get(), QStringLiteral("frm-report-restored"));

    // From the designer: the damaged file is not copied to start from.
    damageStart();
    EXPECT_TRUE(DesignAfterAgreeing());
    EXPECT_EQ(messages.texts().size(), 2) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(keptAside().size(), 2);
    EXPECT_EQ(dialogs.pending(), 0);
}

// Esc closes the window as rejected.
TEST_F(FrmReportTest, EscClosesTheWindow) {
    frm->show();
    ASSERT_TRUE(frm->isVisible());
    Key(Qt::Key_Escape);
    EXPECT_FALSE(frm->isVisible());
    EXPECT_EQ(frm->result(), QDialog::Rejected);
}

// On a blank template bands 0 to 2 are title, header and lines. A footer goes after them at index
// 3, and a summary added later takes index 3, moving the footer to 4.
TEST(TemplateEditor, EditsBandsAndItemsAndAsksBeforeDroppingChanges) {
    ui::ScriptedMessages messages;
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("New.rmf"));
    auto lines = MakeDataSet({QStringLiteral("编码"), QStringLiteral("名称")},
                             {{QStringLiteral("A1"), QStringLiteral("甲")}});
    print::DataSources sources;
    sources.add(QStringLiteral("RPrint"), lines.get());
    print::TemplateEditor editor(path, print::ReportTemplate::blank(QStringLiteral("RPrint")),
                                 sources);
    EXPECT_FALSE(editor.isModified());
    const int footer = editor.addBand(print::BandType::Footer);
    EXPECT_EQ(footer, 3);  // after title, header and lines
    const int item = editor.addItem(print::ItemKind::Field);
    EXPECT_EQ(item, 0);
    const int summary = editor.addBand(print::BandType::Summary);
    EXPECT_EQ(summary, 3);  // before the footer
    EXPECT_EQ(editor.reportTemplate().bands[4].type, print::BandType::Footer);
    // Selecting item 0 of band 2, the lines band, and removing it leaves that band empty.
    editor.selectItem(2, 0);
    editor.removeSelected();
    EXPECT_TRUE(editor.reportTemplate().bands[2].items.isEmpty());
    EXPECT_TRUE(editor.isModified());
    // The editor can draw a preview of the template as it stands.
    EXPECT_FALSE(editor.previewImage().isNull());

    // Closing with changes asks; 取消 keeps the editor open, 否 drops the changes.
    editor.show();
    // Cancel keeps the editor open. No closes it without saving, so the file is never written.
    messages.answer(ui::cancelText());
    editor.reject();
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(messages.lastText(), QStringLiteral("报表已修改，是否保存？"));
    messages.answer(ui::noText());
    editor.reject();
    EXPECT_FALSE(editor.isVisible());
    EXPECT_FALSE(QFile::exists(path));
}

// The designer fits the screen, 1024 × 768 at least: its 关闭 can be reached, and at 1024 wide its
// property panel shows its fields whole across (only its height scrolls).
TEST(TemplateEditor, FitsTheScreenWithItsCloseButtonInReach) {
    // The editor on a blank template with one data column, shown at its natural size.
    QTemporaryDir tmp;
    auto lines = MakeDataSet({QStringLiteral("编码")}, {{QStringLiteral("A1")}});
    print::DataSources sources;
    sources.add(QStringLiteral("RPrint"), lines.get());
    print::TemplateEditor editor(tmp.filePath(QStringLiteral("New.rmf")),
                                 print::ReportTemplate::blank(QStringLiteral("RPrint")), sources);
    editor.show();
    // The width allowed is the screen's available width, but at least 1024, so a smaller test
    // screen still measures against 1024.
    const int room = std::max(editor.screen()->availableGeometry().width(), 1024);
    EXPECT_LE(editor.frameGeometry().width(), room);
    auto* close = editor.findChild<QPushButton*>(QStringLiteral("BtClose"));
    ASSERT_NE(close, nullptr);
    // The right edge of the close button, mapped into the editor, must lie within that width.
    EXPECT_LE(close->mapTo(&editor, QPoint(close->width(), 0)).x(), room);

    // processEvents lets the layout settle at 1024 × 740 before the panel is measured.
    editor.resize(1024, 740);
    QApplication::processEvents();
    auto* panel = editor.findChild<QScrollArea*>(QStringLiteral("Properties"));
    ASSERT_NE(panel, nullptr);
    if (qEnvironmentVariableIsSet("JXC_SHOTS"))
        editor.grab().save(qEnvironmentVariable("JXC_SHOTS") +
                           QStringLiteral("/designer-1024.png"));
    // No horizontal scrolling: the panel's contents fit the viewport's width.
    EXPECT_EQ(panel->horizontalScrollBar()->maximum(), 0);
    EXPECT_LE(panel->widget()->width(), panel->viewport()->width());
}
