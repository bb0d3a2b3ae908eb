/*
 * Tests of the list base, driven through StorageList and the ListBaseTest fixture. They cover
 * opening from the registered layout, the right checks on each command, deleting, sorting by
 * header clicks, printing through the report template, Excel export, saving and rebuilding the
 * layout, and closing inside an MDI area. Each test drives the window by clicks, Alt keys or menu
 * actions. It then checks the data set, the Storage table, the SystemLog rows, and what the
 * scripted messages and dialogs recorded. Callbacks and answers for dialogs and messages are
 * queued before the action that shows them.
 */
#include "ListFixture.h"
#include "components/data/KZExcelExport.h"
#include "forms/FrmSetInterface.h"
#include "platform/db/Transaction.h"
#include "platform/office/XlsxReader.h"
#include "platform/windows/PreviewDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include "support/PrintToPdf.h"
#include "support/TitleMenu.h"

namespace {

// Counts the log rows of one type under the window's caption and the logged-in user's name, so
// that entry and exit rows can be checked separately.
int LogRows(const QString& type) {
    return DMSystem()
        .SysConn()
        .scalar(QStringLiteral("select count(*) from SystemLog where ModuleCode = '仓库资料' "
                               "and UseCode = '系统管理员' and Type = ?"),
                {type})
        .toInt();
}

// The text of a PDF without blanks (pdftotext spaces characters as it likes).
QString PdfText(const QString& pdf) {
    // Runs pdftotext and has it write UTF-8 to standard output. A failed run or a run past 30
    // seconds is recorded as a test failure, but whatever was read is still returned.
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(30000) && p.exitCode() == 0) << pdf.toStdString();
    return QString::fromUtf8(p.readAllStandardOutput())
        .remove(QRegularExpression(QStringLiteral("\\s")));
}

// Finds an action by its exact text; a missing one records a failure and returns null.
QAction* MenuItem(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
        if (a->text() == text)
            return a;
    ADD_FAILURE() << text.toStdString();
    return nullptr;
}

}  // namespace

TEST_F(ListBaseTest, OpensFromItsLayoutAndLogsEntryAndExitUnderItsOwnName) {
    Open();
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("仓库资料"));
    EXPECT_EQ(frm->TableCode(), QStringLiteral("Storage"));
    EXPECT_EQ(frm->KeyColumn(), QStringLiteral("Id"));
    // All five rows in Id order, the order of InitForm's query.
    EXPECT_EQ(Ids(), QStringLiteral("K01,K02,K03,K04,K05"));
    EXPECT_TRUE(frm->DBGrid1->readOnly());
    const TKZDBGridColumns* cols = frm->DBGrid1->columns();
    // Only the three layout rows with IsVisible 1 become columns; IsStop and AutoId stay out.
    ASSERT_EQ(cols->count(), 3);
    const QStringList fields = {QStringLiteral("Id"), QStringLiteral("Name"),
                                QStringLiteral("Remarks")};
    const QStringList captions = {QStringLiteral("仓库编号"), QStringLiteral("仓库 名称"),
                                  QStringLiteral("备注")};
    const int widths[] = {80, 150, 120};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cols->item(i)->fieldName(), fields[i]);
        EXPECT_EQ(cols->item(i)->title()->caption(), captions[i]);
        EXPECT_EQ(cols->item(i)->width(), widths[i]);
    }
    EXPECT_EQ(frm->ChkAdd->text(), QStringLiteral("新增时编码自动增加"));
    EXPECT_EQ(frm->BtHelp->toolTip(), QStringLiteral("当前帮助"));
    const QList<QPair<QToolButton*, QString>> buttons = {
        {frm->BtAdd, QStringLiteral("新增(&A)|新增记录,快捷键[Alt+A]")},
        {frm->BtEdit, QStringLiteral("修改(&M)|修改当前记录,快捷键[Alt+M]")},
        {frm->BtDelete, QStringLiteral("删除(&D)|删除当前记录,快捷键[Alt+D]")},
        {frm->BtFind, QStringLiteral("查找(&F)|查找符合条件的记录,快捷键[Alt+F]")},
        {frm->BtPrint, QStringLiteral("打印(&P)|打印当前资料,快捷键[Alt+P]")},
        {frm->BtInterface, QStringLiteral("界面(&I)|调整表格大小及显示控制,快捷键[Alt+I]")},
        {frm->BtExit, QStringLiteral("关闭(E)|退出本窗口,快捷键[Alt+E]")}};
    for (const auto& [button, want] : buttons)
        EXPECT_EQ(button->text() + u'|' + button->toolTip(), want);
    QStringList printItems;
    for (const QAction* a : frm->PopupMenu2->actions())
        printItems << a->text();
    EXPECT_EQ(printItems, (QStringList{QStringLiteral("报表预览"), QStringLiteral("报表设计"),
                                       QStringLiteral("导出Excel")}));
    EXPECT_EQ(frm->Panel1->palette().color(QPalette::Window), QColor(220, 232, 251));
    EXPECT_EQ(frm->ToolBar1->palette().color(QPalette::Window), QColor(242, 228, 185));
    EXPECT_EQ(frm->DBGrid1->fixedColor(), QColor(242, 228, 185));

    // The log rows carry the window's own name, whatever another window set meanwhile.
    EXPECT_EQ(LogRows(QStringLiteral("进入")), 1);
    Login().CurrentModuleName = QStringLiteral("商品资料");
    frm->resize(560, 330);
    Shot(frm.get(), QStringLiteral("list-base"));
    QTest::keyClick(frm->DBGrid1, Qt::Key_Escape);  // the grid passes Esc on: the window closes
    EXPECT_FALSE(frm->isVisible());
    EXPECT_EQ(LogRows(QStringLiteral("退出")), 1);
    // Still one entry row, because closing adds only the exit row.
    EXPECT_EQ(LogRows(QStringLiteral("进入")), 1);
    EXPECT_TRUE(messages.requests().isEmpty()) << messages.lastText().toStdString();
}

