#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QStringList>

class QChart;
class QChartView;
class QComboBox;
class QStackedWidget;
class QToolButton;
class TKZBitBtn;
class TKZCustomDBGrid;
class TKZGroupBox;
class TKZListBox;

// "图形分析表": a bar, line or pie chart of a data grid's numeric columns. Way one draws one
// series per chosen column over all rows, labelled by an X column; way two draws one series
// whose points are the chosen columns, each the last row's, the current row's or the sum.
class TFrmdbGridChart : public QDialog {
    Q_OBJECT
public:
    // One drawn series: its title, and a label and value per point.
    struct Series {
        QString title;
        QStringList labels;
        QList<double> values;
    };

    explicit TFrmdbGridChart(TKZCustomDBGrid* grid, QWidget* parent = nullptr);

    QStackedWidget* Notebook;
    TKZListBox* lbx1X;
    TKZListBox* lbx1Y;
    QComboBox* cbxGType1;
    TKZBitBtn* BtnOK1;
    TKZListBox* lbxCurr;
    QComboBox* cbxGType;
    QComboBox* cbxData;
    TKZBitBtn* BtnOK2;
    QToolButton* BtnExit;   // 取消退出
    QToolButton* BtnPrint;  // 打印
    QToolButton* BtnBack;   // 上一页
    QToolButton* BtnSave;   // 保存图片
    QChartView* dbchart;

    void fill();
    void BtnOK1Click();
    void BtnOK2Click();
    void printChart();
    // Saves the chart as a PNG picture; the path through the file chooser when empty.
    bool saveChart(const QString& path = {});
    bool onResultPage() const;
    // What the chart shows now and of which kind ("柱形", "线形", "饼形").
    const QList<Series>& drawn() const { return m_drawn; }
    QString drawnKind() const { return m_kind; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    static bool isChartKind(const QString& kind);
    void draw(const QString& kind, const QList<Series>& series);
    double pointValue(int fieldIndex) const;

    QPointer<TKZCustomDBGrid> m_grid;
    QList<Series> m_drawn;
    QString m_kind;
};

void ShowGridChart(TKZCustomDBGrid* grid);
