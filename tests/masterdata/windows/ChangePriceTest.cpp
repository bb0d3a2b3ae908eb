/*
 * Exercises the price changes on three seeded goods items, first through the price functions and
 * then through the windows. price::ParseFactor turns a formula text into a multiplier, or into an
 * error that names the 1-based character where reading stopped. price::ApplyBatch rewrites whole
 * price columns for the goods a filter lets through. price::SetPrices writes one item's typed
 * prices. The window tests queue each dialog's script with next<> before the click that opens it,
 * and they set messages.answer before a button that asks a question. A last test adds a currency
 * in the exchange-rate list and has a second code that differs only in case refused.
 */
#include "masterdata/ChangePrice.h"
#include "masterdata/windows/FrmChangePrice.h"
#include "masterdata/windows/FrmPayModeData.h"
#include "masterdata/windows/FrmSortData.h"
#include "tests/masterdata/windows/WindowFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

namespace {

class ChangePriceTest : public WindowFixture {
protected:
    // A1 is filed under 0101, a sub-category of 01, and A2 directly under 01. So a filter on 01
    // that takes in its sub-categories lists A1 and A2 and leaves B1 out. The prices are given in
    // column order: InPrice, SinglePrice, BatchPrice, SalePrice1, SalePrice2.
    void SetUp() override {
        WindowFixture::SetUp();
        biz().execScript(QStringLiteral(
            "insert into GoodsSort (skey, SortName) values ('01', '五金'), ('0101', '螺丝'),"
            " ('02', '文具');"
            "insert into Goods (Id, Name, SortCode, InPrice, SinglePrice, BatchPrice, SalePrice1, "
            " SalePrice2) values ('A1', '螺丝钉', '0101', 10, 20, 15, 18, 19),"
            " ('A2', '扳手', '01', 40, 60, 50, 55, 58), ('B1', '钢笔', '02', 8, 12, 10, 11, "
            "11.5);"));
    }
    // The column name goes into the SQL text while the id is bound as a parameter, so the helper
    // is only called with the fixed column names below.
    double price(const QString& id, const char* column) {
        return biz()
            .scalar(QStringLiteral("select %1 from Goods where Id = ?").arg(QLatin1String(column)),
                    {id})
            .toDouble();
    }
};

TEST_F(ChangePriceTest, FactorsAndChangesInPercent) {
    struct Case {
        const char* text;
        double value;
        const char* error;  // start of the message; null: accepted
    };
    // Percent forms are read against 1: "+5%" gives 1 + 5/100 = 1.05, and " -3% " gives 0.97 once
    // its spaces are skipped. An error points at the first character that cannot be read; in
    // "1.2.3" that is the second dot, the 4th character.
    const Case cases[] = {
        {"1.2", 1.2, nullptr},
        {"+5%", 1.05, nullptr},
        {" -3% ", 0.97, nullptr},
        {"105%", 1.05, nullptr},
        {"(100+5)/100", 1.05, nullptr},
        {"1.2.3", 0, "公式第4个字符处有误"},
        {"+%", 0, "公式第2个字符处有误"},
        {"1.2*", 0, "公式第5个字符处有误"},
        {"abc", 0, "公式第1个字符处有误"},
        {"1; drop table Goods", 0, "公式第2个字符处有误"},
        {"1e999", 0, "公式"},
    };
    for (const Case& c : cases) {
        const price::Factor f = price::ParseFactor(QString::fromUtf8(c.text));
        if (c.error) {
            // Only the start of the message is compared, so the text after the position may
            // change.
            EXPECT_TRUE(f.error.startsWith(QString::fromUtf8(c.error)))
                << c.text << " -> " << f.error.toStdString();
        } else {
            EXPECT_TRUE(f.error.isEmpty()) << c.text << " -> " << f.error.toStdString();
            // A tolerance is used because 1.05 and 0.97 have no exact binary double.
            EXPECT_NEAR(f.value, c.value, 1e-12) << c.text;
        }
    }
}

TEST_F(ChangePriceTest, BatchReadsTheOldPricesAndKeepsToTheFilter) {
    // The rows are indexed by price column: 0 进货价 (InPrice), 1 零售价 (SinglePrice), 3 SalePrice1 and
    // 4 销售价2. Each row is {source column, formula}, and a source of -1 means none.
    std::array<price::BatchRow, price::kPriceCount> rows;
    rows[0] = {1, QStringLiteral("0.8")};   // 进货价 := 零售价 × 0.8
    rows[1] = {0, QStringLiteral("1.25")};  // 零售价 := 进货价 × 1.25
    int changed = 0;
    EXPECT_EQ(price::ApplyBatch(biz(), rows, price::Filter(QStringLiteral("A"), {}, {}), &changed),
              QString());
    EXPECT_EQ(changed, 2);
    // A1's new InPrice is its old SinglePrice 20 × 0.8 = 16, and its new SinglePrice is the old
    // InPrice 10 × 1.25 = 12.5. Had the new 16 been read instead, the result would be 20, so both
    // rows read the prices from before the update.
    EXPECT_DOUBLE_EQ(price("A1", "InPrice"), 16);
    EXPECT_DOUBLE_EQ(price("A1", "SinglePrice"), 12.5);
    // B1 has no "A" in its code, so the filter keeps it out and its price stays at 8.
    EXPECT_DOUBLE_EQ(price("B1", "InPrice"), 8);

    // A row without a source or factor changes nothing; a bad formula changes nothing at all.
    rows = {};
    rows[2] = {-1, QStringLiteral("2")};
    EXPECT_EQ(price::ApplyBatch(biz(), rows, {}, &changed), QString());
    EXPECT_EQ(changed, 0);
    rows[3] = {3, QStringLiteral("+5%")};
    rows[4] = {4, QStringLiteral("2x")};
    // Row 3 is valid, but row 4 fails at its 2nd character; the error is prefixed with that
    // column's name.
    EXPECT_TRUE(price::ApplyBatch(biz(), rows, {}).startsWith(QStringLiteral("销售价2: 公式第2")));
    // SalePrice1 is still 18, so one bad row stops the valid rows too.
    EXPECT_DOUBLE_EQ(price("A1", "SalePrice1"), 18);

    // An empty filter reaches every goods item.
    rows[4] = {};
    EXPECT_EQ(price::ApplyBatch(biz(), rows, {}, &changed), QString());
    EXPECT_EQ(changed, 3);
    // With an empty filter, all three items get SalePrice1 × 1.05; for B1 that is 11 × 1.05 =
    // 11.55.
    EXPECT_DOUBLE_EQ(price("B1", "SalePrice1"), 11.55);

    // Filter texts are values, never SQL.
    EXPECT_EQ(price::ApplyBatch(biz(), rows, price::Filter({}, QStringLiteral("x' or '1'='1"), {}),
                                &changed),
              QString());
    EXPECT_EQ(changed, 0);
}

TEST_F(ChangePriceTest, SingleWritesTheTypedPrices) {
    // The five texts follow the column order. 61.12345 is kept to four decimals and stored as
    // 61.1234.
    EXPECT_EQ(price::SetPrices(biz(), QStringLiteral("A2"),
                               {QStringLiteral("41"), QStringLiteral("61.12345"),
                                QStringLiteral("51"), QStringLiteral("56"), QStringLiteral("59")}),
              QString());
    EXPECT_DOUBLE_EQ(price("A2", "SinglePrice"), 61.1234);
    EXPECT_EQ(price::SetPrices(biz(), QStringLiteral("A2"),
                               {QStringLiteral("41"), QString(), QStringLiteral("51"),
                                QStringLiteral("56"), QStringLiteral("59")}),
              QStringLiteral("零售价必须是数值！"));
    // The refused call leaves the stored retail price as the first call wrote it.
    EXPECT_DOUBLE_EQ(price("A2", "SinglePrice"), 61.1234);
}

TEST_F(ChangePriceTest, TheWindowRaisesTheSalePriceOfACategoryByFivePercent) {
    TFrmChangePrice w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("商品调价"));
    EXPECT_EQ(w.Goods().recordCount(), 3);
    // The category button: 五金 with its sub-category.
    CategoryPicker() = [](const QString&) { return CategoryChoice{}; };
    next<TFrmSortData>([](TFrmSortData& d) {
        d.SelectedKey = QStringLiteral("01");
        d.SelectedText = QStringLiteral("五金");
        d.accept();
    });
    // A code typed before the category is chosen is cleared once the category is taken.
    w.EditCode->setText(QStringLiteral("B"));
    w.BtSort->click();
    EXPECT_EQ(w.EditSort->text(), QStringLiteral("五金"));
    EXPECT_TRUE(w.EditCode->text().isEmpty());
    w.BitBtn4->click();
    // A1 is included through its sub-category 0101, and A2 is filed directly under 01.
    EXPECT_EQ(column(w.Goods(), QStringLiteral("Id")), QStringLiteral("A1,A2"));

