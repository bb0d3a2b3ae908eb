// The data grid's title menu, settings dialog, column moving, exports (read back by other
// programs), chart and date picker.
#include "components/controls/KZEdits.h"
#include "components/controls/KZStdCtrls.h"
#include "components/data/ExportPath.h"
#include "components/data/FrmDBGridDlg.h"
#include "components/data/FrmTranOut.h"
#include "components/data/FrmdbGridChart.h"
#include "components/data/GridCells.h"
#include "components/data/KZDBGrid.h"
#include "components/data/KZDBGridInplaceEdit.h"
#include "components/data/KZDBTrans.h"
#include "components/data/KZExcelExport.h"
#include "components/data/KZFooterGrid.h"
#include "components/data/SheetPrintout.h"
#include "components/data/TitleSort.h"
#include "platform/office/TextTables.h"
#include "platform/office/XlsxReader.h"
#include "platform/ui/MessageService.h"
#include "platform/windows/DialogRunner.h"
#include "platform/windows/PreviewDialog.h"
#include "support/GridExport.h"
#include "support/ReadBack.h"
#include "tests/components/GridFixture.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCalendarWidget>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QPdfWriter>
#include <QProcess>
#include <QProgressDialog>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
using gridfixture::fillLines;
using gridfixture::S;

// A grid over the three bill lines; the second line's name holds HTML-special characters.
struct GridWindow {
    QWidget window;
    data::DataSet ds;
    TKZDBGrid* grid;
    ui::ScriptedMessages messages;
    ui::ScriptedDialogs dialogs;
    std::function<void(const QString&)> savedOpener = TKZExcelExport::opener();
    QStringList opened;
    QTemporaryDir saveDir;

    GridWindow() {
        window.setWindowTitle(S(u"进货单: 明细"));
        fillLines(ds);
        ds.moveTo(1);
        ds.setValue(S(u"GoodsName"), S(u"橡皮<擦>&\"'"));
        ds.post();
        ds.first();
        grid = gridfixture::placeGrid<TKZDBGrid>(window, ds, {640, 260});
        TKZExcelExport::opener() = [this](const QString& path) { opened << path; };
    }
    ~GridWindow() { TKZExcelExport::opener() = savedOpener; }

    QPoint titlePoint(int col) const {
        QHeaderView* h = grid->horizontalHeader();
        return QPoint(h->sectionViewportPosition(col) + 5, h->height() / 2);
    }
    void rightClickTitle(int col) {
        QHeaderView* h = grid->horizontalHeader();
        QTest::mousePress(h->viewport(), Qt::RightButton, {}, titlePoint(col));
        QTest::mouseRelease(h->viewport(), Qt::RightButton, {}, titlePoint(col));
    }
    QAction* menuItem(const QString& caption) const {
        for (QAction* a : grid->titleMenu()->actions())
            if (a->text() == caption)
                return a;
        return nullptr;
    }
    QStringList captions() const {
        QStringList out;
        for (int i = 0; i < grid->columns()->count(); ++i)
            out << grid->columns()->item(i)->title()->caption();
        return out;
    }
    // Runs the export window on the next dialog: format, file name, 确定.
    // Word and Excel ask where to save: the answer is a name without its suffix in saveDir.
    void exportAs(TFrmTranOut::Format format, const QString& file, QString* written) {
        if (format == TFrmTranOut::fmtWord || format == TFrmTranOut::fmtExcel)
            dialogs.nextFile(saveDir.filePath(QStringLiteral("导出")));
        dialogs.onNext([=](QDialog* d) {
            auto* w = dynamic_cast<TFrmTranOut*>(d);
            ASSERT_NE(w, nullptr);
            w->choose(format);
            w->EdtFileName->setText(file);
            w->BtnOK->click();
            *written = w->writtenFile();
        });
        rightClickTitle(0);
        menuItem(S(u"数据输出"))->trigger();
    }
};

// An Excel export into a named file of a temporary folder, not opened.
struct FileExport {
    explicit FileExport(const QString& name) {
        ex.ExcelVisible = false;
        ex.FileName = dir.filePath(name);
    }
    QTemporaryDir dir;
    TKZExcelExport ex;
};

QString fileText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
}  // namespace

TEST(GridTitleMenu, RightPressAndReleaseOnTheTitleRowOpenTheMenuOfGridCommands) {
    GridWindow w;
    w.rightClickTitle(1);
    QMenu* menu = w.grid->titleMenu();
    ASSERT_TRUE(menu->isVisible());
    QStringList items;
    for (QAction* a : menu->actions())
        items << (a->isSeparator() ? S(u"-") : a->text());
    EXPECT_EQ(items, (QStringList{S(u"输入及显示控制"), S(u"数据转入转出"), S(u"数据定位"),
                                  S(u"全部选定"), S(u"清除所选"), S(u"-"), S(u"保存设置"),
                                  S(u"恢复设置"), S(u"-"), S(u"数据输出"), S(u"数据图表")}));
    menu->hide();

    // Select all marks every row and keeps the current one; clear drops the marks.
    w.ds.moveTo(1);
    w.menuItem(S(u"全部选定"))->trigger();
    EXPECT_EQ(w.grid->selectedCount(), 3);
    EXPECT_EQ(w.ds.currentRow(), 1);
    w.menuItem(S(u"清除所选"))->trigger();
    EXPECT_EQ(w.grid->selectedCount(), 0);
    // 数据定位 opens the find edit over the current column.
    w.menuItem(S(u"数据定位"))->trigger();
    ASSERT_NE(w.grid->findEdit(), nullptr);
    EXPECT_TRUE(w.grid->findEdit()->isVisible());
    w.grid->findEdit()->finish();

    // 保存设置 goes to the owner; 恢复设置 does nothing.
    int saves = 0;
    QObject::connect(w.grid, &TKZCustomDBGrid::saveTitleClick, [&] { ++saves; });
    w.menuItem(S(u"保存设置"))->trigger();
    w.menuItem(S(u"恢复设置"))->trigger();
    EXPECT_EQ(saves, 1);

    // A right click on a data row opens nothing.
    const QRect cell = w.grid->visualRect(w.grid->model()->index(1, 1));
    QTest::mouseClick(w.grid->viewport(), Qt::RightButton, {}, cell.center());
    EXPECT_FALSE(menu->isVisible());
}

