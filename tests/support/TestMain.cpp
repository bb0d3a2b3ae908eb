// Test entry: a QApplication on the offscreen platform, UTC, the program's focus marks, then
// GoogleTest.
#include "platform/windows/FocusMarks.h"
#include "platform/windows/StandardMessages.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFont>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TZ", "UTC");
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 9));
    ui::InstallFocusMarks();
    ui::installStandardMessages();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
