/*
 * Shows one rendered page of a Report at a time in a scrolling dialog, with paging buttons,
 * keyboard paging and a zoom choice. It also offers printing and PDF export of the same report.
 * showPage and setZoom change the current page or scale and then call render, which redraws the
 * page image and updates the label and buttons. previewReport, printReport and exportReportPdf are
 * the free entry points, and they run modal dialogs through ui::DialogRunner.
 */
#include "platform/print/PreviewDialog.h"

#include "platform/print/ReportRenderer.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/MessageService.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace print {

PreviewDialog::PreviewDialog(const Report& report, QWidget* parent)
    : QDialog(parent), m_report(report) {
    setWindowTitle(QStringLiteral("报表预览"));
    resize(900, 700);
    auto* bar = new QHBoxLayout;
    // autoDefault is turned off, so Enter in the dialog does not press the first button.
    auto button = [&](const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setAutoDefault(false);
        bar->addWidget(b);
        return b;
    };
    QPushButton* printButton = button(QStringLiteral("打印"));
    QPushButton* pdfButton = button(QStringLiteral("导出PDF"));
    m_first = button(QStringLiteral("首页"));
    m_prior = button(QStringLiteral("上页"));
    m_next = button(QStringLiteral("下页"));
    m_last = button(QStringLiteral("末页"));
    m_zoomBox = new QComboBox(this);
    // Each item's data holds the scale factor, so "125%" carries 1.25.
    for (int z : {50, 75, 100, 125, 150, 200})
        m_zoomBox->addItem(QString::number(z) + u'%', z / 100.0);
    // Index 2 is 100%. The zoom signal is connected only later, so this selection does not call
    // setZoom.
    m_zoomBox->setCurrentIndex(2);
    bar->addWidget(m_zoomBox);
    m_pageLabel = new QLabel(this);
    bar->addWidget(m_pageLabel);
    bar->addStretch();
    QPushButton* closeButton = button(QStringLiteral("关闭"));

    m_image = new QLabel;
    m_image->setAlignment(Qt::AlignCenter);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_image);
    m_scroll->setWidgetResizable(true);
    m_scroll->setBackgroundRole(QPalette::Dark);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);

    connect(printButton, &QPushButton::clicked, this, [this] { printReport(m_report, this); });
    connect(pdfButton, &QPushButton::clicked, this, [this] { exportReportPdf(m_report, this); });
    connect(m_first, &QPushButton::clicked, this, [this] { showPage(0); });
    connect(m_prior, &QPushButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { showPage(m_page + 1); });
    connect(m_last, &QPushButton::clicked, this, [this] { showPage(m_report.pageCount() - 1); });
    connect(m_zoomBox, &QComboBox::currentIndexChanged, this,
            [this](int) { setZoom(m_zoomBox->currentData().toDouble()); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    // Draws the first page once, after every widget exists.
    render();
}

void PreviewDialog::showPage(int page) {
    // The request is clamped to the valid pages, so an empty report stays on page 0. Asking for
    // the current page, such as Next on the last page, does nothing.
    page = std::clamp(page, 0, std::max(0, m_report.pageCount() - 1));
    if (page == m_page)
        return;
    m_page = page;
    render();
}

void PreviewDialog::setZoom(double zoom) {
    // A non-positive or unchanged zoom is ignored, so no redraw happens.
    if (zoom <= 0 || zoom == m_zoom)
        return;
    m_zoom = zoom;
    render();
}

void PreviewDialog::render() {
    const int count = m_report.pageCount();
    // The page renders at 96 times the zoom, so 150% asks for 144.
    m_image->setPixmap(QPixmap::fromImage(m_report.pageImage(m_page, 96 * m_zoom)));
    m_pageLabel->setText(QStringLiteral("第 %1 页 / 共 %2 页").arg(m_page + 1).arg(count));
    m_first->setEnabled(m_page > 0);
    m_prior->setEnabled(m_page > 0);
    // Next and Last are disabled on the final page. With zero pages, all four paging buttons are
    // disabled.
    m_next->setEnabled(m_page + 1 < count);
    m_last->setEnabled(m_page + 1 < count);
}

void PreviewDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_PageDown:
            showPage(m_page + 1);
            return;
        case Qt::Key_PageUp:
            showPage(m_page - 1);
            return;
        case Qt::Key_Home:
            showPage(0);
            return;
        case Qt::Key_End:
            showPage(m_report.pageCount() - 1);
            return;
        default:
            // Other keys go to QDialog, so Escape still closes the dialog.
            QDialog::keyPressEvent(event);
    }
}

void previewReport(const Report& report, QWidget* parent) {
    PreviewDialog dlg(report, parent);
    ui::DialogRunner::instance().exec(&dlg);
}

bool printReport(const Report& report, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    // The report configures the printer before the dialog opens, so the dialog shows those
    // settings.
    report.setupPrinter(printer);
    QPrintDialog dlg(&printer, parent);
    dlg.setWindowTitle(QStringLiteral("打印"));
    // The range is at least 1 to 1, even when the report has no pages.
    dlg.setMinMax(1, std::max(1, report.pageCount()));
    // Returns false when the user cancels, and nothing is printed.
    if (ui::DialogRunner::instance().exec(&dlg) != QDialog::Accepted)
        return false;
    report.print(printer);
    return true;
}

bool exportReportPdf(const Report& report, QWidget* parent) {
    QString path = ui::DialogRunner::instance().saveFileName(
        parent, QStringLiteral("导出PDF"), QString(), QStringLiteral("PDF 文件 (*.pdf)"));
    // An empty path means the save dialog was cancelled.
    if (path.isEmpty())
        return false;
    // The suffix is checked without regard to case, so "a.PDF" is kept as it is.
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    QString error;
    // On failure, the message from writePdf is shown to the user and false is returned.
    if (!report.writePdf(path, &error)) {
        ui::error(QStringLiteral("错误"), error);
        return false;
    }
    return true;
}

}  // namespace print
