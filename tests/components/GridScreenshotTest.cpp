// Grabs the grids with Chinese captions; with JXC_SCREENSHOT_DIR set the pictures are saved there.
#include "components/data/KZDBGrid.h"
#include "components/data/KZFooterGrid.h"
#include "tests/components/GridFixture.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QVBoxLayout>

namespace {
// Shows the grid in a window of its own and saves the picture.
void shoot(TKZCustomDBGrid* grid, data::DataSet& ds, const QString& name) {
    QWidget w;
    auto* lay = new QVBoxLayout(&w);
    // Reparenting hands the grid to w, so the grid is deleted with w when this function returns;
    // callers pass grids created with new and no owner.
    grid->setParent(&w);
    lay->addWidget(grid);
    grid->setFixedColor(QColor(242, 228, 185));
    // Only set when different, so a grid already bound to ds is not bound a second time.
    if (grid->dataSource() != &ds)
        grid->setDataSource(&ds);
    w.resize(560, 200);
    w.show();
    QApplication::setActiveWindow(&w);
    grid->setFocus();
    const QImage img = w.grab().toImage();
    EXPECT_FALSE(img.isNull());
    const QString dir = qEnvironmentVariable("JXC_SCREENSHOT_DIR");
    // Without the variable, the test only checks that a picture was taken.
    if (!dir.isEmpty())
        img.save(QDir(dir).filePath(name));
}
}  // namespace

TEST(GridScreenshots, DataGridAndFooterGrid) {
    data::DataSet ds;
    gridfixture::fillLines(ds);
    auto* data = new TKZDBGrid;
    data->setOptions(data->options() | dgMultiSelect);
    data->setFrozenCols(1);
    // Cells of the Remark column are drawn in red.
    data->onGetCellTextStyle = [](int, const QString& field, QString&, QColor& color) {
        if (field == u"Remark")
            color = Qt::red;
    };
    data->setDataSource(&ds);
    // Row 2 is marked, then row 1 is made current, so the picture shows a marked row apart from
    // the current one.
    ds.moveTo(2);
    data->setCurrentRowSelected(true);
    ds.moveTo(1);
    data->moveCol(1, 0);
    shoot(data, ds, QStringLiteral("grid-data.png"));

    auto* footer = new TKZFooterGrid;
    footer->setDataSource(&ds);
    // The footer row shows a caption under the first column and the sums of the two figure
    // columns.
    footer->setFooterText(0, gridfixture::S(u"合计:"));
    footer->setFooterSum(QStringLiteral("Quantity"));
    footer->setFooterSum(QStringLiteral("Sums"));
    shoot(footer, ds, QStringLiteral("grid-footer.png"));
}
