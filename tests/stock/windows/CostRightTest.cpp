/*
 * Checks that a user without the cost right never sees any cost figure on the partnerless stock
 * bills or on a sale's print data. Each test flips SetUserSeesCosts and drives the real windows
 * with QTest. For each window the tests check its grid columns, footer edits, DBF export through
 * the column-title menu, the find-bill list, the report's print data and the text of the exported
 * PDF. Every next<T> handler is registered before the click or Alt key that opens that window, and
 * the handler does that window's checks before closing it. SetUp seeds the stock all bills draw
 * on, and TearDown hands the right back.
 */
#include "BillHelpers.h"
#include "StockFixture.h"
#include "WindowFixture.h"

#include "base/CostColumns.h"
#include "components/data/KZDBGridColumns.h"
#include "components/data/KZDBGridInplaceEdit.h"
#include "components/data/KZFooterGrid.h"
#include "forms/FrmReportSet.h"
#include "forms/FrmSetInterface.h"
#include "stock/windows/FrmBillOut.h"
#include "stock/windows/FrmFindBill.h"
#include "stock/windows/FrmStockBills.h"
#include "support/GridExport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The stock bills without a partner move goods at cost; a user without 查看成本价 sees none of it
// in their lines, footers, printouts, previews and PDFs.
class CostRightTest : public WindowFixture<StockFixture> {
protected:
    // Base setup runs first so conn() is ready. Operator E1 is what the new-transfer test types
    // into the clerk field. The opening stock is 10 of G1 in K1 at 1.94, so 19.4 in all.
    void SetUp() override {
        StockFixture::SetUp();
        conn().exec(QStringLiteral("insert into Operationer (Id, Name) values ('E1', '张三')"));
        // A cost price no other figure of the bills shows.
        setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 10, 1.94, 19.4);
    }
    // Tests end with the right in either state (the layout test ends as owner, the others as
    // clerk), so it is restored here before the base teardown.
    void TearDown() override {
        SetUserSeesCosts(true);
        StockFixture::TearDown();
    }
    template <class Bill>
    static void start(Bill& bill) {
        ASSERT_TRUE(bill.newBill());
        bill.header.storageCode = QStringLiteral("K1");
        bill.header.storageName = QStringLiteral("一号库");
    }
    // One saved bill of each kind, as the owner entered them.
    static void saveBills() {
        // Order matters: the stock-take's booked quantity follows from the three bills before it.
        // 10 opening, minus 3 moved, minus 2 out, plus 4 in leaves 9 in K1.
        stock::TransferBill move;
        ASSERT_TRUE(move.newBill());
        move.header.outStorageCode = QStringLiteral("K1");
        move.header.inStorageCode = QStringLiteral("K2");
        addLine(move, QStringLiteral("G1"), 3, 1.94);  // 5.82
        ASSERT_TRUE(isDone(move.save()));
        stock::OtherOutBill out;
        start(out);
        out.lines().append();
        // No price is set here; the line takes G1's cost, and recomputeLine then gives 2 × 1.94 =
        // 3.88 before the post.
        ASSERT_TRUE(out.putGoods(QStringLiteral("G1")));  // at the cost price
        out.lines().setValue(QStringLiteral("Quantity"), 2);
        out.recomputeLine();
        out.lines().post();
        ASSERT_TRUE(isDone(out.save()));  // 3.88
        stock::OtherInBill in;
        start(in);
        addLine(in, QStringLiteral("G1"), 4, 1.94);  // 7.76
        ASSERT_TRUE(isDone(in.save()));
        stock::StockTakeBill take;
        start(take);
        take.lines().append();
        // The counted quantity goes in Quantity2. 8 counted against 9 booked is one short, worth
        // −1 × 1.94.
        ASSERT_TRUE(take.putCountedGoods(QStringLiteral("G1")));
        take.lines().setValue(QStringLiteral("Quantity2"), 8);  // 9 booked: -1.94
        take.recomputeLine();
        take.lines().post();
        ASSERT_TRUE(isDone(take.save()));
    }
    // Types into the current cell and presses Enter.
    static void typeCell(TKZCustomDBGrid* grid, const QString& text) {
        // Focus first so the keys reach the grid. If no editor is open yet, the keys go to the
        // grid itself. The Enter target is looked up again because typing may have opened the
        // in-place editor.
        grid->setFocus();
        QWidget* into = grid->editorShown() ? static_cast<QWidget*>(grid->inplaceEditor()) : grid;
        QTest::keyClicks(into, text);
        QTest::keyClick(grid->editorShown() ? static_cast<QWidget*>(grid->inplaceEditor()) : grid,
                        Qt::Key_Return);
    }
    static bool columnShown(TMDIBaseBill& w, const char* field) {
        // A missing column and a hidden one both count as not shown.
        const TKZColumn* c = w.DBGrid1->columnByFieldName(QString::fromLatin1(field));
        return c && c->visible();
    }
};

