#include "base/AccountSetChooser.h"
#include "base/LoginContext.h"
#include "components/controls/KZGifButton.h"
#include "masterdata/windows/FrmPartnerData.h"
#include "masterdata/windows/FrmStorageData.h"
#include "shell/windows/FrmMain.h"
#include "shell/windows/FrmMainIDE1.h"
#include "tests/shell/windows/AppFixture.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace {
class NavigationTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        Login().UseCode.clear();
        main = std::make_unique<TFrmMain>(nullptr);
        main->SetProgramEnd([] {});
        main->resize(1000, 720);
        dialogs.onNext([](QDialog* d) {
            child<QComboBox>(d, "CmbId")->setCurrentText(QStringLiteral("Admin"));
            child<QPushButton>(d, "BitBtn1")->click();
        });
        dialogs.onNext([](QDialog* d) {
            child<QDateEdit>(d, "DTPDate")->setDate(QDate(2026, 3, 1));
            child<QPushButton>(d, "BitBtn1")->click();
        });
        ASSERT_TRUE(main->InitForm());
        main->show();
        nav = main->Navigation();
        ASSERT_NE(nav, nullptr);
    }
    void TearDown() override {
        main.reset();
        AppTest::TearDown();
    }
    // A press and a release in the middle of the button, as the user clicks.
    void click(const QString& name) {
        tKZGifButton* b = nav->Button(name);
        ASSERT_NE(b, nullptr) << name.toStdString();
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    }
    template <class T>
    T* openChild() {
        for (QMdiSubWindow* sub : main->MdiArea->subWindowList())
            if (auto* w = qobject_cast<T*>(sub->widget()))
                return w;
        return nullptr;
    }

    std::unique_ptr<TFrmMain> main;
    TFrmMainIDE1* nav = nullptr;
};
}  // namespace

