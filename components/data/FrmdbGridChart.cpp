/*
 * Draws a grid's columns as a bar, line or pie chart in a dialog of two stacked pages: page 0
 * picks the columns and the chart kind, page 1 shows the chart with print, save and back buttons.
 * fill() loads the pickers each time the dialog is shown. Each OK button gathers Series from the
 * grid's data set and hands them to draw(), which rebuilds the chart. draw() also keeps what it
 * drew in m_drawn and m_kind. The chart kind travels as the combo boxes' Chinese texts, so kinds()
 * and the string tests in draw() must stay the same.
 */
#include "components/data/FrmdbGridChart.h"

#include "components/controls/KZMsgDlg.h"
#include "components/controls/KZStdCtrls.h"
#include "components/data/KZDBGrid.h"
#include "platform/windows/DialogRunner.h"
#include "platform/windows/PrinterSettings.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBoxLayout>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPainter>
#include <QPieSeries>
#include <QPrintDialog>
#include <QPrinter>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QValueAxis>

namespace {
// The field types counted as numbers: only these columns may be picked as Y fields or as fields to
// compare.
bool isNumeric(QMetaType::Type t) {
    return t == QMetaType::Double || t == QMetaType::Float || t == QMetaType::Int ||
           t == QMetaType::LongLong;
}

// Shared by both kind combo boxes and by isChartKind(), so a kind text that is not in this list is
// refused before anything is drawn.
const QStringList& kinds() {
    static const QStringList k = {QStringLiteral("柱形"), QStringLiteral("线形"),
                                  QStringLiteral("饼形")};
    return k;
}
}  // namespace