TEST(GridTitleMenu, SettingsDialogHidesColumnsAndSetsTabStopsByPosition) {
    GridWindow w;
    // Two columns share a caption: only the first item shows visibility on opening.
    w.grid->columns()->item(6)->title()->setCaption(S(u"数量"));
    w.grid->columns()->item(6)->setVisible(false);
    w.dialogs.onNext([](QDialog* d) {
        auto* dlg = dynamic_cast<TFrmDBGridDlg*>(d);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), S(u"数据编辑框参数设定"));
        ASSERT_EQ(dlg->LbxColumns->count(), 7);
        EXPECT_TRUE(dlg->LbxColumns->checked(2));
        EXPECT_FALSE(dlg->LbxColumns->checked(6));
        for (int i = 0; i < 7; ++i)
            EXPECT_FALSE(dlg->LbxTabStop->checked(i));
        dlg->LbxColumns->setChecked(1, false);  // hide the name
        dlg->LbxColumns->setChecked(6, true);   // show the remark again
        dlg->LbxTabStop->setChecked(2, true);
        dlg->LbxTabStop->setChecked(3, true);
        dlg->BtnOk->click();
    });
    w.rightClickTitle(0);
    w.menuItem(S(u"输入及显示控制"))->trigger();
    TKZDBGridColumns* cols = w.grid->columns();
    EXPECT_FALSE(cols->item(1)->visible());
    EXPECT_TRUE(cols->item(6)->visible());
    EXPECT_TRUE(w.grid->isColumnHidden(1));
    QList<bool> stops;
    for (int i = 0; i < cols->count(); ++i)
        stops << cols->item(i)->tabStop();
    EXPECT_EQ(stops, (QList<bool>{false, false, true, true, false, false, false}));

    // Cancel changes nothing; none of the tab list checked makes every column a stop.
    w.dialogs.onNext([](QDialog* d) {
        auto* dlg = dynamic_cast<TFrmDBGridDlg*>(d);
        dlg->uncheckAll();
        dlg->BtnCancel->click();
    });
    EXPECT_FALSE(ShowDBGridDlg(w.grid, 1));
    EXPECT_TRUE(cols->item(0)->visible());
    w.dialogs.onNext([](QDialog* d) {
        auto* dlg = dynamic_cast<TFrmDBGridDlg*>(d);
        dlg->uncheckAll();
        dlg->BtnOk->click();
    });
    EXPECT_TRUE(ShowDBGridDlg(w.grid, 0));
    for (int i = 0; i < cols->count(); ++i) {
        EXPECT_FALSE(cols->item(i)->visible()) << i;
        EXPECT_TRUE(cols->item(i)->tabStop()) << i;
    }
    // 设为默认值 checks the first item of each caption (the second "数量" stays unchecked);
    // 全部选定 checks every item.
    w.dialogs.onNext([](QDialog* d) {
        auto* dlg = dynamic_cast<TFrmDBGridDlg*>(d);
        dlg->checkDefault();
        for (int i = 0; i < dlg->LbxColumns->count(); ++i)
            EXPECT_EQ(dlg->LbxColumns->checked(i), i != 6) << i;
        dlg->checkAll();
        EXPECT_TRUE(dlg->LbxColumns->checked(6));
        dlg->BtnOk->click();
    });
    EXPECT_TRUE(ShowDBGridDlg(w.grid, 0));
    EXPECT_TRUE(cols->item(3)->visible());
}

TEST(GridTitleMenu, DraggingATitleMovesTheColumnAndTheCurrentCellFollows) {
    GridWindow w;
    w.grid->setSelectedIndex(3);
    QList<QPair<int, int>> moves;
    QObject::connect(w.grid, &TKZCustomDBGrid::columnMoved, [&](int from, int to) {
        moves.append({from, to});
    });
    // The header reports a drag of the fourth column to the front.
    w.grid->horizontalHeader()->moveSection(3, 0);
    EXPECT_EQ(w.captions().mid(0, 4),
              (QStringList{S(u"金额"), S(u"商品_编号"), S(u"商品_名称"), S(u"数量")}));
    EXPECT_EQ(moves, (QList<QPair<int, int>>{{3, 0}}));
    EXPECT_EQ(w.grid->selectedIndex(), 0);
    EXPECT_EQ(w.grid->horizontalHeader()->visualIndex(0), 0);
    EXPECT_EQ(w.grid->cellText(0, 0), S(u"25.50"));
    // A grid without column resizing keeps its order.
    w.grid->setOptions(w.grid->options() & ~TKZDBGridOptions(dgColumnResize));
    w.grid->horizontalHeader()->moveSection(1, 0);
    EXPECT_EQ(w.captions().first(), S(u"金额"));
}

TEST(GridExports, TextFileIsGb18030WithCrLfACaptionRowQuotedValuesAndASideFileForBinaries) {
    QTemporaryDir dir;
    GridWindow w;
    w.grid->columns()->item(1)->setVisible(false);  // hidden columns are left out
    QString written;
    w.exportAs(TFrmTranOut::fmtTxt, dir.filePath(QStringLiteral("lines")), &written);
    ASSERT_EQ(written, dir.filePath(QStringLiteral("lines.txt")));
    QFile raw(written);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    EXPECT_EQ(bytes.count("\r\n"), 4);
    EXPECT_EQ(bytes.count('\n'), 4);
    const QString text = readback::gbkFileText(written);
    ASSERT_FALSE(text.isNull()) << "iconv could not read the file as GBK";
    const QStringList lines = text.split(S(u"\r\n"));
    ASSERT_EQ(lines.size(), 5);
    QStringList captions;
    for (const QString& c : w.captions())
        captions << u'"' + c + u'"';
    captions.removeAt(1);  // the hidden column
    EXPECT_EQ(lines[0], captions.join(u'\t'));
    EXPECT_EQ(lines[1], S(u"\"A01\"\t\"10\"\t\"25.5\"\t\"2024-03-01\"\t\"True\"\t\"=SUM(A1:A2)\""));
    EXPECT_EQ(lines[3], S(u"\"B01\"\t\"2\"\t\"30\"\t\"\"\t\"False\"\t\"\""));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("lines.mem"))));

    // Quotes are doubled; binary values go to the side file with their sizes in the text.
    data::DataSet bin;
    bin.setFields({{S(u"Name")}, {S(u"Pic"), {}, QMetaType::QByteArray}});
    bin.open();
    bin.append();
    bin.setValue(0, S(u"\"𠮷"));
    bin.setValue(1, QByteArray("abc"));
    bin.post();
    TKZDBGrid g;
    g.setDataSource(&bin);
    TKZDatasetToText t;
    EXPECT_EQ(t.ExportGridToText(&g, dir.filePath(QStringLiteral("bin.dat"))),
              dir.filePath(QStringLiteral("bin.dat")));
    // A character GBK lacks survives in GB18030.
    EXPECT_EQ(readback::gb18030FileText(dir.filePath(QStringLiteral("bin.dat"))),
              S(u"\"Name\"\t\"Pic\"\r\n\"\"\"𠮷\"\t\"3\"\r\n"));
    QFile side(dir.filePath(QStringLiteral("bin.mem")));
    ASSERT_TRUE(side.open(QIODevice::ReadOnly));
    EXPECT_EQ(side.readAll(), QByteArray("abc"));
    EXPECT_THROW(t.ExportGridToText(nullptr, dir.filePath(QStringLiteral("x"))), TKZDBToTextError);
}