TEST_F(ListBaseTest, AnUnregisteredListStaysOpenWithoutLayout) {
    sys().exec(QStringLiteral("delete from ModuleTable where ModuleCode = 'FrmStorageData'"));
    Open();
    EXPECT_TRUE(frm->isVisible());
    // The table code comes from ModuleTable, so with the row deleted it stays empty, and the
    // window still opens with no message.
    EXPECT_TRUE(frm->TableCode().isEmpty());
    EXPECT_TRUE(messages.requests().isEmpty());
    EXPECT_EQ(LogRows(QStringLiteral("进入")), 1);
}

TEST_F(ListBaseTest, EveryCommandChecksItsRight) {
    struct Case {
        const char* right;
        // A pointer to member, so each case takes its button from the window opened fresh in that
        // round.
        QToolButton* StorageList::*button;
        const char* refusal;
    };
    const Case cases[] = {
        {"RAdd", &StorageList::BtAdd, "对不起,你没有新增权限!"},
        {"REdit", &StorageList::BtEdit, "对不起,你没有修改权限!"},
        {"RDelete", &StorageList::BtDelete, "对不起,你没有删除权限!"},
        {"RBrow", &StorageList::BtFind, "对不起,你没有查询权限!"},
        {"RPrint", &StorageList::BtPrint, "对不起,你没有打印权限!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.right);
        // Only the case's right is refused: earlier rows are deleted before Refuse adds one, and a
        // new window is opened after the change.
        sys().exec(QStringLiteral("delete from UserModule where UseCode = 'Admin'"));
        Refuse(QString::fromLatin1(c.right));
        Open();
        messages.clear();
        QTest::mouseClick(frm.get()->*c.button, Qt::LeftButton);
        EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf8(c.refusal)});
        // No hook ran, no dialog opened and all five rows remain, so a refused delete deleted
        // nothing either.
        EXPECT_EQ(frm->adds + frm->edits, 0);
        EXPECT_TRUE(dialogs.shown().isEmpty());
        EXPECT_EQ(Ids(), QStringLiteral("K01,K02,K03,K04,K05"));
    }
    // Nor do the grid title menu's exports.
    for (const char* item : {"数据输出", "数据图表"}) {
        // The loop above ended with only RPrint refused, so these exports, and the print drop-down
        // below, run without the print right.
        messages.clear();
        EXPECT_TRUE(ChooseTitleMenuItem(frm->DBGrid1, QString::fromUtf8(item)));
        EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("对不起,你没有打印权限!")}) << item;
    }
    EXPECT_TRUE(dialogs.shown().isEmpty());
    // The print drop-down does not open without the print right.
    EXPECT_FALSE(frm->OpenPrintMenu());
    EXPECT_FALSE(frm->PopupMenu2->isVisible());

    // Granted: the concrete list's edit dialog opens; a double-click on the grid edits.
    sys().exec(QStringLiteral("delete from UserModule where UseCode = 'Admin'"));
    // With the UserModule rows deleted, every right is granted again; a new window picks that up.
    Open();
    messages.clear();
    AltKey(Qt::Key_A);
    QTest::mouseClick(frm->BtEdit, Qt::LeftButton);
    const QRect cell = frm->DBGrid1->visualRect(frm->DBGrid1->model()->index(1, 1));
    // Alt+A adds once, and the edit button and a double-click on row 1 edit twice, giving the
    // counts 1 and 2.
    QTest::mouseDClick(frm->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(frm->adds, 1);
    EXPECT_EQ(frm->edits, 2);
    EXPECT_TRUE(messages.requests().isEmpty());
}

