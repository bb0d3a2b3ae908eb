/*
 * Checks how bill::showOutcome presents each bill::Outcome. For each case, a ui::ScriptedMessages
 * records the boxes raised, and the test compares their count, the first box's icon and the last
 * text. Done and declined raise no box; refusals and failures raise one.
 */
#include "base/BillBase.h"
#include "platform/ui/MessageService.h"

#include <gtest/gtest.h>

namespace {

TEST(BillOutcome, TheWindowShowsEachOutcomeItsWay) {
    using bill::Outcome;
    struct Case {
        const char* name;
        Outcome outcome;
        int boxes;
        ui::MsgIcon icon;
        QString text;
    };
    const QList<Case> cases = {
        {"done", Outcome::done(), 0, ui::MsgIcon::None, {}},
        {"declined", Outcome::declined(), 0, ui::MsgIcon::None, {}},
        {"refused", Outcome::refused(QStringLiteral("单据不存在!")), 1, ui::MsgIcon::Information,
         QStringLiteral("单据不存在!")},
        {"stock check", Outcome::refusedError(QStringLiteral("G1 没有库存数量!")), 1,
         ui::MsgIcon::Error, QStringLiteral("G1 没有库存数量!")},
        {"failed", Outcome::failed(QStringLiteral("存盘失败！"), QStringLiteral("disk full")), 1,
         ui::MsgIcon::Error, QStringLiteral("存盘失败！\ndisk full")},
    };
    for (const Case& c : cases) {
        // It is declared inside the loop, so each case starts with no recorded requests.
        ui::ScriptedMessages messages;
        bill::showOutcome(c.outcome);
        // ASSERT ends the whole test on a wrong count, so first() below never runs on an empty
        // list.
        ASSERT_EQ(messages.requests().size(), c.boxes) << c.name;
        if (c.boxes == 0)
            continue;
        EXPECT_EQ(messages.requests().first().icon, c.icon) << c.name;
        EXPECT_EQ(messages.lastText(), c.text) << c.name;
    }
}

}  // namespace