TEST(GridExports, HtmlPageReadsBackInLibreOfficeWithItsTextsIntact) {
    QTemporaryDir dir;
    GridWindow w;
    QString written;
    w.exportAs(TFrmTranOut::fmtHtml, dir.filePath(QStringLiteral("lines.html")), &written);
    ASSERT_EQ(written, dir.filePath(QStringLiteral("lines.html")));
    const QString page = fileText(written);
    EXPECT_TRUE(page.contains(S(u"charset=utf-8")));
    EXPECT_TRUE(page.contains(S(u"橡皮&lt;擦&gt;&amp;&quot;&#39;")));
    EXPECT_TRUE(page.contains(S(u"rows = \"3\"")));
    const QList<QStringList> rows = readback::libreOfficeRows(written);
    ASSERT_EQ(rows.size(), 4) << "LibreOffice could not read the page";
    EXPECT_EQ(rows[0].mid(0, 7), (QStringList{S(u"商品_编号"), S(u"商品_名称"), S(u"数量"),
                                              S(u"金额"), S(u"日期"), S(u"已付"), S(u"备注")}));
    EXPECT_EQ(rows[1].mid(0, 7), (QStringList{S(u"A01"), S(u"铅笔"), S(u"10"), S(u"25.5"),
                                              S(u"2024-03-01"), S(u"True"), S(u"=SUM(A1:A2)")}));
    EXPECT_EQ(rows[2].value(1), S(u"橡皮<擦>&\"'"));
    EXPECT_EQ(rows[3].value(0), S(u"B01"));
    // An empty cell is empty, not a space.
    EXPECT_EQ(rows[3].value(4), QString());
    EXPECT_FALSE(page.contains(S(u"&nbsp")));
}

TEST(GridExports, WorkbookReadsBackInLibreOfficeWithTypedValues) {
    GridWindow w;
    QString written;
    w.exportAs(TFrmTranOut::fmtExcel, QString(), &written);
    // Saved where the user chose, under the window's caption and today's date by default.
    ASSERT_EQ(written, w.saveDir.filePath(S(u"导出.xlsx")));
    ASSERT_EQ(w.dialogs.fileDirs().size(), 1);
    EXPECT_TRUE(w.dialogs.fileDirs()[0].endsWith(
        S(u"进货单_ 明细_") + QDate::currentDate().toString(S(u"yyyyMMdd")) + S(u".xlsx")))
        << w.dialogs.fileDirs()[0].toStdString();
    EXPECT_TRUE(w.opened.isEmpty());  // the spreadsheet program only when asked
    const QList<QStringList> rows = readback::libreOfficeRows(written);
    ASSERT_EQ(rows.size(), 4) << "LibreOffice could not read the workbook";
    EXPECT_EQ(rows[0].value(1), S(u"商品_名称"));
    // Shown as in the grid: the 2-decimal figures keep their decimals.
    EXPECT_EQ(rows[1].mid(0, 7), (QStringList{S(u"A01"), S(u"铅笔"), S(u"10.00"), S(u"25.50"),
                                              S(u"2024-03-01"), S(u"TRUE"), S(u"=SUM(A1:A2)")}));
    // The next export starts in the folder of this one.
    w.exportAs(TFrmTranOut::fmtExcel, QString(), &written);
    ASSERT_EQ(w.dialogs.fileDirs().size(), 2);
    EXPECT_TRUE(w.dialogs.fileDirs()[1].startsWith(w.saveDir.path()));
    // Cancelling the question writes nothing.
    const qsizetype before = w.opened.size();
    w.dialogs.onNext([](QDialog* d) {
        auto* win = dynamic_cast<TFrmTranOut*>(d);
        win->choose(TFrmTranOut::fmtExcel);
        win->BtnOK->click();
    });
    w.rightClickTitle(0);
    w.menuItem(S(u"数据输出"))->trigger();
    EXPECT_EQ(w.opened.size(), before);
    EXPECT_EQ(rows[2].value(1), S(u"橡皮<擦>&\"'"));
}