TEST_F(ListBaseTest, DeleteAsksThenStaysOnTheNeighbour) {
    Open();
    // K02 becomes the current row for the first delete.
    frm->Data().locate(QStringLiteral("Id"), {QStringLiteral("K02")});

    // The queued answer cancels the confirmation, so all five rows stay.
    messages.answer(QStringLiteral("取消"));
    QTest::mouseClick(frm->BtDelete, Qt::LeftButton);
    ASSERT_EQ(messages.requests().size(), 1);
    const ui::MessageRequest& q = messages.requests()[0];
    EXPECT_EQ(q.caption, QStringLiteral("询问"));
    EXPECT_EQ(q.text, QStringLiteral("是否删除此记录？"));
    EXPECT_EQ(q.icon, ui::MsgIcon::Question);
    EXPECT_EQ(q.buttons, (QStringList{QStringLiteral("确定"), QStringLiteral("取消")}));
    EXPECT_EQ(Ids(), QStringLiteral("K01,K02,K03,K04,K05"));

    messages.answer(QStringLiteral("确定"));
    AltKey(Qt::Key_D);
    // After K02 is deleted, the current row is the one that followed it, K03.
    EXPECT_EQ(Ids(), QStringLiteral("K01,K03,K04,K05"));
    EXPECT_EQ(Current(), QStringLiteral("K03"));
    EXPECT_EQ(biz().scalar(QStringLiteral("select count(*) from Storage")).toInt(), 4);

    // The last row: the list stays on the new last row.
    frm->Data().last();
    // The last row is K05; after it is deleted, the new last row K04 is current.
    messages.answer(QStringLiteral("确定"));
    QTest::mouseClick(frm->BtDelete, Qt::LeftButton);
    EXPECT_EQ(Ids(), QStringLiteral("K01,K03,K04"));
    EXPECT_EQ(Current(), QStringLiteral("K04"));

    // The concrete check refuses with its own message and nothing is asked.
    frm->deletable = false;
    // Clearing the messages makes the only recorded text the concrete list's refusal, with no
    // confirmation asked.
    messages.clear();
    QTest::mouseClick(frm->BtDelete, Qt::LeftButton);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("该仓库已被单据使用,不能删除！")});
    EXPECT_EQ(Ids(), QStringLiteral("K01,K03,K04"));

    // A database error rolls back and the row stays.
    frm->deletable = true;
    // The trigger makes every delete on Storage fail inside the database. The base then shows its
    // error, the row and current row stay, and no transaction is left open.
    biz().exec(
        QStringLiteral("create trigger NoDelete before delete on Storage "
                       "begin select raise(abort, 'locked'); end"));
    messages.clear();
    messages.answer(QStringLiteral("确定"));
    QTest::mouseClick(frm->BtDelete, Qt::LeftButton);
    EXPECT_EQ(messages.lastText(), QStringLiteral("删除出错！"));
    EXPECT_EQ(Ids(), QStringLiteral("K01,K03,K04"));
    EXPECT_EQ(Current(), QStringLiteral("K04"));
    EXPECT_FALSE(biz().inTransaction());
}