TEST_F(CostRightTest, WithoutTheRightNoStockBillShowsItsCostAnywhere) {
    saveBills();
    // The four bills' report templates must be in place or the print step has nothing to render.
    ASSERT_TRUE(
        copyTemplates({QStringLiteral("GoodsMove.rmf"), QStringLiteral("GoodsCheck.rmf"),
                       QStringLiteral("GoodsOtherIn.rmf"), QStringLiteral("GoodsOtherOut.rmf")}));
    struct Case {
        const char* name;
        std::function<std::unique_ptr<TMDIBaseBill>()> make;
        // The bill number BtLast must land on; each kind has exactly one saved bill.
        QString number;
        QStringList costs;  // figures at cost the bill prints for the owner
    };
    // The stock-take's list holds the 成本价 caption rather than its loss figure. The 1.94 check
    // already covers the printed −1.94, since contains matches it as a substring.
    const QList<Case> cases = {
        {"transfer",
         [] { return std::make_unique<TFrmBillMove>(); },
         QStringLiteral("DB260105001"),
         {QStringLiteral("1.94"), QStringLiteral("5.82")}},
        {"other out",
         [] { return std::make_unique<TFrmBillOtherOut>(); },
         QStringLiteral("QC260105001"),
         {QStringLiteral("1.94"), QStringLiteral("3.88")}},
        {"other in",
         [] { return std::make_unique<TFrmBillOtherIn>(); },
         QStringLiteral("QJ260105001"),
         {QStringLiteral("1.94"), QStringLiteral("7.76")}},
        {"stock-take",
         [] { return std::make_unique<TFrmBillCheck>(); },
         QStringLiteral("PD260105001"),
         {QStringLiteral("1.94"), QStringLiteral("成本价")}},
    };
    // One directory serves both passes; the -1 and -2 suffixes keep the owner's and the clerk's
    // files apart.
    QTemporaryDir dir;
    // The owner pass runs first, so every case is seen once with the right and once without.
    for (const bool sees : {true, false}) {
        SetUserSeesCosts(sees);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (sees ? " owner" : " clerk"));
            // A new window is built after the right is set, so its columns and footer reflect the
            // current pass.
            std::unique_ptr<TMDIBaseBill> w = c.make();
            show(w.get());
            QTest::mouseClick(w->BtLast, Qt::LeftButton);
            ASSERT_EQ(w->EditNo->text(), c.number);
            EXPECT_EQ(columnShown(*w, "Price"), sees);
            EXPECT_EQ(columnShown(*w, "Sums"), sees);
            EXPECT_TRUE(columnShown(*w, "Quantity"));
            // 数据输出 → DBF writes the lines as the grid shows them: the clerk's file holds no
            // price or amount at cost, and nobody's the cost price behind the grid.
            const QString suffix = sees ? QStringLiteral("-1.dbf") : QStringLiteral("-2.dbf");
            // The lines are exported to DBF through the grid title's menu. The field names come
            // back upper-cased, as checked below.
            const QStringList lineFields =
                ExportedColumns(ExportThroughTitleMenu(m_dialogs, w->DBGrid1, TFrmTranOut::fmtDbf,
                                                       dir.filePath(w->ModuleCode() + suffix)));
            EXPECT_TRUE(lineFields.contains(QStringLiteral("QUANTITY")))
                << lineFields.join(u',').toStdString();
            EXPECT_EQ(lineFields.contains(QStringLiteral("PRICE")), sees);
            EXPECT_EQ(lineFields.contains(QStringLiteral("SUMS")), sees);
            // The hidden cost columns must stay out of the file even for the owner.
            for (const char* behind : {"COSTPRICE", "COSTSUM"})
                EXPECT_FALSE(lineFields.contains(QString::fromLatin1(behind))) << behind;
            // The footer's amount (金额合计, the stock-take's 盈亏金额) goes with the column.
            EXPECT_EQ(w->EditSums->isVisible(), sees);
            // For the clerk the amount is not only hidden but left empty.
            EXPECT_EQ(w->EditSums->text().isEmpty(), !sees);
            const auto* label = w->findChild<QLabel*>(QStringLiteral("LabelSums"));
            // Asserted so a renamed label fails here rather than crashing on the next line.
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->isVisible(), sees);
            shot(w.get(), QString::fromLatin1(c.name) + (sees ? u"-owner" : u"-clerk"));
            // 查单 lists the bills with their amounts; for the clerk the list has no amount
            // column to show, whatever its display settings, nor to export.
            next<TFrmFindBill>([&](TFrmFindBill& f) {
                ASSERT_GT(f.Bills.recordCount(), 0);
                const TKZColumn* sums = f.DBGrid1->columnByFieldName(QStringLiteral("Sums"));
                EXPECT_EQ(sums != nullptr, sees);
                EXPECT_EQ(sums && sums->visible(), sees);
                const QStringList listed = ExportedColumns(
                    ExportThroughTitleMenu(m_dialogs, f.DBGrid1, TFrmTranOut::fmtDbf,
                                           dir.filePath(u"list-" + w->ModuleCode() + suffix)));
                EXPECT_TRUE(listed.contains(QStringLiteral("BILLNO")))
                    << listed.join(u',').toStdString();
                EXPECT_EQ(listed.contains(QStringLiteral("SUMS")), sees);
                // The list is rejected so control returns to the bill window.
                f.reject();
            });
            alt(w.get(), Qt::Key_F);

            // 打印 → 报表预览 → 导出PDF.
            const QString pdf = dir.filePath(w->ModuleCode() + (sees ? u"-1.pdf" : u"-2.pdf"));
            const QString shotName =
                QString::fromLatin1(c.name) + (sees ? u"-preview-owner" : u"-preview-clerk");
            // One Alt+P runs both handlers in turn: the report dialog opens the preview, and the
            // preview resizes, takes its screenshot and clicks 导出PDF.
            next<TFrmReport>([](TFrmReport& r) { r.BtPreviewClick(); });
            next<print::PreviewDialog>([&shotName](print::PreviewDialog& d) {
                d.resize(900, 700);
                shot(&d, shotName);
                for (QPushButton* b : d.findChildren<QPushButton*>())
                    if (b->text() == QStringLiteral("导出PDF"))
                        b->click();
            });
            // The PDF path is given to m_dialogs before Alt+P starts the chain that asks for it.
            m_dialogs.nextFile(pdf);
            alt(w.get(), Qt::Key_P);
            // No message box may have come up anywhere in the print chain.
            EXPECT_EQ(m_messages.texts(), QStringList());
            const QString text = pdfText(pdf);
            // The bill number and goods name must print in both passes, so a blank or failed PDF
            // cannot pass the cost checks below.
            for (const QString& kept : {c.number, QStringLiteral("螺丝")})
                EXPECT_TRUE(text.contains(kept)) << kept.toStdString() << "\n"
                                                 << text.toStdString();
            for (const QString& cost : c.costs)
                EXPECT_EQ(text.contains(cost), sees) << cost.toStdString() << "\n"
                                                     << text.toStdString();
            // The error mark would show that a template field found nothing to print.
            EXPECT_FALSE(text.contains(print::errorMark())) << text.toStdString();
            w->close();
        }
    }
}