// 数据输出 → Excel ends with the program's own print preview of the sheet; the workbook goes to
// the desktop's spreadsheet program only from the preview's button, never unasked.
TEST(GridExports, AnExcelExportEndsInThePrintPreviewOfTheSheet) {
    GridWindow w;
    const QString pdf = w.saveDir.filePath(S(u"preview.pdf"));
    w.dialogs.nextFile(w.saveDir.filePath(S(u"look.xlsx")));
    w.dialogs.nextFile(pdf);
    bool openedBeforeThePreview = true;
    w.dialogs.onNext([&](QDialog* d) {
        ASSERT_NE(dynamic_cast<print::PreviewDialog*>(d), nullptr) << d->metaObject()->className();
        openedBeforeThePreview = !w.opened.isEmpty();
        // What the preview shows, through its own 导出PDF.
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->text() == S(u"导出PDF"))
                b->click();
        d->reject();
    });
    QString written;
    ASSERT_TRUE(ExportGridToExcel(S(u"三月进货"), S(u"制表:张三"), w.grid, &written));
    EXPECT_EQ(w.dialogs.pending(), 0);
    EXPECT_FALSE(openedBeforeThePreview);
    // Closed: the user has gone on working, nothing is started behind his back.
    EXPECT_TRUE(w.opened.isEmpty());

    // Asked by keys from the preview: the preview closes and the workbook is opened.
    w.dialogs.nextFile(w.saveDir.filePath(S(u"asked.xlsx")));
    w.dialogs.onNext([&](QDialog* d) {
        QApplication::setActiveWindow(d);
        if (qEnvironmentVariableIsSet("JXC_SHOTS"))
            d->grab().save(qEnvironmentVariable("JXC_SHOTS") + S(u"/export-preview.png"));
        QPushButton* open = nullptr;
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->text() == TKZExcelExport::OpenCaption())
                open = b;
        ASSERT_NE(open, nullptr);
        open->setFocus();
        QTest::keyClick(open, Qt::Key_Space);
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(w.opened, QStringList{w.saveDir.filePath(S(u"asked.xlsx"))});
    });
    QString asked;
    ASSERT_TRUE(ExportGridToExcel(S(u"三月进货"), {}, w.grid, &asked));
    EXPECT_EQ(w.dialogs.pending(), 0);
    EXPECT_EQ(w.opened, QStringList{asked});
    QProcess p;
    p.start(S(u"pdftotext"), {S(u"-layout"), pdf, S(u"-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // The title row, the captions, the cells in the grid's formats, the closing text.
    for (const QString& shown : {S(u"三月进货"), S(u"商品_名称"), S(u"铅笔"), S(u"25.50"),
                                 S(u"2024-03-01"), S(u"制表:张三")})
        EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << "\n" << text.toStdString();

    // Every caption and cell is framed; the title is the sheet's 18-point bold line.
    const data::SheetPrintout printout(GridCells(w.grid), S(u"三月进货"), {});
    const print::ReportTemplate& t = printout.report().reportTemplate();
    ASSERT_EQ(t.bands.size(), 3);
    EXPECT_DOUBLE_EQ(t.bands[0].items.value(0).font.size, 18);
    EXPECT_TRUE(t.bands[0].items.value(0).font.bold);
    for (int band : {1, 2}) {
        ASSERT_EQ(t.bands[band].items.size(), w.grid->columns()->count()) << band;
        for (const print::ReportItem& item : t.bands[band].items)
            EXPECT_EQ(item.frame, S(u"ltrb")) << band;
    }
    EXPECT_EQ(printout.report().pageCount(), 1);
}

// 数据输出 → Word or Excel, walked by keys, ends in the program's own print preview of what was
// written; the file goes to the desktop's program only from the preview's button. Opened
// unasked, the word processor came up seconds later and took the keys the user typed next.
TEST(GridExports, OfficeExportsFromTheExportWindowOpenOnlyFromThePreviewsButton) {
    const struct {
        TFrmTranOut::Format format;
        QString openCaption;
        const char* suffix;
    } cases[] = {{TFrmTranOut::fmtWord, WordOpenCaption(), ".rtf"},
                 {TFrmTranOut::fmtExcel, TKZExcelExport::OpenCaption(), ".xlsx"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.suffix);
        GridWindow w;
        const QString file = w.saveDir.filePath(S(u"导出") + QLatin1String(c.suffix));
        auto exportByKeys = [&](bool askToOpen) {
            w.dialogs.nextFile(file);
            w.dialogs.onNext([&](QDialog* d) {
                auto* win = dynamic_cast<TFrmTranOut*>(d);
                ASSERT_NE(win, nullptr);
                QTest::mouseClick(win->RGPButtons->button(c.format), Qt::LeftButton);
                win->BtnOK->setFocus();
                QTest::keyClick(win->BtnOK, Qt::Key_Space);
            });
            w.dialogs.onNext([&](QDialog* d) {
                ASSERT_NE(dynamic_cast<print::PreviewDialog*>(d), nullptr)
                    << d->metaObject()->className();
                EXPECT_TRUE(w.opened.isEmpty());
                EXPECT_TRUE(QFileInfo(file).size() > 0);
                QPushButton* open = nullptr;
                for (QPushButton* b : d->findChildren<QPushButton*>())
                    if (b->text() == c.openCaption)
                        open = b;
                ASSERT_NE(open, nullptr);
                QApplication::setActiveWindow(d);
                if (askToOpen) {
                    open->setFocus();
                    QTest::keyClick(open, Qt::Key_Space);
                    EXPECT_FALSE(d->isVisible());
                } else {
                    QTest::keyClick(d, Qt::Key_Escape);
                }
            });
            w.rightClickTitle(0);
            w.menuItem(S(u"数据输出"))->trigger();
            EXPECT_EQ(w.dialogs.pending(), 0);
        };
        exportByKeys(false);
        EXPECT_TRUE(w.opened.isEmpty());
        exportByKeys(true);
        EXPECT_EQ(w.opened, QStringList{file});
        EXPECT_TRUE(w.messages.requests().isEmpty());
    }
}

// The sheet as the export window lays it out, read from the package's own XML: a title merged
// across, bold grey centred captions without the sort mark, framed rows in the grid's formats,
// the grid's column widths and a closing text merged across.
TEST(GridExports, WorkbookCarriesTheGridsLook) {
    GridWindow w;
    w.grid->columns()->item(2)->title()->setCaption(TitleSort::markedCaption(S(u"数量"), true));
    w.grid->columns()->item(1)->setWidth(120);
    w.dialogs.nextFile(w.saveDir.filePath(S(u"look.xlsx")));
    QString written;
    ASSERT_TRUE(ExportGridToExcel(S(u"三月进货"), S(u"制表:张三\n审核:李四"), w.grid, &written));
    office::XlsxReader reader;
    ASSERT_TRUE(reader.open(written)) << reader.error().toStdString();
    const office::XlsxSheet sheet = reader.sheet(0);
    EXPECT_EQ(sheet.cell(0, 0).text, S(u"三月进货"));
    EXPECT_EQ(sheet.cell(1, 2).text, S(u"数量"));
    EXPECT_DOUBLE_EQ(sheet.cell(2, 3).number, 25.5);
    EXPECT_EQ(sheet.cell(5, 0).text, S(u"制表:张三\n审核:李四"));

    if (qEnvironmentVariableIsSet("JXC_SHOTS"))
        QFile::copy(written, qEnvironmentVariable("JXC_SHOTS") + S(u"/grid-look.xlsx"));
    const readback::XlsxLooks looks(written);
    EXPECT_EQ(looks.merged, (QStringList{S(u"A1:G1"), S(u"A6:G6")}));
    const readback::XlsxLook caption = looks.at(S(u"C2"));
    EXPECT_TRUE(caption.bold);
    EXPECT_EQ(caption.fill, S(u"FFC0C0C0"));
    EXPECT_EQ(caption.align, S(u"center"));
    EXPECT_TRUE(caption.border);
    EXPECT_TRUE(looks.at(S(u"A1")).bold);
    const struct {
        const char16_t* cell;
        const char16_t* format;
    } cells[] = {{u"A3", u"@"},          {u"C3", u"0.00"},    {u"D4", u"0.00"},
                 {u"E3", u"yyyy-mm-dd"}, {u"F3", u"General"}, {u"E5", u"yyyy-mm-dd"}};
    for (const auto& c : cells) {
        const QString ref = QString::fromUtf16(c.cell);
        ASSERT_TRUE(looks.has(ref)) << ref.toStdString();  // empty cells are framed too
        EXPECT_EQ(looks.at(ref).numberFormat, QString::fromUtf16(c.format)) << ref.toStdString();
        EXPECT_TRUE(looks.at(ref).border) << ref.toStdString();
        EXPECT_FALSE(looks.at(ref).bold) << ref.toStdString();
    }
    EXPECT_NEAR(looks.widths.value(1), 120 / 6.0, 1);  // the grid's 120 pixels

    // LibreOffice gives the 18-point title a row it fits in, and the rows below their default.
    const QList<double> heights = readback::libreOfficeRowHeights(written, 3);
    ASSERT_EQ(heights.size(), 3) << "LibreOffice could not read the workbook";
    EXPECT_GE(heights[0], 18 * 1.3);
    EXPECT_NEAR(heights[1], 15, 1);
    EXPECT_NEAR(heights[2], 15, 1);
}

// Rows whose CorvaneID is above 2 come out bold, those of 3 coloured as well.
TEST(GridExports, WorkbookMarksRowsByCorvaneId) {
    QWidget window;
    data::DataSet ds;
    ds.setFields({{S(u"Name")}, {S(u"CorvaneID"), {}, QMetaType::Int}});
    ds.open();
    for (int mark : {1, 3, 4}) {
        ds.append();
        ds.setValue(0, S(u"行%1").arg(mark));
        ds.setValue(1, mark);
        ds.post();
    }
    auto* grid = gridfixture::placeGrid<TKZDBGrid>(window, ds, {300, 200});
    FileExport out(S(u"marks.xlsx"));
    TKZExcelExport& ex = out.ex;
    ex.Export(grid);
    const readback::XlsxLooks looks(ex.FileName);
    EXPECT_FALSE(looks.at(S(u"A2")).bold);
    EXPECT_TRUE(looks.at(S(u"A3")).bold);
    EXPECT_EQ(looks.at(S(u"A3")).fill, S(u"FFFFCC99"));
    EXPECT_EQ(looks.at(S(u"A3")).fontColor, S(u"FF0000FF"));
    EXPECT_TRUE(looks.at(S(u"A4")).bold);
    EXPECT_TRUE(looks.at(S(u"A4")).fill.isEmpty());
}

// A long export can be cancelled: nothing is kept and nothing opened.
TEST(GridExports, CancelledWorkbookLeavesNoFile) {
    GridWindow w;
    FileExport out(S(u"cancel.xlsx"));
    TKZExcelExport& ex = out.ex;
    ex.ExcelVisible = true;  // a cancelled export opens nothing all the same
    QList<int> asked;
    ex.progress = [&asked](int done, int total) {
        asked << done << total;
        return false;
    };
    ex.Export(w.grid);
    EXPECT_EQ(asked, (QList<int>{0, 3}));
    EXPECT_TRUE(ex.writtenFile().isEmpty());
    EXPECT_FALSE(QFile::exists(ex.FileName));
    EXPECT_TRUE(w.opened.isEmpty());
}

// An export that takes longer than its delay shows a progress bar whose cancel button ends it
// with no file kept. The delay is none here, so the bar shows whatever the machine's speed.
TEST(GridExports, LongExportShowsProgressAndCanBeCancelled) {
    QWidget window;
    data::DataSet ds;
    ds.setFields({{S(u"Id"), S(u"编号")}, {S(u"Qty"), S(u"数量"), QMetaType::Double, S(u"0.00")}});
    ds.open();
    ds.disableControls();
    for (int r = 0; r < 2000; ++r) {
        ds.append();
        ds.setValue(0, S(u"G%1").arg(r));
        ds.setValue(1, r / 4.0);
        ds.post();
    }
    ds.enableControls();
    auto* grid = gridfixture::placeGrid<TKZDBGrid>(window, ds, {300, 200});
    FileExport out(S(u"long.xlsx"));
    TKZExcelExport& ex = out.ex;
    ex.ProgressDelayMs = 0;
    // The bar takes the user's click while the export goes on: cancelled the first time it shows.
    QString label;
    int rowsAtCancel = -1;
    QObject watch;
    std::function<void()> look = [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->isVisible()) {
                label = p->labelText();
                rowsAtCancel = p->value();
                if (qEnvironmentVariableIsSet("JXC_SHOTS"))
                    p->grab().save(qEnvironmentVariable("JXC_SHOTS") +
                                   QStringLiteral("/export-progress.png"));
                p->cancel();
                return;
            }
        QTimer::singleShot(0, &watch, look);
    };
    QTimer::singleShot(0, &watch, look);
    ex.Export(grid);
    EXPECT_EQ(label, S(u"正在导出到Excel..."));
    EXPECT_EQ(rowsAtCancel, 0);  // shown at the start, before the rows were written
    EXPECT_TRUE(ex.writtenFile().isEmpty());
    EXPECT_FALSE(QFile::exists(ex.FileName));
}

// Cancelling an export over a file the user chose to replace leaves that file as it was.
TEST(GridExports, CancelledWorkbookKeepsTheFileItWouldHaveReplaced) {
    GridWindow w;
    FileExport out(S(u"kept.xlsx"));
    TKZExcelExport& ex = out.ex;
    {
        QFile old(ex.FileName);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("earlier");
    }
    ex.progress = [](int, int) { return false; };
    ex.Export(w.grid);
    EXPECT_TRUE(ex.writtenFile().isEmpty());
    QFile kept(ex.FileName);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("earlier"));
    EXPECT_TRUE(w.messages.requests().isEmpty());
}

