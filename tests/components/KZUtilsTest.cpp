#include "components/controls/KZUtils.h"

#include <gtest/gtest.h>

TEST(KZUtils, InputModeCycles) {
    QStringList shown;
    SetInputModeListener([&](const QString& s) { shown << s; });
    SetInputMode(0);
    for (int i = 0; i < 4; ++i)
        CycleInputMode();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("五笔"), QStringLiteral("五笔划"),
                                  QStringLiteral("标准"), QStringLiteral("拼音")}));
    EXPECT_EQ(InputMode(), 0);
    SetInputModeListener(nullptr);
}