TFrmdbGridChart::TFrmdbGridChart(TKZCustomDBGrid* grid, QWidget* parent)
    : QDialog(parent), m_grid(grid) {
    setObjectName(QStringLiteral("FrmdbGridChart"));
    setWindowTitle(QStringLiteral("图形分析表"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    Notebook = new QStackedWidget(this);
    root->addWidget(Notebook);

    // Page "Setting".
    auto* setting = new QWidget(Notebook);
    setting->setObjectName(QStringLiteral("Setting"));
    auto* sl = new QHBoxLayout(setting);
    auto* g1 = new TKZGroupBox(QStringLiteral("方式一 "), setting);
    auto* l1 = new QGridLayout(g1);
    l1->addWidget(new TKZLabel(QStringLiteral("X坐标"), g1), 0, 0);
    l1->addWidget(new TKZLabel(QStringLiteral("Y坐标"), g1), 0, 1);
    lbx1X = new TKZListBox(g1);
    lbx1X->setObjectName(QStringLiteral("lbx1X"));
    lbx1Y = new TKZListBox(g1);
    lbx1Y->setObjectName(QStringLiteral("lbx1Y"));
    lbx1Y->setListBoxStyle(TKZListBox::lbsCheckBox);
    lbx1Y->setSelectionMode(QAbstractItemView::ExtendedSelection);
    l1->addWidget(lbx1X, 1, 0);
    l1->addWidget(lbx1Y, 1, 1);
    l1->addWidget(new TKZLabel(QStringLiteral("图表类型："), g1), 2, 0);
    cbxGType1 = MakeNamed<QComboBox>(g1, QStringLiteral("cbxGType1"));
    cbxGType1->addItems(kinds());
    l1->addWidget(cbxGType1, 2, 1);
    BtnOK1 = new TKZBitBtn(QStringLiteral("确定"), g1);
    BtnOK1->setObjectName(QStringLiteral("BtnOK1"));
    l1->addWidget(BtnOK1, 3, 1);
    sl->addWidget(g1);

    auto* g2 = new TKZGroupBox(QStringLiteral("方式二"), setting);
    auto* l2 = new QGridLayout(g2);
    l2->addWidget(new TKZLabel(QStringLiteral("当前比较字段"), g2), 0, 0, 1, 2);
    lbxCurr = new TKZListBox(g2);
    lbxCurr->setObjectName(QStringLiteral("lbxCurr"));
    lbxCurr->setListBoxStyle(TKZListBox::lbsCheckBox);
    lbxCurr->setSelectionMode(QAbstractItemView::ExtendedSelection);
    l2->addWidget(lbxCurr, 1, 0, 1, 2);
    l2->addWidget(new TKZLabel(QStringLiteral("图表类型："), g2), 2, 0);
    cbxGType = MakeNamed<QComboBox>(g2, QStringLiteral("cbxGType"));
    cbxGType->addItems(kinds());
    // Way two starts on the pie chart, while way one keeps the combo box's first entry.
    cbxGType->setCurrentText(QStringLiteral("饼形"));
    l2->addWidget(cbxGType, 2, 1);
    l2->addWidget(new TKZLabel(QStringLiteral("数据："), g2), 3, 0);
    cbxData = MakeNamed<QComboBox>(g2, QStringLiteral("cbxData"));
    cbxData->addItems(
        {QStringLiteral("最后一行"), QStringLiteral("当前行"), QStringLiteral("合计")});
    l2->addWidget(cbxData, 3, 1);
    BtnOK2 = new TKZBitBtn(QStringLiteral("确定"), g2);
    BtnOK2->setObjectName(QStringLiteral("BtnOK2"));
    l2->addWidget(BtnOK2, 4, 1);
    sl->addWidget(g2);
    Notebook->addWidget(setting);

    // Page "Result".
    auto* result = new QWidget(Notebook);
    result->setObjectName(QStringLiteral("Result"));
    auto* rl = new QVBoxLayout(result);
    rl->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(result);
    auto tool = [&](const QString& name, const QString& text) {
        auto* b = MakeNamed<QToolButton>(bar, name);
        b->setText(text);
        b->setAutoRaise(true);
        bar->addWidget(b);
        return b;
    };
    BtnExit = tool(QStringLiteral("BtnExit"), QStringLiteral("取消退出"));
    BtnPrint = tool(QStringLiteral("BtnPrint"), QStringLiteral("打印"));
    BtnBack = tool(QStringLiteral("BtnBack"), QStringLiteral("上一页"));
    BtnSave = tool(QStringLiteral("BtnSave"), QStringLiteral("保存图片"));
    rl->addWidget(bar);
    // The view takes the chart, and draw() always reuses this one chart, clearing its series and
    // axes instead of making a new one.
    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("图形分析"));
    chart->setMargins(QMargins(0, 5, 0, 5));
    chart->setBackgroundBrush(Qt::white);
    chart->legend()->setAlignment(Qt::AlignRight);
    dbchart = new QChartView(chart, result);
    dbchart->setObjectName(QStringLiteral("dbchart"));
    dbchart->setRenderHint(QPainter::Antialiasing);
    rl->addWidget(dbchart, 1);
    Notebook->addWidget(result);

    connect(BtnOK1, &QPushButton::clicked, this, &TFrmdbGridChart::BtnOK1Click);
    connect(BtnOK2, &QPushButton::clicked, this, &TFrmdbGridChart::BtnOK2Click);
    connect(BtnExit, &QToolButton::clicked, this, &QDialog::reject);
    connect(BtnPrint, &QToolButton::clicked, this, &TFrmdbGridChart::printChart);
    connect(BtnBack, &QToolButton::clicked, this, [this] { Notebook->setCurrentIndex(0); });
    connect(BtnSave, &QToolButton::clicked, this, [this] { saveChart(); });
    resize(640, 440);
}

// Refills on every show, so columns shown or hidden in the grid since the last opening are picked
// up, and the dialog always opens on the settings page.
void TFrmdbGridChart::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    fill();
}

// The X list gets every visible column, but the Y list gets only visible columns whose field
// exists, is not a look-up field and is numeric. Way two's list is a copy of the Y list. Every
// entry is the column's title caption, and the click handlers use that caption to find the column
// again.
void TFrmdbGridChart::fill() {
    lbx1X->clear();
    lbx1Y->clear();
    lbxCurr->clear();
    if (m_grid) {
        TKZDBGridColumns* cols = m_grid->columns();
        for (int i = 0; i < cols->count(); ++i) {
            const TKZColumn* c = cols->item(i);
            if (!c->visible())
                continue;
            lbx1X->addItem(c->title()->caption());
            const data::Field* f = c->field();
            if (f && !f->isLookup() && isNumeric(f->type))
                lbx1Y->addItem(c->title()->caption());
        }
    }
    // Copies the Y list after the loop, so this runs even without a grid and then leaves both
    // lists empty.
    for (int i = 0; i < lbx1Y->count(); ++i)
        lbxCurr->addItem(lbx1Y->item(i)->text());
    Notebook->setCurrentIndex(0);
}

bool TFrmdbGridChart::onResultPage() const {
    return Notebook->currentIndex() == 1;
}