TEST(GridExports, DbaseTableReadsBackInDbfdumpWithGbkText) {
    QTemporaryDir dir;
    GridWindow w;
    QString written;
    w.exportAs(TFrmTranOut::fmtDbf, dir.filePath(QStringLiteral("lines.dbf")), &written);
    ASSERT_EQ(written, dir.filePath(QStringLiteral("lines.dbf")));
    const QString dump = readback::dbfdumpText(written);
    ASSERT_FALSE(dump.isEmpty()) << "dbfdump could not read the table";
    const std::string why = dump.toStdString();
    // Field kinds as dbfdump reports them (a number as wide as its values, with four decimals),
    // then one line per record.
    for (const char16_t* field :
         {u"Type=C/String, Title=`GOODSNAME'", u"Type=N/Double, Title=`SUMS', Width=7, Decimals=4",
          u"Type=D/Double, Title=`DATES'", u"Type=L/Double, Title=`PAID'"})
        EXPECT_TRUE(dump.contains(QString::fromUtf16(field))) << why;
    QStringList records = dump.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(records.size(), 3) << why;
    records = records.mid(records.size() - 3);
    auto words = [](const QString& line) { return line.split(u' ', Qt::SkipEmptyParts); };
    EXPECT_EQ(words(records[0]), (QStringList{S(u"A01"), S(u"铅笔"), S(u"10.0000"), S(u"25.5000"),
                                              S(u"20240301"), S(u"T"), S(u"=SUM(A1:A2)")}))
        << why;
    EXPECT_EQ(words(records[1]).value(1), S(u"橡皮<擦>&\"'")) << why;
    EXPECT_EQ(words(records[2]).mid(0, 4),
              (QStringList{S(u"B01"), S(u"笔记本"), S(u"2.0000"), S(u"30.0000")}))
        << why;
}

