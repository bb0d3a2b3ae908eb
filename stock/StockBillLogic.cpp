/*
 * Adapts a StockBill to the bill contract. Each command forwards to the bill and turns its bool
 * into an outcome with no text, because the bill shows its own refusals. Show and navigate first
 * check the module's "RBrow" right. Navigate finds the neighbouring number with a min or max query
 * on the kind's master table, then shows that bill. Remove swaps in a message service for the
 * length of the call, so the bill's own delete question gets an answer without prompting a second
 * time.
 */
#include "stock/StockBillLogic.h"

#include "base/DataModules.h"
#include "platform/ui/MessageService.h"
#include "stock/StockBill.h"

namespace stock {

namespace {

bill::Outcome fromBool(bool ok) {
    return ok ? bill::Outcome::done() : bill::Outcome::refused({});
}

// Answers the bill's own delete question with OK (the window asked it) and passes every other
// message on.
class AskedAlready : public ui::MessageService {
public:
    // Installs itself over the service current at construction and puts that service back on
    // destruction, so nested guards unwind in reverse order. Copying is deleted so the restore
    // happens once.
    AskedAlready() : m_previous(&ui::MessageService::instance()) { setInstance(this); }
    ~AskedAlready() override { setInstance(m_previous); }
    AskedAlready(const AskedAlready&) = delete;
    AskedAlready& operator=(const AskedAlready&) = delete;
    int ask(const ui::MessageRequest& request) override {
        // Only this exact question is answered. Any other request made during the delete still
        // reaches the previous service.
        if (request.text == QStringLiteral("是否确定删除此单据？"))
            return 0;
        return m_previous->ask(request);
    }

private:
    ui::MessageService* m_previous;
};

}  // namespace

QString StockBillLogic::moduleCode() const {
    return m_bill.kind().moduleCode;
}

bill::State StockBillLogic::state() const {
    // Converts through int, so both State enums must keep the same numbering.
    return static_cast<bill::State>(static_cast<int>(m_bill.state()));
}

QString StockBillLogic::billNo() const {
    return m_bill.billNo();
}

bill::Outcome StockBillLogic::newBill() {
    return fromBool(m_bill.newBill());
}

bill::Outcome StockBillLogic::showBill(const QString& number) {
    if (!DMSystem().CheckRight(moduleCode(), QStringLiteral("RBrow"), true))
        return bill::Outcome::refused({});
    if (m_bill.showBill(number))
        return bill::Outcome::done();
    // Unlike the other refusals, a missing bill carries text, because the bill has shown nothing
    // itself.
    return bill::Outcome::refused(QStringLiteral("单据不存在!"));
}

bill::Outcome StockBillLogic::beginEdit() {
    return fromBool(m_bill.beginEdit());
}

bill::Outcome StockBillLogic::save() {
    return fromBool(m_bill.save());
}

bill::Outcome StockBillLogic::remove() {
    // The guard lives until the return, so only this delete sees the question answered.
    const AskedAlready asked;
    return fromBool(m_bill.remove());
}

void StockBillLogic::cancel() {
    m_bill.cancel();
}

bill::Outcome StockBillLogic::navigate(bill::Nav nav) {
    if (!DMSystem().CheckRight(moduleCode(), QStringLiteral("RBrow"), true))
        return bill::Outcome::refused({});
    const QString table = m_bill.kind().masterTable;
    // The new-bill placeholder counts as having no position, so from a new bill Prior goes to the
    // last bill and Next to the first.
    const QString current =
        m_bill.billNo() == StockBill::newBillText() ? QString() : m_bill.billNo();
    QString sql;
    QVariantList values;
    switch (nav) {
        case bill::Nav::First:
            sql = QStringLiteral("select min(BillNo) from %1");
            break;
        case bill::Nav::Last:
            sql = QStringLiteral("select max(BillNo) from %1");
            break;
        case bill::Nav::Prior:
            sql = current.isEmpty() ? QStringLiteral("select max(BillNo) from %1")
                                    : QStringLiteral("select max(BillNo) from %1 where BillNo < ?");
            break;
        case bill::Nav::Next:
            sql = current.isEmpty() ? QStringLiteral("select min(BillNo) from %1")
                                    : QStringLiteral("select min(BillNo) from %1 where BillNo > ?");
            break;
    }
    // Only the Prior and Next queries with a current number take a parameter. For example, from
    // "B005", Prior asks for the greatest number below "B005".
    if (sql.contains(u'?'))
        values << current;
    // min or max over no rows gives null, whose text is empty.
    const QString number = m_bill.conn().scalar(sql.arg(table), values).toString();
    // With a current number, an empty result means this is the end in that direction. Otherwise
    // the table holds no bills.
    if (number.isEmpty()) {
        if (nav == bill::Nav::Prior && !current.isEmpty())
            return bill::Outcome::refused(QStringLiteral("已经是第一张单据!"));
        if (nav == bill::Nav::Next && !current.isEmpty())
            return bill::Outcome::refused(QStringLiteral("已经是最后一张单据!"));
        return bill::Outcome::refused(QStringLiteral("没有单据!"));
    }
    return fromBool(m_bill.showBill(number));
}

}  // namespace stock