bool TFrmdbGridChart::isChartKind(const QString& kind) {
    return kinds().contains(kind);
}

void TFrmdbGridChart::BtnOK1Click() {
    if (!m_grid)
        return;
    QListWidgetItem* xItem = lbx1X->currentItem();
    if (!xItem || !xItem->isSelected()) {
        ShowMsg(TDefaultIcons::icNone, QString(), QStringLiteral("请设置X坐标字段"));
        return;
    }
    Notebook->setCurrentIndex(1);
    // Clears the chart first, so an early return below leaves an empty result page instead of the
    // last chart.
    draw(QString(), {});
    const TKZColumn* xCol = m_grid->columnByTitleCaption(xItem->text());
    data::DataSet* ds = m_grid->dataSource();
    const QString kind = cbxGType1->currentText();
    QList<Series> series;
    for (int i = 0; i < lbx1Y->count(); ++i) {
        if (!lbx1Y->checked(i))
            continue;
        const TKZColumn* yCol = m_grid->columnByTitleCaption(lbx1Y->item(i)->text());
        if (!yCol || yCol->fieldIndex() < 0)
            continue;
        if (!isChartKind(kind))
            return;
        Series s;
        s.title = lbx1Y->item(i)->text();
        for (int r = 0; ds && r < ds->recordCount(); ++r) {
            // A missing X column still adds a label per row, an empty one, so labels and values
            // stay the same length.
            s.labels << (xCol ? m_grid->cellText(r, xCol->index()) : QString());
            s.values << ds->valueAt(r, yCol->fieldIndex()).toDouble();
        }
        series << s;
    }
    // Draws before the warning, so with no usable Y column the empty chart stays behind the
    // message.
    draw(kind, series);
    if (series.isEmpty())
        ShowMsg(TDefaultIcons::icNone, QString(), QStringLiteral("请设置Y坐标字段"));
}

// Gives one point of way two for a field, as cbxData chooses: the last record, the current record
// or the sum of all records. Each value is rounded to four decimals, for example 1.23456 becomes
// 1.2346. For the sum, every row is rounded before it is added and the total is rounded once more.
// An empty data set, no grid or a negative field index gives 0.
double TFrmdbGridChart::pointValue(int fi) const {
    data::DataSet* ds = m_grid ? m_grid->dataSource() : nullptr;
    if (!ds || fi < 0 || ds->isEmpty())
        return 0;
    const QString how = cbxData->currentText();
    auto money = [](double v) { return std::round(v * 10000.0) / 10000.0; };
    if (how == u"最后一行")
        return money(ds->valueAt(ds->recordCount() - 1, fi).toDouble());
    if (how == u"当前行")
        return money(ds->value(fi).toDouble());
    if (how == u"合计") {
        double sum = 0;
        for (int r = 0; r < ds->recordCount(); ++r)
            sum += money(ds->valueAt(r, fi).toDouble());
        return money(sum);
    }
    return 0;
}

// The check is that some item is selected, but only checked items become points. Every point is
// labelled by its column caption, and the series is named after the data choice.
void TFrmdbGridChart::BtnOK2Click() {
    if (!m_grid)
        return;
    const QString kind = cbxGType->currentText();
    if (!isChartKind(kind))
        return;
    if (lbxCurr->selectedItems().isEmpty()) {
        ShowMsg(TDefaultIcons::icNone, QString(), QStringLiteral("请选择比较字段"));
        return;
    }
    Series s;
    s.title = cbxData->currentText();
    for (int i = 0; i < lbxCurr->count(); ++i) {
        if (!lbxCurr->checked(i))
            continue;
        const TKZColumn* c = m_grid->columnByTitleCaption(lbxCurr->item(i)->text());
        if (!c)
            continue;
        s.labels << lbxCurr->item(i)->text();
        s.values << pointValue(c->fieldIndex());
    }
    Notebook->setCurrentIndex(1);
    draw(kind, {s});
}