// Every format of 数据输出 writes the columns the grid shows, the dBase table too: a field behind
// the grid without a column (a cost withheld from the user) and a hidden column are in no file.
TEST(GridExports, EveryFormatWritesTheColumnsTheGridShowsAndNoOtherField) {
    QTemporaryDir dir;
    GridWindow w;
    TKZDBGridColumns* cols = w.grid->columns();
    cols->remove(3);                   // 金额
    cols->item(5)->setVisible(false);  // 备注
    const QStringList captions = {S(u"商品_编号"), S(u"商品_名称"), S(u"数量"), S(u"日期"),
                                  S(u"已付")};
    const QStringList fields = {S(u"GOODSID"), S(u"GOODSNAME"), S(u"QUANTITY"), S(u"DATES"),
                                S(u"PAID")};
    const struct {
        TFrmTranOut::Format format;
        const char* file;
        const QStringList& columns;
    } cases[] = {{TFrmTranOut::fmtTxt, "g.txt", captions},
                 {TFrmTranOut::fmtHtml, "g.html", captions},
                 {TFrmTranOut::fmtExcel, "g.xlsx", captions},
                 {TFrmTranOut::fmtDbf, "g.dbf", fields}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString written = ExportThroughTitleMenu(w.dialogs, w.grid, c.format,
                                                       dir.filePath(QString::fromLatin1(c.file)));
        ASSERT_EQ(written, dir.filePath(QString::fromLatin1(c.file)));
        EXPECT_EQ(ExportedColumns(written), c.columns);
    }
    // The Word table: five cells a row, neither caption left out.
    const QString rtf =
        ExportThroughTitleMenu(w.dialogs, w.grid, TFrmTranOut::fmtWord, dir.filePath(S(u"g.rtf")));
    QFile f(rtf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray doc = f.readAll();
    EXPECT_EQ(doc.count("\\row"), 4);
    EXPECT_EQ(doc.count("\\cell"), 4 * 5 + 4 * 5);
    for (const char16_t* gone : {u"金额", u"备注"})
        EXPECT_FALSE(doc.contains(office::RtfDocument::escaped(QString::fromUtf16(gone))));
    EXPECT_TRUE(doc.contains(office::RtfDocument::escaped(S(u"已付"))));
}

TEST(GridExports, WindowNeedsAFileNameForFilesAndGreysItForOfficeFormats) {
    GridWindow w;
    TFrmTranOut win(w.grid);
    EXPECT_EQ(win.windowTitle(), S(u"数据导出窗口"));
    EXPECT_EQ(win.chosen(), TFrmTranOut::fmtNone);
    EXPECT_TRUE(win.EdtFileName->isEnabled());
    win.choose(TFrmTranOut::fmtWord);
    EXPECT_FALSE(win.EdtFileName->isEnabled());
    win.choose(TFrmTranOut::fmtHtml);
    EXPECT_TRUE(win.EdtFileName->isEnabled());
    win.choose(TFrmTranOut::fmtExcel);
    EXPECT_FALSE(win.EdtFileName->isEnabled());
    win.choose(TFrmTranOut::fmtDbf);
    EXPECT_TRUE(win.EdtFileName->isEnabled());

    // The button of the file name asks for a file.
    w.dialogs.nextFile(S(u"/tmp/选定.dbf"));
    win.chooseFile();
    EXPECT_EQ(win.EdtFileName->text(), S(u"/tmp/选定.dbf"));

    win.show();
    win.EdtFileName->clear();
    win.BtnOK->click();
    EXPECT_EQ(w.messages.lastText(), S(u"文件名不能为空"));
    EXPECT_TRUE(win.isVisible());
    // A file that cannot be written is reported and the window stays.
    win.EdtFileName->setText(S(u"/nonexistent/dir/x.dbf"));
    win.BtnOK->click();
    EXPECT_TRUE(win.isVisible());
    EXPECT_EQ(w.messages.requests().last().caption, S(u"错误"));
}

// The window as a user goes through it: the format clicked, the file name typed, 确定 clicked;
// the window closes after writing the file. With JXC_SHOTS set its picture is kept there.
TEST(GridExports, WindowWalkedByMouseAndKeysWritesTheChosenFile) {
    QTemporaryDir dir;
    GridWindow w;
    const struct {
        TFrmTranOut::Format format;
        const char16_t* file;
        const char16_t* written;
    } walks[] = {{TFrmTranOut::fmtHtml, u"walk.html", u"walk.html"},
                 {TFrmTranOut::fmtTxt, u"walk", u"walk.txt"},
                 {TFrmTranOut::fmtDbf, u"walk.dbf", u"walk.dbf"}};
    for (const auto& walk : walks) {
        QString written;
        bool closed = false;
        w.dialogs.onNext([&](QDialog* d) {
            auto* win = dynamic_cast<TFrmTranOut*>(d);
            ASSERT_NE(win, nullptr);
            d->show();
            QTest::mouseClick(win->RGPButtons->button(walk.format), Qt::LeftButton);
            EXPECT_TRUE(win->EdtFileName->isEnabled());
            win->EdtFileName->setFocus();
            QTest::keyClicks(win->EdtFileName, dir.filePath(QString::fromUtf16(walk.file)));
            if (qEnvironmentVariableIsSet("JXC_SHOTS"))
                d->grab().save(qEnvironmentVariable("JXC_SHOTS") +
                               QStringLiteral("/export-window-%1.png").arg(walk.format));
            QTest::mouseClick(win->BtnOK, Qt::LeftButton);
            written = win->writtenFile();
            closed = !d->isVisible();
        });
        w.rightClickTitle(0);
        w.menuItem(S(u"数据输出"))->trigger();
        EXPECT_EQ(written, dir.filePath(QString::fromUtf16(walk.written)));
        EXPECT_TRUE(QFileInfo(written).size() > 0);
        EXPECT_TRUE(closed);
    }
    EXPECT_TRUE(w.messages.requests().isEmpty());
}

// Where nothing opens the file, the message names the kind of program that reads it.
TEST(GridExports, TheFallbackMessageNamesAProgramForTheFile) {
    EXPECT_TRUE(TKZExcelExport::programFor(S(u"/x/报表.rtf")).contains(S(u"文字处理程序")));
    EXPECT_TRUE(TKZExcelExport::programFor(S(u"/x/报表.xlsx")).contains(S(u"电子表格程序")));
}

TEST(GridExports, WordDocumentHoldsATableOfCaptionsAndRows) {
    GridWindow w;
    QString written;
    w.exportAs(TFrmTranOut::fmtWord, QString(), &written);
    ASSERT_FALSE(written.isEmpty());
    // The preview left without its button: nothing opened.
    EXPECT_TRUE(w.opened.isEmpty());
    QFile f(written);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray rtf = f.readAll();
    f.close();
    QFile::remove(written);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    EXPECT_EQ(rtf.count("\\row"), 4);               // captions and three rows
    EXPECT_EQ(rtf.count("\\cell"), 4 * 7 + 4 * 7);  // \cellx per column and \cell per cell
    // 是/否 for Boolean values; Chinese as Unicode escapes.
    EXPECT_TRUE(rtf.contains(office::RtfDocument::escaped(S(u"是"))));
    EXPECT_TRUE(rtf.contains(office::RtfDocument::escaped(S(u"否"))));
    EXPECT_TRUE(rtf.contains("\\u-27451?\\u31508?"));  // 铅笔
    EXPECT_EQ(ExcelColumnName(26), S(u"Z"));
    EXPECT_EQ(ExcelColumnName(27), S(u"AA"));
    EXPECT_EQ(ExcelColumnName(52), S(u"AZ"));
    EXPECT_EQ(ExcelColumnName(53), S(u"BA"));
    EXPECT_EQ(ExcelColumnName(156), S(u"EZ"));
    EXPECT_EQ(ExcelColumnName(157), QString());
    EXPECT_EQ(CountTextLines(S(u"a\r\nb\nc")), 3);
    EXPECT_EQ(CountTextLines(QString()), 0);
}

TEST(GridExports, PrinterLaysTheRowsOutOnPages) {
    QTemporaryDir dir;
    data::DataSet ds;
    ds.setFields({{S(u"No"), S(u"序号"), QMetaType::Int}, {S(u"Name"), S(u"名称")}});
    ds.open();
    for (int i = 0; i < 200; ++i) {
        ds.append();
        ds.setValue(0, i);
        ds.setValue(1, S(u"第%1行").arg(i));
        ds.post();
    }
    QPdfWriter pdf(dir.filePath(QStringLiteral("p.pdf")));
    TKZDatasetToPrinter p;
    p.DataSet = &ds;
    p.Title = S(u"商品清单");
    p.Footer = {S(u"第一页脚")};
    EXPECT_GT(p.Print(&pdf), 1);
    data::DataSet empty;
    p.DataSet = &empty;
    EXPECT_EQ(p.Print(&pdf), 0);
}

// The page print-out written to a file is a PDF document of what the grid shows; a file that
// cannot be made is a failure naming it.
TEST(GridExports, PagesWrittenToAFileAreAPdfDocument) {
    QTemporaryDir dir;
    GridWindow w;
    data::PageFormat pages;
    pages.Title = S(u"进货明细");
    const QString pdf = dir.filePath(S(u"明细.pdf"));
    const data::ExportResult done = data::writeGrid(w.grid, pages, pdf);
    ASSERT_TRUE(done.ok()) << done.message.toStdString();
    EXPECT_EQ(done.file, pdf);
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("%PDF"));

    const QString nowhere = dir.filePath(S(u"none/明细.pdf"));
    const data::ExportResult failed = data::writeGrid(w.grid, pages, nowhere);
    EXPECT_EQ(failed.outcome, data::ExportResult::Failed);
    EXPECT_TRUE(failed.message.contains(nowhere)) << failed.message.toStdString();
    EXPECT_FALSE(QFile::exists(nowhere));
}