TEST_F(NavigationTest, OpensAtLoginAtTheTopLeftOnTheSalesPage) {
    EXPECT_EQ(main->NavState, 1);
    EXPECT_EQ(nav->windowTitle(), QStringLiteral("导航图"));
    EXPECT_EQ(nav->parentWidget()->pos(), QPoint(1, 1));
    EXPECT_EQ(nav->ActivePage(), QStringLiteral("xsgl"));
    EXPECT_EQ(nav->NoteBook2->currentWidget()->objectName(), QStringLiteral("xsgl"));
    click(QStringLiteral("Gbtkcgl"));
    EXPECT_EQ(nav->ActivePage(), QStringLiteral("kcgl"));
    EXPECT_EQ(nav->NoteBook2->currentWidget()->objectName(), QStringLiteral("kcgl"));
    click(QStringLiteral("Gbtxtwh"));
    // The maintenance page has no report buttons.
    EXPECT_TRUE(nav->NoteBook2->currentWidget()->findChildren<tKZGifButton*>().isEmpty());

    // 快捷导航 closes it and opens it again on the sales page.
    EXPECT_TRUE(main->Click(QStringLiteral("N24")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main->Navigation(), nullptr);
    EXPECT_EQ(main->NavState, 2);
    EXPECT_TRUE(main->Click(QStringLiteral("N24")));
    ASSERT_NE(main->Navigation(), nullptr);
    EXPECT_EQ(main->Navigation()->ActivePage(), QStringLiteral("xsgl"));
    EXPECT_EQ(main->NavState, 1);
}

TEST_F(NavigationTest, ButtonsClickTheirMenuItems) {
    // The same menu item behind the two receipt and the two payment buttons; the 仓库 of the
    // stock page is the stock report, the top-row 仓库 the storage list.
    EXPECT_EQ(nav->MenuItemOf(QStringLiteral("SBtOutGet")), QStringLiteral("NFundGet"));
    EXPECT_EQ(nav->MenuItemOf(QStringLiteral("tKZGifButton17")), QStringLiteral("NFundGet"));
    EXPECT_EQ(nav->MenuItemOf(QStringLiteral("SBtInPay")), QStringLiteral("NFundPay"));
    EXPECT_EQ(nav->MenuItemOf(QStringLiteral("tKZGifButton19")), QStringLiteral("NFundPay"));
    EXPECT_EQ(nav->MenuItemOf(QStringLiteral("SBtStock")), QStringLiteral("NQryStockQuick"));
    EXPECT_EQ(nav->MenuItemOf(QStringLiteral("SBtStorage")), QStringLiteral("NStorageSet"));

    // Every button follows its menu item: windows not built yet are disabled.
    int buttons = 0;
    for (tKZGifButton* b : nav->findChildren<tKZGifButton*>()) {
        const QString item = nav->MenuItemOf(b->objectName());
        if (item.isEmpty())
            continue;
        ++buttons;
        QAction* a = main->Action(item);
        ASSERT_NE(a, nullptr) << item.toStdString();
        EXPECT_EQ(b->isEnabled(), a->isEnabled()) << b->objectName().toStdString();
    }
    EXPECT_EQ(buttons, 5 + 20 + 23);
    main->Action(QStringLiteral("NOut"))->setEnabled(true);
    EXPECT_TRUE(nav->Button(QStringLiteral("SBtOut"))->isEnabled());
    main->Action(QStringLiteral("NOut"))->setEnabled(false);
    EXPECT_FALSE(nav->Button(QStringLiteral("SBtOut"))->isEnabled());

    click(QStringLiteral("SBtStorage"));
    EXPECT_NE(openChild<TFrmStorageData>(), nullptr);
    click(QStringLiteral("tKZGifButton25"));
    EXPECT_NE(openChild<TFrmClientData>(), nullptr);
}

TEST_F(NavigationTest, ABillButtonIsRefusedInAClosedMonth) {
    int opened = 0;
    QAction* bill = main->Action(QStringLiteral("NMove"));
    ASSERT_NE(bill, nullptr);
    // A bill window another branch enables: the button clicks through the menu's checks.
    MenuItem item;
    item.handler = QStringLiteral("NMove");
    item.monthGuard = true;
    item.action = [&] { ++opened; };
    QObject::disconnect(bill, &QAction::triggered, nullptr, nullptr);
    QObject::connect(bill, &QAction::triggered, main.get(), [&] { main->RunItem(item); });
    bill->setEnabled(true);
    click(QStringLiteral("Gbtkcgl"));
    Login().MonthOpen = false;
    click(QStringLiteral("SBtMove"));
    EXPECT_EQ(opened, 1);  // to view and print
    EXPECT_EQ(messages.lastText(),
              QStringLiteral("2026年3月已经月结,不能再录入数据!\n单据只能查看和打印。"));
    Login().MonthOpen = true;
    click(QStringLiteral("SBtMove"));
    EXPECT_EQ(opened, 2);
}

TEST_F(NavigationTest, Screenshot) {
    // The picture as the user sees it after login, kept with the documentation.
    QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(nav->parentWidget());
    ASSERT_NE(sub, nullptr);
    const QImage shot = sub->grab().toImage();
    EXPECT_GE(shot.width(), 711);
    const QString out = qEnvironmentVariable("JXC_SCREENSHOT_DIR");
    if (!out.isEmpty())
        shot.save(out + QStringLiteral("/navigation.png"));
}

TEST_F(NavigationTest, FlowPicturesAreReplacedFromTheBmpFolderByControlName) {
    // One picture per replaceable page, each of its own size; the names are spelled as the
    // pictures are delivered, whatever the case of their extension.
    QDir(dir.path()).mkpath(QStringLiteral("Bmp"));
    const struct {
        const char* file;
        QSize size;
        const char* page;
    } pictures[] = {{"KZNavImage1.Bmp", {31, 17}, "kcgl"},
                    {"KZNavImage2.jpg", {33, 19}, "cwgl"},
                    {"KZNavImage3.JPG", {35, 21}, "xtwh"}};
    for (const auto& p : pictures) {
        QImage img(p.size, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        ASSERT_TRUE(img.save(dir.file(QStringLiteral("Bmp/") + QString::fromLatin1(p.file))));
    }
    // The window reads them when it is made: close it and open it again through 快捷导航.
    EXPECT_TRUE(main->Click(QStringLiteral("N24")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main->Click(QStringLiteral("N24")));
    nav = main->Navigation();
    ASSERT_NE(nav, nullptr);
    for (int i = 0; i < 3; ++i) {
        const QString name = QStringLiteral("KZNavImage%1").arg(i + 1);
        auto* image = nav->findChild<TKZNavImage*>(name);
        ASSERT_NE(image, nullptr) << name.toStdString();
        EXPECT_EQ(image->parentWidget()->objectName(), QString::fromLatin1(pictures[i].page));
        EXPECT_EQ(image->pixmap().size(), pictures[i].size) << name.toStdString();
    }
    if (qEnvironmentVariableIsSet("JXC_SHOTS")) {
        click(QStringLiteral("Gbtkcgl"));
        nav->parentWidget()->grab().save(qEnvironmentVariable("JXC_SHOTS") +
                                         QStringLiteral("/navigation-replaced.png"));
    }
}