TEST_F(ListBaseTest, TitleClicksSortAndMarkTheColumn) {
    Open();
    // The first click sorts ascending and appends ▲ to the caption. Each further click on the same
    // column flips the order and the mark.
    ClickTitle(0);
    EXPECT_EQ(Title(0), QStringLiteral("仓库编号▲"));
    EXPECT_EQ(Ids(), QStringLiteral("K01,K02,K03,K04,K05"));
    ClickTitle(0);
    EXPECT_EQ(Title(0), QStringLiteral("仓库编号▼"));
    EXPECT_EQ(Ids(), QStringLiteral("K05,K04,K03,K02,K01"));
    ClickTitle(0);
    EXPECT_EQ(Title(0), QStringLiteral("仓库编号▲"));
    EXPECT_EQ(Ids(), QStringLiteral("K01,K02,K03,K04,K05"));
    // Another column takes the mark; the first loses it.
    ClickTitle(2);
    EXPECT_EQ(Title(0), QStringLiteral("仓库编号"));
    EXPECT_EQ(Title(2), QStringLiteral("备注▲"));
    EXPECT_EQ(frm->SortField(), QStringLiteral("Remarks"));
    EXPECT_EQ(Ids(), QStringLiteral("K04,K05,K01,K02,K03"));  // empty values first
    ClickTitle(2);
    // Descending: 0103, then 010203, then 0102, then the two empty values, which stay in the order
    // K04, K05.
    EXPECT_EQ(Ids(), QStringLiteral("K03,K02,K01,K04,K05"));
    // Reading the list again drops the order and its mark.
    messages.answer(QStringLiteral("确定"));
    QTest::mouseClick(frm->BtDelete, Qt::LeftButton);
    EXPECT_EQ(Title(2), QStringLiteral("备注"));
    // K01 was current when it was deleted. The reread list is back in Id order with no mark, and
    // the current row is K04, which followed K01 in the descending list.
    EXPECT_EQ(Ids(), QStringLiteral("K02,K03,K04,K05"));
    EXPECT_EQ(Current(), QStringLiteral("K04"));  // K01's neighbour in the sorted list
    // An empty list is not sorted.
    biz().exec(QStringLiteral("delete from Storage"));
    // With every row deleted in the database, confirming the search with no conditions rereads the
    // list empty.
    dialogs.onNext([](QDialog* d) { static_cast<TFrmFindData*>(d)->OKClick(); });
    QTest::mouseClick(frm->BtFind, Qt::LeftButton);
    ASSERT_TRUE(frm->Data().isEmpty());
    // A click on the header of an empty list adds no mark.
    ClickTitle(1);
    EXPECT_EQ(Title(1), QStringLiteral("仓库 名称"));
}