TEST(GridChart, WayOneDrawsASeriesPerCheckedColumnLabelledByTheXColumn) {
    GridWindow w;
    TFrmdbGridChart chart(w.grid);
    chart.show();
    EXPECT_EQ(chart.windowTitle(), S(u"图形分析表"));
    ASSERT_EQ(chart.lbx1X->count(), 7);
    ASSERT_EQ(chart.lbx1Y->count(), 2);  // the numeric columns
    EXPECT_EQ(chart.lbxCurr->count(), 2);
    EXPECT_EQ(chart.cbxGType1->currentText(), S(u"柱形"));
    EXPECT_EQ(chart.cbxGType->currentText(), S(u"饼形"));

    chart.BtnOK1->click();
    EXPECT_EQ(w.messages.lastText(), S(u"请设置X坐标字段"));
    chart.lbx1X->setCurrentRow(1);
    chart.BtnOK1->click();
    EXPECT_EQ(w.messages.lastText(), S(u"请设置Y坐标字段"));
    EXPECT_TRUE(chart.onResultPage());

    chart.BtnBack->click();
    chart.lbx1Y->setChecked(0, true);
    chart.lbx1Y->setChecked(1, true);
    chart.cbxGType1->setCurrentText(S(u"线形"));
    chart.BtnOK1->click();
    ASSERT_EQ(chart.drawn().size(), 2);
    EXPECT_EQ(chart.drawnKind(), S(u"线形"));
    EXPECT_EQ(chart.drawn()[0].title, S(u"数量"));
    EXPECT_EQ(chart.drawn()[1].title, S(u"金额"));
    EXPECT_EQ(chart.drawn()[0].labels, (QStringList{S(u"铅笔"), S(u"橡皮<擦>&\"'"), S(u"笔记本")}));
    EXPECT_EQ(chart.drawn()[1].values, (QList<double>{25.5, 4.5, 30.0}));
    EXPECT_EQ(chart.dbchart->chart()->series().size(), 2);

    chart.BtnBack->click();
    chart.cbxGType1->setCurrentText(S(u"柱形"));
    chart.BtnOK1->click();
    EXPECT_EQ(chart.dbchart->chart()->series().size(), 1);  // one bar series, a set per column
    QTemporaryDir dir;
    EXPECT_TRUE(chart.saveChart(dir.filePath(QStringLiteral("chart"))));
    EXPECT_FALSE(QImage(dir.filePath(QStringLiteral("chart.png"))).isNull());
}