// Stores the series and kind even when the series list is empty, so drawn() and drawnKind() always
// match what is on screen. The category labels come from the first series alone, and every kind
// except pie and bar is drawn as lines.
void TFrmdbGridChart::draw(const QString& kind, const QList<Series>& series) {
    m_drawn = series;
    m_kind = kind;
    QChart* chart = dbchart->chart();
    chart->removeAllSeries();
    for (QAbstractAxis* a : chart->axes())
        chart->removeAxis(a);
    if (series.isEmpty())
        return;
    // The chart draws its texts as rich text: escaped, "<" in a name stays a "<".
    QStringList labels;
    for (const QString& l : series.first().labels)
        labels << l.toHtmlEscaped();
    // One pie per series, laid side by side. With n pies each gets a size of 0.8/n and a centre at
    // (i+0.5)/n, so for n=2 the pies are 0.4 in size at 0.25 and 0.75. Slices use absolute values,
    // and the percentage is shown in the label: values 3 and -1 give 75.0% and 25.0%. When every
    // value is 0, each slice shows 0.0%.
    if (kind == u"饼形") {
        const int n = static_cast<int>(series.size());
        for (int i = 0; i < n; ++i) {
            auto* pie = new QPieSeries;
            pie->setName(series[i].title.toHtmlEscaped());
            double total = 0;
            for (const double v : series[i].values)
                total += std::abs(v);
            for (int k = 0; k < series[i].values.size(); ++k) {
                const double v = std::abs(series[i].values[k]);
                const double pct = total > 0 ? v * 100.0 / total : 0;
                pie->append(series[i].labels.value(k).toHtmlEscaped() +
                                QStringLiteral(" %1%").arg(pct, 0, 'f', 1),
                            v);
            }
            pie->setPieSize(0.8 / n);
            pie->setHorizontalPosition((i + 0.5) / n);
            chart->addSeries(pie);
        }
        return;
    }
    auto* axisX = new QBarCategoryAxis;
    axisX->append(labels);
    auto* axisY = new QValueAxis;
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);
    // Both bounds start at 0, so the axis always includes zero. Values from -5 to 10 give a range
    // of -5 to 11. All-zero values give 0 to 1. All-negative values, such as -3 and -1, give -3 to
    // 0 because hi stays 0. applyNiceNumbers() then rounds the bounds outwards.
    double lo = 0;
    double hi = 0;
    for (const Series& s : series)
        for (const double v : s.values) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    axisY->setRange(lo, hi > lo ? hi * 1.1 : lo + 1);
    axisY->applyNiceNumbers();
    if (kind == u"柱形") {
        auto* bars = new QBarSeries;
        for (const Series& s : series) {
            auto* set = new QBarSet(s.title.toHtmlEscaped());
            for (const double v : s.values)
                set->append(v);
            bars->append(set);
        }
        chart->addSeries(bars);
        bars->attachAxis(axisX);
        bars->attachAxis(axisY);
        return;
    }
    for (const Series& s : series) {
        auto* line = new QLineSeries;
        line->setName(s.title.toHtmlEscaped());
        // The x of each point is its index, which follows the order of the category labels on the
        // bottom axis.
        for (int k = 0; k < s.values.size(); ++k)
            line->append(k, s.values[k]);
        chart->addSeries(line);
        line->attachAxis(axisX);
        line->attachAxis(axisY);
    }
}

// The saved printer settings are applied before the print dialog opens, so it starts from them. A
// painter that does not become active, for example when the printer cannot start, prints nothing.
// The chart view is rendered as it is on screen.
void TFrmdbGridChart::printChart() {
    QPrinter printer;
    print::applyPrinterSettings(printer);
    QPrintDialog dlg(&printer, this);
    if (ui::DialogRunner::instance().exec(&dlg) != QDialog::Accepted)
        return;
    QPainter p(&printer);
    if (!p.isActive())
        return;
    dbchart->render(&p);
}

bool TFrmdbGridChart::saveChart(const QString& path) {
    QString file = path;
    if (file.isEmpty())
        file = ui::DialogRunner::instance().saveFileName(
            this, QStringLiteral("保存图片"), QString(), QStringLiteral("PNG 图片 (*.png)"));
    if (file.isEmpty())
        return false;
    // A name without an extension gets ".png". A name with some other extension keeps it, and the
    // picture is still written as PNG.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".png");
    if (!dbchart->grab().save(file, "PNG")) {
        ShowMsg(TDefaultIcons::icWarning, QStringLiteral("提示"),
                QStringLiteral("不能保存图片：") + file);
        return false;
    }
    return true;
}

// Runs the dialog modally over the grid's window. The dialog lives only for that run, and it holds
// the grid through a QPointer, so a grid destroyed meanwhile turns the handlers into no-ops.
void ShowGridChart(TKZCustomDBGrid* grid) {
    TFrmdbGridChart w(grid, grid ? grid->window() : nullptr);
    ui::DialogRunner::instance().exec(&w);
}