// A sale's slip offers its template the line's cost (a designer may add it); it prints only for
// a user who may see costs.
TEST_F(CostRightTest, ASaleSlipPrintsItsCostOnlyForAUserWithTheRight) {
    stock::SalesBill sale;
    // A sale of 2 at 5.00, so the client's 金额 is 10 whichever user prints.
    startSale(sale);
    addLine(sale, QStringLiteral("G1"), 2, 5);
    ASSERT_TRUE(isDone(sale.save()));
    for (const bool sees : {true, false}) {
        SCOPED_TRACE(sees ? "owner" : "clerk");
        SetUserSeesCosts(sees);
        TFrmBillOut w;
        show(&w);
        QTest::mouseClick(w.BtLast, Qt::LeftButton);
        ASSERT_EQ(w.EditNo->text(), QStringLiteral("XS260105001"));
        // The slip withholds something only from the clerk; for the owner the withheld list is
        // empty.
        EXPECT_EQ(w.DetailPrint.withheld.isEmpty(), sees);
        // Counts the cost fields checked, so a handler that never ran, or stopped at an ASSERT,
        // fails at the check after Alt+P.
        int checked = 0;
        next<TFrmReport>([&](TFrmReport& r) {
            // Open fills the print data without a preview, which is all this check needs.
            r.Open();
            const data::DataSet* lines = r.PrintData().Find(QStringLiteral("Rprintdlt"));
            ASSERT_NE(lines, nullptr);
            for (const char* cost : {"成本价", "成本金额"}) {
                const QString field = QString::fromUtf8(cost);
                ASSERT_GE(lines->fieldIndex(field), 0) << cost;
                // For the clerk the cost field is present but null, and the print sources mark it
                // withheld; for the owner it holds a value.
                EXPECT_EQ(lines->valueAt(0, field).isNull(), !sees) << cost;
                EXPECT_EQ(r.PrintData().Sources().withheld(lines, field), !sees) << cost;
                ++checked;
            }
            // What the client pays is no cost.
            EXPECT_DOUBLE_EQ(lines->valueAt(0, QStringLiteral("金额")).toDouble(), 10);
            // Rejecting ends the print so the window can close.
            r.reject();
        });
        alt(&w, Qt::Key_P);
        EXPECT_EQ(checked, 2);
        w.close();
    }
}