TEST(GridChart, WayTwoTakesTheLastTheCurrentRowOrTheSum) {
    GridWindow w;
    TFrmdbGridChart chart(w.grid);
    chart.show();
    chart.BtnOK2->click();
    EXPECT_EQ(w.messages.lastText(), S(u"请选择比较字段"));
    // Highlighted but not checked: an empty series.
    chart.lbxCurr->item(0)->setSelected(true);
    chart.BtnOK2->click();
    ASSERT_EQ(chart.drawn().size(), 1);
    EXPECT_TRUE(chart.drawn()[0].values.isEmpty());

    chart.BtnBack->click();
    chart.lbxCurr->setChecked(0, true);
    chart.lbxCurr->setChecked(1, true);
    const QList<QPair<QString, QList<double>>> cases = {
        {S(u"最后一行"), {2.0, 30.0}}, {S(u"当前行"), {3.0, 4.5}}, {S(u"合计"), {15.0, 60.0}}};
    w.ds.moveTo(1);
    for (const auto& [how, values] : cases) {
        chart.cbxData->setCurrentText(how);
        chart.BtnOK2->click();
        EXPECT_EQ(chart.drawn()[0].values, values) << how.toStdString();
        EXPECT_EQ(chart.drawn()[0].labels, (QStringList{S(u"数量"), S(u"金额")}));
        EXPECT_EQ(w.ds.currentRow(), 1);
    }
    EXPECT_EQ(chart.drawnKind(), S(u"饼形"));

    // Sum over no rows gives zeros.
    w.ds.clearRows();
    chart.cbxData->setCurrentText(S(u"合计"));
    chart.BtnOK2->click();
    EXPECT_EQ(chart.drawn()[0].values, (QList<double>{0.0, 0.0}));
}

TEST(GridChart, TitleMenuOpensTheChartOfTheGrid) {
    GridWindow w;
    w.dialogs.onNext([](QDialog* d) {
        auto* c = dynamic_cast<TFrmdbGridChart*>(d);
        ASSERT_NE(c, nullptr);
        c->show();
        c->lbx1X->setCurrentRow(0);
        c->lbx1Y->setChecked(1, true);
        c->BtnOK1->click();
        EXPECT_EQ(c->drawn().size(), 1);
        c->BtnExit->click();
    });
    w.rightClickTitle(0);
    w.menuItem(S(u"数据图表"))->trigger();
    EXPECT_EQ(w.dialogs.shown(), QStringList{S(u"图形分析表")});
}

TEST(GridDatePicker, CellButtonOfADateColumnWritesThePickedDate) {
    GridWindow w;
    w.grid->columns()->item(4)->setButtonStyle(cbsEllipsis);
    w.grid->setSelectedIndex(4);
    w.dialogs.onNext([](QDialog* d) {
        auto* p = dynamic_cast<TFrmSetQueryDate*>(d);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->windowTitle(), S(u"选择日期"));
        p->show();
        EXPECT_EQ(p->MonthCalendar->selectedDate(), QDate::currentDate());
        p->MonthCalendar->setSelectedDate(QDate(2025, 6, 30));
        QTest::keyClick(p, Qt::Key_Return);
    });
    w.grid->editButtonClick();
    EXPECT_EQ(w.ds.value(S(u"Dates")).toString(), S(u"2025-06-30"));
    EXPECT_TRUE(w.ds.isEditing());
    // Escape closes without a change.
    w.ds.post();
    w.dialogs.onNext([](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
    w.grid->editButtonClick();
    EXPECT_EQ(w.ds.value(S(u"Dates")).toString(), S(u"2025-06-30"));
    // A column with a pick list drops its list down.
    w.grid->columns()->item(6)->setPickList({S(u"甲"), S(u"乙")});
    w.grid->setSelectedIndex(6);
    w.grid->editButtonClick();
    EXPECT_TRUE(w.grid->inplaceEditor()->listVisible());
}

TEST(GridTitleMenu, TheFooterGridOfBillsAndReportsHasTheMenuToo) {
    QWidget window;
    data::DataSet ds;
    fillLines(ds);
    auto* grid = gridfixture::placeGrid<TKZFooterGrid>(window, ds, {640, 260});
    QHeaderView* h = grid->horizontalHeader();
    const QPoint p(h->sectionViewportPosition(2) + 5, h->height() / 2);
    QTest::mousePress(h->viewport(), Qt::RightButton, {}, p);
    QTest::mouseRelease(h->viewport(), Qt::RightButton, {}, p);
    EXPECT_TRUE(grid->titleMenu()->isVisible());
    EXPECT_EQ(grid->titleMenu()->actions().size(), 11);
    grid->titleMenu()->hide();
    // Without a window that saves, 保存设置 goes to the registered handler.
    int saved = 0;
    TKZCustomDBGrid::saveSettingsHandler() = [&](TKZCustomDBGrid* g) {
        EXPECT_EQ(g, grid);
        ++saved;
    };
    grid->titleMenuCommand(5);
    TKZCustomDBGrid::saveSettingsHandler() = nullptr;
    EXPECT_EQ(saved, 1);
}

// The save question names the file after the nearest window caption (a report inside the main
// window has its own) and today's date, in the folder of the last export.
TEST(ExportPath, NameFromTheNearestCaptionInTheLastFolder) {
    ui::ScriptedDialogs dialogs;
    QTemporaryDir dir;
    QWidget main;
    main.setWindowTitle(S(u"进销存"));
    QWidget report(&main);
    report.setWindowTitle(S(u"商品销售明细"));
    QWidget grid(&report);
    dialogs.nextFile(dir.filePath(S(u"一月")));
    EXPECT_EQ(data::askExportFile(&grid, S(u".xlsx"), QString()), dir.filePath(S(u"一月.xlsx")));
    dialogs.nextFile(QString());  // cancelled
    EXPECT_EQ(data::askExportFile(&grid, S(u".xlsx"), QString()), QString());
    ASSERT_EQ(dialogs.fileDirs().size(), 2);
    const QString name =
        S(u"商品销售明细_") + QDate::currentDate().toString(S(u"yyyyMMdd")) + S(u".xlsx");
    EXPECT_EQ(dialogs.fileDirs()[1], QDir(dir.path()).filePath(name));
    EXPECT_EQ(data::lastExportFolder(), dir.path());
}
