// The title menu on a master-data list, as a user drives it: the settings dialog hides a
// column, a drag moves one, 保存设置 stores both and the next opening shows them; the list
// exports and charts.
#include "WindowFixture.h"
#include "components/controls/KZEdits.h"
#include "components/controls/KZStdCtrls.h"
#include "components/data/FrmDBGridDlg.h"
#include "components/data/FrmTranOut.h"
#include "components/data/FrmdbGridChart.h"
#include "forms/GridSettingsSave.h"
#include "masterdata/windows/FrmGoodsData.h"
#include "platform/text/Gbk.h"

#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// Each test installs the grid-settings save handler and seeds three goods. Their purchase prices
// 1.5, 12 and 5 are the values the chart test later expects, in row order.
class ListGridTools : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        InstallGridSettingsSave();
        biz().execScript(QStringLiteral(
            "insert into Goods (Id, Id1, Name, Unit, InPrice, BatchPrice, IsStop) values"
            " ('A01', 'QB', '铅笔', '支', 1.5, 2, 0),"
            " ('A02', 'GB', '钢笔<特>', '支', 12, 15, 0),"
            " ('B01', 'BJB', '笔记本', '本', 5, 6.5, 0);"));
    }
    void TearDown() override {
        list.reset();
        // The save handler is cleared after the list is gone, so no later test runs with a handler
        // that this fixture installed.
        TKZCustomDBGrid::saveSettingsHandler() = nullptr;
        WindowFixture::TearDown();
    }
    void open() {
        list = std::make_unique<TFrmGoodsData>();
        list->show();
        QApplication::setActiveWindow(list.get());
    }
    TKZDBGrid* grid() { return list->DBGrid1; }
    // Right-clicks the header at mid-height, 5 pixels into the first visible section, and requires
    // the title menu to be open. The menu is hidden before the action with the given text is
    // triggered. If no action has that text, the test fails with the text.
    void titleMenu(const QString& item) {
        QHeaderView* h = grid()->horizontalHeader();
        const QPoint p(h->sectionViewportPosition(0) + 5, h->height() / 2);
        QTest::mousePress(h->viewport(), Qt::RightButton, {}, p);
        QTest::mouseRelease(h->viewport(), Qt::RightButton, {}, p);
        ASSERT_TRUE(grid()->titleMenu()->isVisible());
        for (QAction* a : grid()->titleMenu()->actions())
            if (a->text() == item) {
                grid()->titleMenu()->hide();
                a->trigger();
                return;
            }
        FAIL() << item.toStdString();
    }

    std::unique_ptr<TFrmGoodsData> list;
};

}  // namespace

TEST_F(ListGridTools, HiddenAndMovedColumnsAreSavedAndComeBackAtTheNextOpening) {
    open();
    // The captions are kept to build the layout expected after the reopening. The first three are
    // the code, the short code and the name.
    const QStringList before = captions(grid());
    ASSERT_GE(before.size(), 7);
    EXPECT_EQ(before.mid(0, 3), (QStringList{QStringLiteral("商品编码"), QStringLiteral("商品简码"),
                                             QStringLiteral("商品名称及规格")}));

    // 输入及显示控制: the short code is unticked.
    next<TFrmDBGridDlg>([](TFrmDBGridDlg& d) {
        d.show();
        EXPECT_EQ(d.LbxColumns->item(1)->text(), QStringLiteral("商品简码"));
        // Unticks row 1, the short code, in the column list of the settings dialog.
        d.LbxColumns->setChecked(1, false);
        d.BtnOk->click();
    });
    titleMenu(QStringLiteral("输入及显示控制"));
    EXPECT_FALSE(grid()->columns()->item(1)->visible());

    // The name is dragged to the front and made wider.
    grid()->horizontalHeader()->moveSection(2, 0);
    grid()->horizontalHeader()->resizeSection(0, 222);
    EXPECT_EQ(captions(grid()).first(), QStringLiteral("商品名称及规格"));
    titleMenu(QStringLiteral("保存设置"));

    // The list is destroyed and opened again, so the columns shown come only from the saved
    // settings.
    list.reset();
    open();
    // Worked example: removing index 1 drops the short code and gives [code, name, …]. move(1, 0)
    // then gives [name, code, …].
    QStringList want = before;
    want.removeAt(1);
    want.move(1, 0);
    EXPECT_EQ(captions(grid()), want);
    EXPECT_EQ(grid()->columns()->item(0)->width(), 222);
    // The layout does not change the rows themselves: the names still come in the order A01, A02,
    // B01.
    EXPECT_EQ(column(list->Data(), QStringLiteral("Name")), QStringLiteral("铅笔,钢笔<特>,笔记本"));
    // The layout dialog's rows agree: the short code is hidden, the name first.
    EXPECT_EQ(DMSystem()
                  .SysConn()
                  .scalar(QStringLiteral(
                      "select IsVisible from TableStructure where TableCode = 'Goods' and "
                      "ColumnsCode = 'Id1'"))
                  .toInt(),
              0);
    EXPECT_EQ(DMSystem()
                  .SysConn()
                  .scalar(QStringLiteral(
                      "select TableOrder from TableStructure where TableCode = 'Goods' and "
                      "ColumnsCode = 'Name'"))
                  .toInt(),
              1);
}