TEST_F(ListBaseTest, PrintsTheFilteredListThroughItsTemplate) {
    Open();
    // Only the rows of the last search are printed, under the layout's captions.
    dialogs.onNext([](QDialog* d) {
        auto* f = static_cast<TFrmFindData*>(d);
        // Row 1 of the search grid is Name and row 3 is IsStop, in the order the search offers
        // them. A Name condition and IsStop 0 leave out only the stopped K05.
        f->DBGrid1->setCurrentCell(1, 0);
        Type(f->ComboBox1, QStringLiteral("仓"));
        f->AddCondition();
        f->DBGrid1->setCurrentCell(3, 0);
        Type(f->Edit1, QStringLiteral("0"));
        f->AddCondition();
        f->OKClick();
    });
    QTest::mouseClick(frm->BtFind, Qt::LeftButton);
    ASSERT_EQ(Ids(), QStringLiteral("K01,K02,K03,K04"));

    // The next printer dialog is answered so that the print goes into this file.
    const QString pdf = dir.file(QStringLiteral("list.pdf"));
    printNextToPdf(dialogs, pdf);
    AltKey(Qt::Key_P);
    ASSERT_TRUE(QFile::exists(pdf));
    const QString text = PdfText(pdf);
    // PdfText strips blanks, so the caption 仓库 名称 is looked for as 仓库名称. The names with a quote, a
    // percent sign and an underscore must print as stored.
    for (const char* want : {"仓库资料", "仓库编号", "仓库名称", "备注", "K01", "总仓", "O'Brien仓",
                             "100%仓", "A_B仓", "010203"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(want))) << want << "\n" << text.toStdString();
    // K05 was not in the search result, so it is not printed.
    EXPECT_FALSE(text.contains(QStringLiteral("AxB仓")));
    // The print data holds an RPrint set with the four searched rows, whose field names are the
    // layout captions with their blank kept, and an RTitle set.
    const data::DataSet* rows = frm->PrintData()->Find(QStringLiteral("RPrint"));
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->recordCount(), 4);
    EXPECT_EQ(rows->field(1).name, QStringLiteral("仓库 名称"));
    EXPECT_NE(frm->PrintData()->Find(QStringLiteral("RTitle")), nullptr);

    // The button's arrow opens the drop-down, which previews the same print.
    QTest::mouseClick(frm->BtPrint, Qt::LeftButton, {},
                      QPoint(frm->BtPrint->width() - 3, frm->BtPrint->height() / 2));
    // The click 3 pixels from the right edge lands on the button's arrow, so the drop-down opens
    // and nothing prints.
    EXPECT_TRUE(frm->PopupMenu2->isVisible());
    EXPECT_EQ(dialogs.shown().size(), 2);  // the search and the printer dialog only
    int pages = 0;
    dialogs.onNext([&](QDialog* d) {
        auto* preview = qobject_cast<print::PreviewDialog*>(d);
        ASSERT_NE(preview, nullptr);
        // currentPage counts from zero, so a preview opened on its first page gives 1.
        pages = 1 + preview->currentPage();
    });
    MenuItem(frm->PopupMenu2, QStringLiteral("报表预览"))->trigger();
    EXPECT_EQ(pages, 1);
    EXPECT_TRUE(messages.requests().isEmpty()) << messages.lastText().toStdString();
}

TEST_F(ListBaseTest, PrintsOnlyTheFirstThousandUntilASearch) {
    // The 1100 inserts run in one transaction. The arg call pads the numbers to four digits,
    // giving P0000 to P1099, so with SetUp's five rows the table holds 1105.
    db::Transaction t(biz());
    for (int i = 0; i < 1100; ++i)
        biz().exec(QStringLiteral("insert into Storage (Id, Name) values (?, '批量')"),
                   {QStringLiteral("P%1").arg(i, 4, 10, QChar(u'0'))});
    t.commit();
    // Open(true) limits the query, so the unsearched print holds 1000 rows. A search with no
    // conditions then rereads all 1105.
    Open(true);
    ASSERT_TRUE(frm->OpenPrintMenu());
    EXPECT_EQ(frm->PrintData()->Find(QStringLiteral("RPrint"))->recordCount(), 1000);
    // The drop-down that OpenPrintMenu shows is closed before the next click.
    frm->PopupMenu2->close();
    dialogs.onNext([](QDialog* d) { static_cast<TFrmFindData*>(d)->OKClick(); });
    QTest::mouseClick(frm->BtFind, Qt::LeftButton);
    ASSERT_TRUE(frm->OpenPrintMenu());
    EXPECT_EQ(frm->PrintData()->Find(QStringLiteral("RPrint"))->recordCount(), 1105);
    frm->PopupMenu2->close();
}

