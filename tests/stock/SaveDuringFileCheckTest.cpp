// A bill is never written into a file before its whole-file check has passed: a save waits for
// the check, and a file found damaged takes no save or delete (nor an opening-stock entry).
#include "BillHelpers.h"
#include "platform/db/FileCheck.h"
#include "stock/OpeningStock.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSemaphore>
#include <atomic>
#include <memory>

namespace {

using namespace stock;

class SaveDuringFileCheckTest : public StockFixture {
protected:
    void TearDown() override {
        released.release(1000);
        db::filecheck::setStepHook({});
        db::filecheck::setWaiter({});
        StockFixture::TearDown();
        db::filecheck::waitAll();
    }
    QString business() const { return conn().path(); }
    QByteArray digest() const {
        QFile f(business());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }
    QSemaphore reached, released;
};

}  // namespace

TEST_F(SaveDuringFileCheckTest, ASaveWaitsForTheCheckThenIsWritten) {
    db::filecheck::waitAll();
    PurchaseBill bill;
    startPurchase(bill);
    addLine(bill, QStringLiteral("G1"), 10, 3.5);
    // The check runs again (the set opened anew) and is held at its first read.
    db::filecheck::setStepHook(
        [this, first = std::make_shared<std::atomic<bool>>(true)](int, bool) {
            if (first->exchange(false)) {
                reached.release();
                released.acquire();
            }
        });
    db::filecheck::start(business());
    ASSERT_TRUE(reached.tryAcquire(1, 30000));
    int waits = 0;
    db::filecheck::setWaiter([&](int) {
        if (waits++ == 0) {
            // Nothing of the bill is on disk while the save waits.
            EXPECT_EQ(count(QStringLiteral("GoodsIn")), 0);
            released.release();
        }
    });
    ASSERT_TRUE(isDone(bill.save()));
    EXPECT_GT(waits, 0);
    EXPECT_EQ(count(QStringLiteral("GoodsIn")), 1);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K1")).quantity, 10);
}

TEST_F(SaveDuringFileCheckTest, AFileFoundDamagedTakesNoSaveOrDelete) {
    PurchaseBill saved;
    startPurchase(saved);
    addLine(saved, QStringLiteral("G1"), 10, 3.5);
    ASSERT_TRUE(isDone(saved.save()));
    ASSERT_EQ(db::filecheck::waitAll(), QString());
    PurchaseBill entered;
    startPurchase(entered);
    addLine(entered, QStringLiteral("G2"), 4, 1.2);
    // Every page in the file itself, none left in a write-ahead log that would hide the damage.
    conn().exec(QStringLiteral("pragma wal_checkpoint(TRUNCATE)"));
    {
        // Pages of the file damaged under the open set, as a failing disk does.
        QFile f(business());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(f.size() - 2 * 4096);
        f.write(QByteArray(4096, '\xA5'));
    }
    db::filecheck::start(business());
    EXPECT_TRUE(db::filecheck::waitAll().contains(QStringLiteral("损坏")));
    const QByteArray before = digest();

    const bill::Outcome save = entered.save();
    EXPECT_EQ(save.kind, bill::Outcome::Kind::Refused);
    EXPECT_TRUE(save.message.contains(QStringLiteral("恢复"))) << save.message.toStdString();
    m_messages.answer(ui::okText());
    const bill::Outcome removed = saved.remove();
    EXPECT_EQ(removed.kind, bill::Outcome::Kind::Refused);
    EXPECT_TRUE(removed.message.contains(QStringLiteral("损坏"))) << removed.message.toStdString();
    // The opening stock says the same, as a refusal and not as a failed save.
    const bill::Outcome opening = OpeningStock(conn()).saveBatch(
        QStringLiteral("K1"), {},
        {{.goodsId = QStringLiteral("G3"), .quantity = 1, .price = 1, .sums = 1}}, false);
    EXPECT_EQ(opening.kind, bill::Outcome::Kind::Refused);
    EXPECT_TRUE(opening.message.contains(QStringLiteral("损坏"))) << opening.message.toStdString();
    EXPECT_EQ(digest(), before);
}

// A check that does not end (a big set read through a slow share while another PC saves): the save
// waiting for it is answered within its deadline, refused with the reason, and its entry stays to
// be saved once the check has passed.
TEST_F(SaveDuringFileCheckTest, ASaveWaitingForTheCheckIsAnsweredWithinItsDeadline) {
    db::filecheck::waitAll();
    PurchaseBill bill;
    startPurchase(bill);
    addLine(bill, QStringLiteral("G1"), 10, 3.5);
    // Every run of the check is held at its reads until the test lets it go.
    std::atomic<bool> holding{true};
    db::filecheck::setStepHook([this, &holding](int, bool) {
        if (holding) {
            reached.release();
            released.acquire();
        }
    });
    db::filecheck::start(business());
    ASSERT_TRUE(reached.tryAcquire(1, 30000));
    constexpr int kDeadlineMs = 1500;
    conn().setBusyTimeout(kDeadlineMs);
    // The waiting save looks at the check about ten times a second. Should it go on looking far
    // past its deadline, the check is let go so that the test ends (and fails).
    int looks = 0;
    constexpr int kMostLooks = 300;
    db::filecheck::setWaiter([&](int) {
        if (holding && ++looks > kMostLooks) {
            holding = false;
            released.release(1000);
        }
    });
    const bill::Outcome o = bill.save();
    EXPECT_TRUE(holding) << "the save still waited for the check after " << looks << " looks";
    EXPECT_EQ(o.kind, bill::Outcome::Kind::Refused) << o.message.toStdString();
    EXPECT_TRUE(o.message.contains(QStringLiteral("检查"))) << o.message.toStdString();
    EXPECT_EQ(count(QStringLiteral("GoodsIn")), 0);
    holding = false;
    released.release(1000);
    conn().setBusyTimeout(db::Connection::kBusyTimeoutMs);
    EXPECT_EQ(db::filecheck::waitAll(), QString());
    EXPECT_TRUE(isDone(bill.save()));
    EXPECT_EQ(count(QStringLiteral("GoodsIn")), 1);
}