TEST_F(ListGridTools, ListExportsThroughTheExportWindowAndChartsAPriceColumn) {
    open();
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("goods.txt"));
    next<TFrmTranOut>([&](TFrmTranOut& w) {
        w.resize(460, 220);
        w.show();
        w.choose(TFrmTranOut::fmtTxt);
        // This path is set only for the screenshot and is replaced by the temporary file before OK
        // is clicked.
        w.EdtFileName->setText(QStringLiteral("/home/user/导出/商品资料.txt"));
        Shot(&w, QStringLiteral("export-window"));
        w.EdtFileName->setText(file);
        w.BtnOK->click();
    });
    titleMenu(QStringLiteral("数据输出"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The text export is written in GBK, so it is decoded with text::fromGbk before the checks.
    const QString text = text::fromGbk(f.readAll());
    // A caption row, then the rows.
    EXPECT_TRUE(text.startsWith(QStringLiteral("\"商品编码\"\t\"商品简码\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n\"A01\"\t\"QB\"\t\"铅笔\"\t\"支\"")))
        << text.toStdString();
    // Four line breaks: one for the caption row and one for each of the three goods.
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), 4);

    // The HTML and dBase exports are only checked for the file they produce.
    for (const auto format : {TFrmTranOut::fmtHtml, TFrmTranOut::fmtDbf}) {
        const QString target = out.filePath(
            format == TFrmTranOut::fmtHtml ? QStringLiteral("g.html") : QStringLiteral("g.dbf"));
        next<TFrmTranOut>([&](TFrmTranOut& w) {
            w.choose(format);
            w.EdtFileName->setText(target);
            w.BtnOK->click();
        });
        titleMenu(QStringLiteral("数据输出"));
        EXPECT_TRUE(QFile::exists(target)) << target.toStdString();
    }

    next<TFrmdbGridChart>([](TFrmdbGridChart& c) {
        c.show();
        // The name column becomes the X axis and the purchase price becomes the single Y series.
        // Its values are 1.5, 12 and 5 in row order, and label 1 is A02's name.
        const auto x = c.lbx1X->findItems(QStringLiteral("商品名称及规格"), Qt::MatchExactly);
        ASSERT_EQ(x.size(), 1);
        c.lbx1X->setCurrentItem(x.first());
        const auto y = c.lbx1Y->findItems(QStringLiteral("进货参考价"), Qt::MatchExactly);
        ASSERT_EQ(y.size(), 1);
        c.lbx1Y->setChecked(c.lbx1Y->row(y.first()), true);
        c.BtnOK1->click();
        ASSERT_EQ(c.drawn().size(), 1);
        EXPECT_EQ(c.drawn()[0].values, (QList<double>{1.5, 12, 5}));
        EXPECT_EQ(c.drawn()[0].labels.value(1), QStringLiteral("钢笔<特>"));
        // Two price columns side by side, as the picture in docs shows.
        c.BtnBack->click();
        const auto batch = c.lbx1Y->findItems(QStringLiteral("批发参考价"), Qt::MatchExactly);
        ASSERT_EQ(batch.size(), 1);
        c.lbx1Y->setChecked(c.lbx1Y->row(batch.first()), true);
        c.BtnOK1->click();
        EXPECT_EQ(c.drawn().size(), 2);
        c.resize(640, 440);
        QApplication::processEvents();
        Shot(&c, QStringLiteral("grid-chart"));
    });
    titleMenu(QStringLiteral("数据图表"));
    // No queued dialog answers are left over.
    EXPECT_EQ(dialogs.pending(), 0);
}