TEST_F(ListBaseTest, NothingToPrintOrNoTemplateIsSaidNotFailed) {
    Open();
    // The template is removed after the window opened. Printing then reports it by message and
    // shows no printer dialog.
    QFile::remove(dir.file(QStringLiteral("Report/StorageData.rmf")));
    QTest::mouseClick(frm->BtPrint, Qt::LeftButton);
    ASSERT_EQ(messages.requests().size(), 1);
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("报表文件不存在")));
    EXPECT_TRUE(dialogs.shown().isEmpty());

    messages.clear();
    // With no visible layout column there is nothing to print: the print shows a message, and the
    // drop-down does not open.
    sys().exec(
        QStringLiteral("update TableStructure set IsVisible = 0 where TableCode = 'Storage'"));
    QTest::mouseClick(frm->BtPrint, Qt::LeftButton);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("没有要打印的列！")});
    EXPECT_FALSE(frm->OpenPrintMenu());
    EXPECT_FALSE(frm->PopupMenu2->isVisible());
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// Where no program opens the workbook, a message names the file; each export writes its own.
TEST_F(ListBaseTest, ExportNamesTheFileWhenNothingOpensIt) {
    // The export opens the xlsx file through desktopOpen. Here it always fails, so each export
    // reports its file by message, and the original is restored after the loop.
    Open();
    const auto desktop = TKZExcelExport::desktopOpen();
    TKZExcelExport::desktopOpen() = [](const QString&) { return false; };
    QStringList written;
    QTemporaryDir saveDir;
    for (int i = 0; i < 2; ++i) {
        // Each round gives the save dialog its own name, so the two exports write different files.
        dialogs.nextFile(saveDir.filePath(QStringLiteral("仓库%1.xlsx").arg(i)));
        // Asked to open it from the sheet's preview.
        dialogs.onNext([](QDialog* d) {
            for (QPushButton* b : d->findChildren<QPushButton*>())
                if (b->text() == TKZExcelExport::OpenCaption())
                    b->click();
        });
        // Each round reopens the drop-down before it triggers the export.
        ASSERT_TRUE(frm->OpenPrintMenu());
        MenuItem(frm->PopupMenu2, QStringLiteral("导出Excel"))->trigger();
        ASSERT_EQ(messages.requests().size(), i + 1);
        const QString text = messages.lastText();
        // The written path is the message's second line, from just after the first newline up to
        // the next one. For example, a text with the lines A, the path and B yields the path.
        const qsizetype start = text.indexOf(u'\n') + 1;
        written << text.mid(start, text.indexOf(u'\n', start) - start);
        EXPECT_TRUE(QFileInfo(written.last()).isFile()) << text.toStdString();
        EXPECT_TRUE(written.last().endsWith(QStringLiteral(".xlsx")));
        EXPECT_TRUE(text.contains(QStringLiteral("电子表格程序"))) << text.toStdString();
    }
    TKZExcelExport::desktopOpen() = desktop;
    // Two exports, two different files; both are removed afterwards.
    EXPECT_NE(written[0], written[1]);
    for (const QString& f : written)
        QFile::remove(f);
}

TEST_F(ListBaseTest, ExportsTheGridToExcel) {
    Open();
    QTemporaryDir saveDir;
    // The save dialog is answered with a name without extension, and the export adds .xlsx to it.
    dialogs.nextFile(saveDir.filePath(QStringLiteral("仓库")));
    const QString written = saveDir.filePath(QStringLiteral("仓库.xlsx"));
    QStringList opened;
    const auto opener = TKZExcelExport::opener();
    // The opener only records the paths it is given. It stays empty because the preview is never
    // asked to open the file.
    TKZExcelExport::opener() = [&](const QString& path) { opened << path; };
    ClickTitle(0);
    ClickTitle(0);  // descending: the workbook follows the grid
    ASSERT_TRUE(frm->OpenPrintMenu());
    MenuItem(frm->PopupMenu2, QStringLiteral("导出Excel"))->trigger();
    TKZExcelExport::opener() = opener;
    EXPECT_TRUE(opened.isEmpty());  // not opened unasked
    ASSERT_TRUE(QFile::exists(written));
    office::XlsxReader xlsx;
    ASSERT_TRUE(xlsx.open(written)) << xlsx.error().toStdString();
    const office::XlsxSheet sheet = xlsx.sheet(0);
    // Six rows: the caption row and the five storages.
    EXPECT_EQ(sheet.rowCount, 6);
    // The caption without the grid's sort mark.
    EXPECT_EQ(sheet.cell(0, 0).text, QStringLiteral("仓库编号"));
    EXPECT_EQ(sheet.cell(0, 1).text, QStringLiteral("仓库 名称"));
    // Descending by Id: sheet row 1 is K05, row 3 is K03 with Remarks 0103, and row 4 is K02,
    // O'Brien仓.
    EXPECT_EQ(sheet.cell(1, 0).text, QStringLiteral("K05"));
    EXPECT_EQ(sheet.cell(4, 1).text, QStringLiteral("O'Brien仓"));
    EXPECT_EQ(sheet.cell(3, 2).text, QStringLiteral("0103"));
    QFile::remove(written);
}

