// The flat combo boxes, the data-aware edit and combo box, and the labelled controls.
#include "components/controls/KZComboBoxs.h"
#include "components/controls/KZDBCtrls.h"
#include "platform/data/DataSet.h"
#include "tests/components/GridFixture.h"

#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

namespace {
using gridfixture::S;

void fillGoods(data::DataSet& ds) {
    ds.setFields({{S(u"Id"), S(u"编号")},
                  {S(u"Name"), S(u"名称")},
                  {S(u"Price"), S(u"单价"), QMetaType::Double},
                  {S(u"Unit"), S(u"单位")}});
    ds.open();
    gridfixture::appendRows(
        ds, {{S(u"01"), S(u"铅笔"), 2.5, S(u"支")}, {S(u"02"), S(u"本子"), 4.0, S(u"本")}});
}
}  // namespace

TEST(KZComboBox, FlatFrameKeypadPlusAndFocusColour) {
    QWidget w;
    auto* lay = new QVBoxLayout(&w);
    auto* box = new TKZComboBox(&w);
    auto* next = new QLineEdit(&w);
    lay->addWidget(box);
    lay->addWidget(next);
    box->addItems({S(u"甲"), S(u"乙")});
    box->setFrameStyle(fsBottom);
    w.show();
    QApplication::setActiveWindow(&w);
    box->setFocus();
    EXPECT_EQ(box->Color(), QColor(255, 255, 225));
    // The numeric-pad plus toggles the drop-down list: this press opens the view, and the next
    // press closes it again.
    QTest::keyClick(box, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_TRUE(box->view()->isVisible());
    QTest::keyClick(box, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_FALSE(box->view()->isVisible());
    box->setEditable(true);
    // Even in an editable box, an ordinary '+' typed as text is swallowed rather than inserted.
    QTest::keyClicks(box, S(u"+"));
    EXPECT_FALSE(box->currentText().contains(u'+'));
    // Return hands the focus to the next widget in the layout, the line edit, instead of leaving
    // it in the box.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(next->hasFocus());
    EXPECT_EQ(box->Color(), QColor(Qt::white));

    // The flat frame: a button-face band unless the box is white, then the frame lines.
    QImage img(40, 20, QImage::Format_RGB32);
    // The image is filled red first, so any pixel the frame leaves unpainted can be told apart
    // from the grey it draws.
    img.fill(Qt::red);
    QPainter p(&img);
    // With the last argument true, the two outer columns at x 0 and 1 get (240, 240, 240) and
    // column 2 keeps its red.
    PaintFlatFrame(p, img.rect(), true);
    p.end();
    EXPECT_EQ(img.pixelColor(0, 10), QColor(240, 240, 240));
    EXPECT_EQ(img.pixelColor(1, 10), QColor(240, 240, 240));
    EXPECT_EQ(img.pixelColor(2, 10), QColor(Qt::red));
    // Ctl3D is only checked to come back as set.
    box->setCtl3D(true);
    EXPECT_TRUE(box->Ctl3D());
}

TEST(KZDBEDIT, ShowsTheFieldWritesBackOnLeavingAndKeepsABadValue) {
    QWidget w;
    auto* lay = new QVBoxLayout(&w);
    data::DataSet ds;
    fillGoods(ds);
    auto* price = new TKZDBEDIT(&w);
    auto* other = new QLineEdit(&w);
    lay->addWidget(price);
    lay->addWidget(other);
    price->setDataSource(&ds);
    price->setDataField(S(u"Price"));
    w.show();
    QApplication::setActiveWindow(&w);
    // The stored double 2.5 shows as "2.5" and 4.0 shows as "4" after next(), so no fixed decimal
    // places are padded in.
    EXPECT_EQ(price->text(), S(u"2.5"));
    ds.next();
    EXPECT_EQ(price->text(), S(u"4"));

    price->setFocus();
    price->selectAll();
    // Typing alone puts the data set into editing, but the field still holds the old value until
    // the focus leaves at the next line.
    QTest::keyClicks(price, S(u"6.25"));
    EXPECT_TRUE(ds.isEditing());
    other->setFocus();
    EXPECT_DOUBLE_EQ(ds.value(S(u"Price")).toDouble(), 6.25);
    // A text that is no number keeps the focus and writes nothing.
    price->setFocus();
    price->selectAll();
    QTest::keyClicks(price, S(u"abc"));
    // The text does not parse as a number, so moving the focus away fails: the edit keeps the
    // focus and the field keeps 6.25.
    other->setFocus();
    EXPECT_TRUE(price->hasFocus());
    EXPECT_DOUBLE_EQ(ds.value(S(u"Price")).toDouble(), 6.25);
    // Escape throws the bad text away and shows the stored field value again.
    QTest::keyClick(price, Qt::Key_Escape);
    EXPECT_EQ(price->text(), S(u"6.25"));
    // Read-only: typing changes nothing.
    price->setReadOnly(true);
    // A read-only edit ignores the typed digit, so the text stays at the stored value.
    QTest::keyClicks(price, S(u"9"));
    EXPECT_EQ(price->text(), S(u"6.25"));
}

TEST(KZDBEDIT, LookupSwitchShowsTheNameAndEditsTheCode) {
    QWidget w;
    auto* lay = new QVBoxLayout(&w);
    data::DataSet ds;
    fillGoods(ds);
    auto* edit = new TKZDBEDIT(&w);
    auto* other = new QLineEdit(&w);
    lay->addWidget(edit);
    lay->addWidget(other);
    edit->setDataSource(&ds);
    // The lookup binds Id as the code field and Name as the shown field; loaded() is called after
    // assigning it and before the window is shown.
    edit->LookupField() = {S(u"Id"), S(u"Name"), true};
    edit->loaded();
    w.show();
    QApplication::setActiveWindow(&w);
    // The focus goes elsewhere first so the edit starts unfocused, showing row 0's name; focusing
    // it then swaps the bound field to Id and shows the code.
    other->setFocus();
    EXPECT_EQ(edit->text(), S(u"铅笔"));
    edit->setFocus();
    EXPECT_EQ(edit->dataField(), S(u"Id"));
    EXPECT_EQ(edit->text(), S(u"01"));
    other->setFocus();
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(edit->dataField(), S(u"Name"));
    EXPECT_EQ(edit->text(), S(u"铅笔"));
    // The button's look-up runs for a text edit with its button shown.
    int lookups = 0;
    // The static handler is installed only around the click and cleared afterwards, so no other
    // test sees it; the click counts once because the button is visible.
    TKZDBEDIT::lookupHandler() = [&](TKZDBEDIT*) { ++lookups; };
    edit->Button().setVisible(true);
    edit->ButtonClick();
    TKZDBEDIT::lookupHandler() = nullptr;
    EXPECT_EQ(lookups, 1);
}

TEST(KZDBComboBox, ChoosingWritesTheTextAndASimpleStyleIsRefusedOnceBound) {
    data::DataSet ds;
    fillGoods(ds);
    TKZDBComboBox box;
    // The items exist before binding, so binding can select the one equal to the field text, "支"
    // for row 0 and "本" after next().
    box.addItems({S(u"支"), S(u"本"), S(u"盒")});
    box.setDataSource(&ds);
    box.setDataField(S(u"Unit"));
    EXPECT_EQ(box.currentText(), S(u"支"));
    ds.next();
    EXPECT_EQ(box.currentText(), S(u"本"));
    box.setCurrentIndex(2);
    // The write-back follows the activated signal, emitted here by hand as a user's choice would
    // be; setCurrentIndex by itself is not what is checked.
    Q_EMIT box.activated(2);
    EXPECT_EQ(ds.value(S(u"Unit")).toString(), S(u"盒"));
    // Once the box is bound, the simple style throws std::logic_error, while the drop-down style
    // is accepted and leaves the box editable.
    EXPECT_THROW(box.setStyle(TKZDBComboBox::csSimple), std::logic_error);
    box.setStyle(TKZDBComboBox::csDropDown);
    EXPECT_TRUE(box.isEditable());
}

TEST(KZDBLabelEdit, LabelSitsLeftOfTheControlAndFollowsIt) {
    QWidget w;
    w.resize(300, 200);
    auto* edit = new tKZDBLabelEdit(&w);
    edit->setLabelCaption(S(u"名称："));
    edit->move(100, 40);
    w.show();
    QLabel* label = edit->EditLabel();
    EXPECT_EQ(label->text(), S(u"名称："));
    // The label ends just left of the control, its right edge plus one equal to the control's x of
    // 100, and sits 2 pixels lower: 40 + 2 = 42.
    EXPECT_EQ(label->geometry().right() + 1, 100);
    EXPECT_EQ(label->y(), 42);
    EXPECT_EQ(edit->LabelColor(), QColor(Qt::darkGreen));
    // Disabling and hiding the control carry over to its label.
    edit->setEnabled(false);
    EXPECT_FALSE(label->isEnabled());
    edit->hide();
    EXPECT_FALSE(label->isVisible());

    auto* combo = new TKZDBLabelComboBox(&w);
    combo->setLabelCaption(S(u"单位"));
    // setGeometry moves the label too: it ends at x 150 and sits at 100 + 2 = 102.
    combo->setGeometry(150, 100, 80, 24);
    combo->show();
    EXPECT_EQ(combo->EditLabel()->geometry().right() + 1, 150);
    EXPECT_EQ(combo->EditLabel()->y(), 102);
}
