/*
 * Tests the bill form's state model on its own: which of the eleven toolbar buttons each state
 * enables, the caption shown for each state, and that a refused right or a refusing hook leaves
 * both state and buttons unchanged. A Rights object supplies the right check and logs each
 * module:right pair the model asks about, so the tests can see which actions consult rights.
 */
#include "forms/BillStateModel.h"

#include <gtest/gtest.h>

namespace {
using B = BillStateModel;

// The enabled buttons, in toolbar order, as a string of 0/1.
std::string buttons(const BillStateModel& m) {
    // One character per button in the order listed below, so "10110000000" means only Add, Save
    // and Close are enabled.
    std::string s;
    for (B::Button b : {B::BtAdd, B::BtEdit, B::BtSave, B::BtClose, B::BtDelete, B::BtPrint,
                        B::BtFind, B::BtPrior, B::BtNext, B::BtFirst, B::BtLast})
        s += m.enabled(b) ? '1' : '0';
    return s;
}

struct Rights {
    QStringList refused;  // "RAdd", ...
    QStringList asked;
    B::RightCheck check() {
        // The lambda captures this, so the Rights object must outlive the model, and refused is
        // read at each call rather than copied when the check is made.
        return [this](const QString& module, const QString& r) {
            asked << module + u':' + r;
            return !refused.contains(r);
        };
    }
};
}  // namespace

TEST(BillStateModel, ButtonsPerState) {
    Rights rights;
    B m(QStringLiteral("FrmBillIn"), rights.check());
    EXPECT_EQ(m.state(), B::Browse);
    EXPECT_EQ(m.stateCaption(), QStringLiteral("    状态:浏览"));
    EXPECT_FALSE(m.enabled(B::BtSave));
    EXPECT_FALSE(m.enabled(B::BtClose));

    int addHook = 0;
    m.onAddButtons = [&] { ++addHook; };
    ASSERT_TRUE(m.add());
    EXPECT_EQ(addHook, 1);
    EXPECT_EQ(m.state(), B::Add);
    EXPECT_EQ(m.stateCaption(), QStringLiteral("    状态:增加"));
    // In Add only Add, Save and Close are on; Delete, Print, Find and all four moves are off.
    EXPECT_EQ(buttons(m), "10110000000");
    EXPECT_TRUE(m.hasUnsavedWork());

    m.cancel();
    EXPECT_EQ(m.state(), B::Browse);
    EXPECT_EQ(buttons(m), "11011111111");

    ASSERT_TRUE(m.edit());
    EXPECT_EQ(m.stateCaption(), QStringLiteral("    状态:修改"));
    // First and last stay enabled while prior and next are off.
    EXPECT_EQ(buttons(m), "11110000011");
    // Construction, the button queries and cancel ask for no right; add and edit consult the check
    // once each, in that order.
    EXPECT_EQ(rights.asked,
              (QStringList{QStringLiteral("FrmBillIn:RAdd"), QStringLiteral("FrmBillIn:REdit")}));
}

TEST(BillStateModel, RefusalsLeaveStateAndButtons) {
    Rights rights;
    rights.refused = {QStringLiteral("RAdd"), QStringLiteral("RBrow")};
    B m(QStringLiteral("FrmBillOut"), rights.check());
    // The browse buttons are set first, so comparing against them shows that a refused add changes
    // nothing.
    m.setBrowseButtons();
    const std::string before = buttons(m);
    EXPECT_FALSE(m.add());
    EXPECT_EQ(m.state(), B::Browse);
    EXPECT_EQ(buttons(m), before);
    EXPECT_FALSE(m.navigate(B::Nav::Next));

    // An edit refused by the bill kind: save stays off, the caption on browse.
    m.beforeEdit = [] { return false; };
    EXPECT_FALSE(m.edit());
    EXPECT_FALSE(m.enabled(B::BtSave));
    EXPECT_EQ(m.stateCaption(), QStringLiteral("    状态:浏览"));
}

TEST(BillStateModel, NavigationEnablesPrintAndSaveCallsTheHook) {
    Rights rights;
    B m(QStringLiteral("FrmBillIn"), rights.check());
    m.setAddButtons();
    EXPECT_FALSE(m.enabled(B::BtPrint));
    EXPECT_TRUE(m.navigate(B::Nav::Find));
    EXPECT_FALSE(m.enabled(B::BtPrint));  // finding alone does not
    EXPECT_TRUE(m.navigate(B::Nav::First));
    EXPECT_TRUE(m.enabled(B::BtPrint));
    int saved = 0;
    m.saveBill = [&] { ++saved; };
    m.save();
    EXPECT_EQ(saved, 1);
    // These refusals are added after construction and still apply, because the check reads the
    // list at each call.
    rights.refused = {QStringLiteral("RDelete"), QStringLiteral("RPrint")};
    EXPECT_FALSE(m.checkDelete());
    EXPECT_FALSE(m.checkPrint());
}