TEST_F(ListBaseTest, LayoutCommandsSaveAndRebuildTheColumns) {
    Open();
    // Name is widened to 200 and Remarks is moved to the front, then the layout is saved.
    frm->DBGrid1->columns()->item(1)->setWidth(200);
    frm->DBGrid1->columns()->move(2, 0);
    QTest::mouseClick(frm->BtInterface, Qt::LeftButton);
    EXPECT_TRUE(frm->PopupMenu1->isVisible());
    MenuItem(frm->PopupMenu1, QStringLiteral("保存界面"))->trigger();
    QSqlQuery q = sys().exec(
        QStringLiteral("select ColumnsCode, ColumnsLength, TableOrder from TableStructure "
                       "where TableCode = 'Storage' and IsVisible = 1 order by TableOrder"));
    QStringList saved;
    while (q.next())
        saved << q.value(0).toString() + u':' + q.value(1).toString() + u':' +
                     q.value(2).toString();
    // Saving writes each visible column's width and its new position as TableOrder: Remarks 1, Id
    // 2, Name 3.
    EXPECT_EQ(saved, (QStringList{QStringLiteral("Remarks:120:1"), QStringLiteral("Id:80:2"),
                                  QStringLiteral("Name:200:3")}));

    // 显示控制: a cancelled dialog changes nothing; a confirmed one rebuilds the columns.
    dialogs.onNext([](QDialog* d) { d->reject(); });
    // The rejected dialog leaves all three columns.
    MenuItem(frm->PopupMenu1, QStringLiteral("显示控制"))->trigger();
    EXPECT_EQ(frm->DBGrid1->columns()->count(), 3);
    dialogs.onNext([](QDialog* d) {
        auto* set = qobject_cast<TFrmSetInterface*>(d);
        ASSERT_NE(set, nullptr);
        set->DBGrid1->item(0, 1)->setCheckState(Qt::Unchecked);  // Remarks, now first
        // After the move, row 1 of the settings grid is Id, and its caption is renamed.
        set->DBGrid1->item(1, 0)->setText(QStringLiteral("编号"));
        set->BtOK->click();
    });
    MenuItem(frm->PopupMenu1, QStringLiteral("显示控制"))->trigger();
    // Unchecking Remarks leaves two columns, and Name keeps the width of 200 it was given.
    ASSERT_EQ(frm->DBGrid1->columns()->count(), 2);
    EXPECT_EQ(Title(0), QStringLiteral("编号"));
    EXPECT_EQ(frm->DBGrid1->columns()->item(1)->fieldName(), QStringLiteral("Name"));
    EXPECT_EQ(frm->DBGrid1->columns()->item(1)->width(), 200);
    // Both queued dialog callbacks were used.
    EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(ListBaseTest, ClosesAsAnMdiChildWithOneExitRow) {
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    auto openChild = [&] {
        // The QPointer turns null once the window, deleted on close, is gone, which the waits
        // below rely on.
        QPointer<StorageList> w = new StorageList;
        w->setAttribute(Qt::WA_DeleteOnClose);
        QMdiSubWindow* sub = area.addSubWindow(w);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
        return w;
    };
    QPointer<StorageList> w = openChild();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("仓库资料"));
    QTest::mouseClick(w->BtExit, Qt::LeftButton);
    // Deletion happens later through the event loop, so the test waits for both the window and its
    // sub-window to go.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.isNull() && area.subWindowList().isEmpty(); }));
    EXPECT_EQ(LogRows(QStringLiteral("退出")), 1);

    // Closed through its frame.
    w = openChild();
    // Closing the sub-window's frame logs one more entry and one more exit, two of each.
    area.subWindowList().value(0)->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.isNull() && area.subWindowList().isEmpty(); }));
    EXPECT_EQ(LogRows(QStringLiteral("进入")), 2);
    EXPECT_EQ(LogRows(QStringLiteral("退出")), 2);
}