    next<TFrmChangeBatch>([this](TFrmChangeBatch& d) {
        // Source index 3 is SalePrice1 itself, so "+5%" raises it by 5 percent.
        d.Sources[3]->setCurrentIndex(3);  // 销价1 = 销售价1 * ...
        d.Edits[3]->setFocus();
        QTest::keyClicks(d.Edits[3], QStringLiteral("+5%"));
        QTest::keyClick(d.Edits[3], Qt::Key_Return);
        Shot(&d, QStringLiteral("change-batch"));
        // Asked first; 否 (the default) changes nothing and keeps the dialog.
        messages.clear();
        d.BtOk->click();
        EXPECT_EQ(
            messages.texts(),
            QStringList{QStringLiteral("批量调整将按所设公式改变所列全部商品的价格,\n是否继续？")});
        // The question's default answer is 否, so nothing is written yet.
        EXPECT_DOUBLE_EQ(price("A1", "SalePrice1"), 18);
        EXPECT_TRUE(d.isVisible());
        // Answer 0 is taken as yes for the next question, so the second 确定 applies the formula.
        messages.answer(0);
        d.BtOk->click();
    });
    w.BitBtn2->click();
    EXPECT_EQ(dialogs.pending(), 0);
    // A1: 18 × 1.05 = 18.9; A2: 55 × 1.05 = 57.75. B1 was not listed, so it stays at 11.
    EXPECT_DOUBLE_EQ(price("A1", "SalePrice1"), 18.9);
    EXPECT_DOUBLE_EQ(price("A2", "SalePrice1"), 57.75);
    EXPECT_DOUBLE_EQ(price("B1", "SalePrice1"), 11);
    // The list shows the new prices after the batch, not the ones it held before.
    EXPECT_EQ(column(w.Goods(), QStringLiteral("SalePrice1")), QStringLiteral("18.9,57.75"));
    Shot(&w, QStringLiteral("change-price"));