// A new transfer line takes the cost price in, for the posting; the clerk sees neither it nor
// the line's amount.
TEST_F(CostRightTest, ANewTransferLineShowsTheClerkNoCost) {
    // Clerk only: the cost must still reach the posting while none of it is shown.
    SetUserSeesCosts(false);
    TFrmBillMove w;
    show(&w);
    alt(&w, Qt::Key_A);
    // Each header edit gets its code and Enter, which moves on to the next edit and then into the
    // grid.
    for (auto [field, text] : {std::pair{w.EditStorageOut, "K1"}, std::pair{w.EditStorageIn, "K2"},
                               std::pair{w.EditClerk, "E1"}}) {
        field->setFocus();
        QTest::keyClicks(field, QString::fromLatin1(text));
        QTest::keyClick(field, Qt::Key_Return);
    }
    ASSERT_EQ(column(w.DBGrid1), QStringLiteral("GoodsId"));
    typeCell(w.DBGrid1, QStringLiteral("G1"));
    ASSERT_EQ(column(w.DBGrid1), QStringLiteral("Quantity"));
    // With Price hidden, Enter on the quantity ends the line and starts a new one.
    typeCell(w.DBGrid1, QStringLiteral("3"));
    // The quantity ends the line when the price after it is not shown.
    EXPECT_EQ(column(w.DBGrid1), QStringLiteral("GoodsId"));
    // Two records: the finished line and the new blank one.
    EXPECT_EQ(w.Transfer().lines().recordCount(), 2);
    // The line took the cost price although the clerk never saw or typed it.
    EXPECT_DOUBLE_EQ(w.Transfer().lines().valueAt(0, QStringLiteral("Price")).toDouble(), 1.94);
    EXPECT_FALSE(columnShown(w, "Price"));
    EXPECT_FALSE(columnShown(w, "Sums"));
    EXPECT_EQ(w.EditSums->text(), QString());
    EXPECT_EQ(w.EditQuantity->text(), QStringLiteral("3.00"));
    shot(&w, QStringLiteral("transfer-new-line-clerk"));
    // Alt+S saves. The check on K2's cost sum, 3 × 1.94 = 5.82, shows that the hidden price
    // reached the posting.
    alt(&w, Qt::Key_S);
    EXPECT_EQ(w.EditNo->text(), QStringLiteral("DB260105001"));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K2")).costSum, 5.82);
}