    // A formula error keeps the dialog open and names the place.
    next<TFrmChangeBatch>([this](TFrmChangeBatch& d) {
        d.Sources[0]->setCurrentIndex(0);
        d.Edits[0]->setText(QStringLiteral("1.1*"));
        // The question is answered first, so the formula is checked and fails at its 5th
        // character.
        messages.answer(0);
        d.BtOk->click();
        EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("进货价: 公式第5个字符处")));
        EXPECT_TRUE(d.isVisible());
        d.reject();
    });
    w.BitBtn2->click();
    EXPECT_DOUBLE_EQ(price("A1", "InPrice"), 10);

    // One item: the stored prices shown, the typed ones written.
    w.Grid->selectRow(1);
    w.Grid->setCurrentIndex(w.Grid->model()->index(1, 0));
    next<TFrmChangeSingle>([](TFrmChangeSingle& d) {
        EXPECT_EQ(d.Edits[0]->text(), QStringLiteral("40"));
        d.Edits[1]->setText(QStringLiteral("66"));
        Shot(&d, QStringLiteral("change-single"));
        d.BtOk->click();
    });
    w.BitBtn1->click();
    EXPECT_DOUBLE_EQ(price("A2", "SinglePrice"), 66);
    // Only the edited price changes; the InPrice shown as 40 is written back as it was.
    EXPECT_DOUBLE_EQ(price("A2", "InPrice"), 40);
}

TEST_F(ChangePriceTest, CurrencyListAddsAndRefusesATakenCurrency) {
    TFrmPayModeData w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("币种汇率"));
    next<TFrmMoneySortDataEdit>([](TFrmMoneySortDataEdit& d) {
        d.EditCode->setText(QStringLiteral("USD"));
        d.EditExRate->setText(QStringLiteral("7.1234"));
        Shot(&d, QStringLiteral("money-sort-edit"));
        d.BtSaveExit->click();
    });
    w.BtAdd->click();
    EXPECT_DOUBLE_EQ(
        biz().scalar(QStringLiteral("select ExRate from MoneySort where Id = 'USD'")).toDouble(),
        7.1234);
    EXPECT_EQ(column(w.Data(), QStringLiteral("Id")), QStringLiteral("USD"));
    next<TFrmMoneySortDataEdit>([this](TFrmMoneySortDataEdit& d) {
        // The lower-case "usd" is refused as a duplicate of USD, so codes are compared without
        // regard to case.
        d.EditCode->setText(QStringLiteral("usd"));
        d.EditExRate->setText(QStringLiteral("7"));
        d.BtSaveExit->click();
        EXPECT_EQ(messages.lastText(), QStringLiteral("该币种已重复！请重新录入"));
        d.reject();
    });
    w.BtAdd->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from MoneySort")), 1);
    Shot(&w, QStringLiteral("money-sort"));
}

}  // namespace