// 界面设置 lists a cost column to a clerk as not available, says why, and leaves it as the
// layout has it for those who may see it.
TEST_F(CostRightTest, TheLayoutDialogOffersTheClerkNoCostColumn) {
    // Reads the stored visibility of one DetailOtherOut column from the system database.
    const auto visible = [](const char* code) {
        return DMSystem()
            .SysConn()
            .scalar(QStringLiteral("select IsVisible from TableStructure where TableCode = "
                                   "'DetailOtherOut' and ColumnsCode = ?"),
                    {QString::fromLatin1(code)})
            .toInt();
    };
    // The clerk pass comes first, while the layout still shows both columns. His 确定 must leave
    // them at 1; the owner's unchecking then stores 0.
    for (const bool sees : {false, true}) {
        SCOPED_TRACE(sees ? "owner" : "clerk");
        SetUserSeesCosts(sees);
        TFrmBillOtherOut w;
        show(&w);
        next<TFrmSetInterface>([sees](TFrmSetInterface& d) {
            QTableWidget* g = d.DBGrid1;
            int costRows = 0;
            // Column 0 of each row holds the caption and column 1 the visibility check.
            for (int r = 0; r < g->rowCount(); ++r) {
                const QString caption = g->item(r, 0)->text();
                const QTableWidgetItem* vis = g->item(r, 1);
                // The cost rows are told apart by caption, and there must be exactly two of them.
                const bool cost = caption == u"单价" || caption == u"金额";
                costRows += cost ? 1 : 0;
                const bool offered = vis->flags().testFlag(Qt::ItemIsUserCheckable) &&
                                     vis->flags().testFlag(Qt::ItemIsEnabled);
                EXPECT_EQ(offered, !cost || sees) << caption.toStdString();
                // Nor is its caption his to rename.
                EXPECT_EQ(g->item(r, 0)->flags().testFlag(Qt::ItemIsEditable), !cost || sees)
                    << caption.toStdString();
                if (cost && !sees) {
                    EXPECT_EQ(vis->text(), QStringLiteral("不可用"));
                    EXPECT_FALSE(vis->toolTip().isEmpty());
                }
                // Whatever a click did to an unavailable row, 确定 keeps the layout's.
                if (cost)
                    const_cast<QTableWidgetItem*>(vis)->setCheckState(Qt::Unchecked);
            }
            EXPECT_EQ(costRows, 2);
            // The note explaining the unavailable rows shows only to the clerk.
            EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("LabelNoCostRight"))->isVisible(), !sees);
            if (!sees)
                shot(&d, QStringLiteral("layout-dialog-clerk"));
            // Accepting writes the layout back, which the visible() checks after the click then
            // read.
            d.BtOK->click();
        });
        QTest::mouseClick(w.BtInterface, Qt::LeftButton);
        EXPECT_EQ(visible("Price"), sees ? 0 : 1);
        EXPECT_EQ(visible("Sums"), sees ? 0 : 1);
        w.close();
    }
}

// 20 re-priced at 5.00 over 10 and 10 bought at 2.00, the second purchase deleted since: the
// saved bill shows and prints beside what was asked the 10 the books re-priced and the 30.00 they
// booked, that amount at cost as the bill's others. A bill being entered shows nothing there.
TEST_F(CostRightTest, ARepricingShowsAndPrintsWhatTheBooksRepricedBesideWhatWasAsked) {
    const QString g2 = QStringLiteral("G2");
    QStringList purchases;
    // Two purchases of 10 at 2.00, each dated before the repricing, so both count when the 20 are
    // repriced.
    for (const int day : {2, 3}) {
        stock::PurchaseBill p;
        startPurchase(p);
        p.header.date = QDate(2026, 1, day);
        addLine(p, g2, 10, 2);
        ASSERT_TRUE(isDone(p.save()));
        purchases << p.billNo();
    }
    stock::RepricingBill price;
    start(price);
    price.header.date = QDate(2026, 1, 4);
    // 20 asked at 5.00 gives the line's 100.00.
    addLine(price, g2, 20, 5);
    ASSERT_TRUE(isDone(price.save()));
    // Deleting the second purchase leaves 10 on hand to reprice, and 30.00 matches 10 × (5.00 −
    // 2.00). The messages this raises are cleared so the print check starts empty.
    removeBill<stock::PurchaseBill>(purchases.last(), m_messages);
    m_messages.clear();
    ASSERT_TRUE(copyTemplates({QStringLiteral("GoodsChgPrice.rmf")}));
    QTemporaryDir dir;
    for (const bool sees : {true, false}) {
        SCOPED_TRACE(sees ? "owner" : "clerk");
        SetUserSeesCosts(sees);
        TFrmBillChgPrice w;
        show(&w);
        QTest::mouseClick(w.BtLast, Qt::LeftButton);
        ASSERT_EQ(w.EditNo->text(), price.billNo());
        // Each column shown with its caption and the first line's figure.
        const auto shown = [&w](const char* field) {
            const TKZColumn* c = w.DBGrid1->columnByFieldName(QString::fromLatin1(field));
            return c && c->visible()
                       ? c->title()->caption() + u' ' + w.DBGrid1->cellText(0, c->index())
                       : QString();
        };
        EXPECT_EQ(shown("Quantity"), QStringLiteral("数量 20.00"));
        EXPECT_EQ(shown("Sums"), sees ? QStringLiteral("金额 100.00") : QString());
        EXPECT_EQ(shown("RepricedQty"), QStringLiteral("实调数量 10.00"));
        EXPECT_EQ(shown("CostSum"), sees ? QStringLiteral("实调金额 30.00") : QString());
        EXPECT_EQ(w.EditQuantity->text(), QStringLiteral("20.00"));
        EXPECT_EQ(w.EditSums->text(), sees ? QStringLiteral("100.00") : QString());
        shot(&w, sees ? QStringLiteral("repricing-owner") : QStringLiteral("repricing-clerk"));

        // 打印: the lines' print query carries both figures under their captions.
        const QString pdf = dir.filePath(sees ? QStringLiteral("repricing-1.pdf")
                                              : QStringLiteral("repricing-2.pdf"));
        // This handler opens the preview itself and then reads the print data; the preview handler
        // after it exports the PDF.
        next<TFrmReport>([sees](TFrmReport& r) {
            r.BtPreviewClick();
            const data::DataSet* lines = r.PrintData().Find(QStringLiteral("Rprintdlt"));
            ASSERT_NE(lines, nullptr);
            ASSERT_EQ(lines->recordCount(), 1);
            EXPECT_DOUBLE_EQ(lines->valueAt(0, QStringLiteral("实调数量")).toDouble(), 10);
            const QVariant change = lines->valueAt(0, QStringLiteral("实调金额"));
            EXPECT_EQ(change.isNull(), !sees);
            EXPECT_DOUBLE_EQ(change.toDouble(), sees ? 30 : 0);
        });
        next<print::PreviewDialog>([sees](print::PreviewDialog& d) {
            d.resize(900, 700);
            shot(&d, sees ? QStringLiteral("repricing-preview-owner")
                          : QStringLiteral("repricing-preview-clerk"));
            for (QPushButton* b : d.findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("导出PDF"))
                    b->click();
        });
        m_dialogs.nextFile(pdf);
        alt(&w, Qt::Key_P);
        EXPECT_EQ(m_messages.texts(), QStringList());
        const QString text = pdfText(pdf);
        // The quantities print for both users; only the amounts and their caption depend on the
        // right.
        for (const char* kept : {"实调数量", "10.00", "20.00"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(kept))) << kept << "\n"
                                                                << text.toStdString();
        for (const char* cost : {"实调金额", "30.00", "100.00"})
            EXPECT_EQ(text.contains(QString::fromUtf8(cost)), sees) << cost << "\n"
                                                                    << text.toStdString();
        w.close();
    }

    // As owner, a bill being entered still shows nothing repriced.
    SetUserSeesCosts(true);
    TFrmBillChgPrice w;
    show(&w);
    alt(&w, Qt::Key_A);
    w.EditStorage->setFocus();
    QTest::keyClicks(w.EditStorage, QStringLiteral("K1"));
    QTest::keyClick(w.EditStorage, Qt::Key_Return);
    // Enter on the remark takes the cursor into the grid's goods cell.
    QTest::keyClick(w.EditRemark, Qt::Key_Return);
    ASSERT_EQ(column(w.DBGrid1), QStringLiteral("GoodsId"));
    typeCell(w.DBGrid1, g2);
    ASSERT_EQ(w.Lines().lines().text(QStringLiteral("GoodsId")), g2);
    // Both columns are on the grid but read-only and blank until the bill is saved.
    for (const char* field : {"RepricedQty", "CostSum"}) {
        const TKZColumn* c = w.DBGrid1->columnByFieldName(QString::fromLatin1(field));
        ASSERT_NE(c, nullptr) << field;
        EXPECT_TRUE(c->readOnly()) << field;
        EXPECT_EQ(w.DBGrid1->cellText(0, c->index()), QString()) << field;
    }
    shot(&w, QStringLiteral("repricing-new"));
}

}  // namespace
