/*
 * Shows a report one page at a time in a scrollable label, rendered at 96 dpi times the zoom.
 * showPage, setZoom and fitWidth change the page or zoom and call render, which redraws the image
 * and the page label and enables the paging buttons. While m_fitWidth is set, show and resize
 * events recompute the page-width zoom. Printing and PDF export go through the dialog runner, so
 * tests can script the printer dialog and the file chooser. printPages draws the selected range on
 * the printer at its resolution.
 */
#include "platform/windows/PreviewDialog.h"

#include "platform/print/ReportRenderer.h"
#include "platform/ui/MessageService.h"
#include "platform/windows/DialogRunner.h"
#include "platform/windows/PrinterSettings.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <cmath>

namespace print {

PreviewDialog::PreviewDialog(const Report& report, QWidget* parent,
                             const QList<PreviewCommand>& commands)
    : QDialog(parent), m_report(report) {
    setWindowTitle(QStringLiteral("报表预览"));
    resize(900, 700);
    auto* bar = new QHBoxLayout;
    // A push button in a dialog is auto-default, so Enter would press it; the toolbar buttons
    // leave Enter to the dialog.
    auto button = [&](const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setAutoDefault(false);
        bar->addWidget(b);
        return b;
    };
    QPushButton* printButton = button(QStringLiteral("打印"));
    QPushButton* pdfButton = button(QStringLiteral("导出PDF"));
    for (const PreviewCommand& c : commands)
        connect(button(c.caption), &QPushButton::clicked, this, [this, run = c.run] { run(this); });
    m_first = button(QStringLiteral("首页"));
    m_prior = button(QStringLiteral("上页"));
    m_next = button(QStringLiteral("下页"));
    m_last = button(QStringLiteral("末页"));
    m_zoomBox = new QComboBox(this);
    // Item data 0.0 marks page width; the other items carry the zoom factor, for example 1.25 for
    // 125%.
    m_zoomBox->addItem(QStringLiteral("页宽"), 0.0);
    for (int z : {50, 75, 100, 125, 150, 200})
        m_zoomBox->addItem(QString::number(z) + u'%', z / 100.0);
    m_zoomBox->setCurrentIndex(0);
    bar->addWidget(m_zoomBox);
    m_pageLabel = new QLabel(this);
    bar->addWidget(m_pageLabel);
    bar->addStretch();
    QPushButton* closeButton = button(QStringLiteral("关闭"));

    // The label has no parent yet; setWidget puts it inside the scroll area.
    m_image = new QLabel;
    m_image->setAlignment(Qt::AlignCenter);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_image);
    // A resizable widget makes the label fill the area, and AlignCenter keeps a page narrower than
    // the window centred.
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
    connect(m_zoomBox, &QComboBox::currentIndexChanged, this, [this](int) {
        const double z = m_zoomBox->currentData().toDouble();
        // A positive factor is a fixed zoom, which ends fit-width; the 页宽 item's 0 goes to
        // fitWidth.
        z > 0 ? setZoom(z) : fitWidth();
    });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    // The widgets have no final size yet, so this first zoom is a guess; showEvent fits the width
    // again once the dialog is shown.
    m_zoom = widthZoom();
    render();
}

int PreviewDialog::roomWidth() const {
    // The scroll bar beside a long page takes room too.
    const int bar = m_scroll->verticalScrollBar()->sizeHint().width();
    // Example: a 900 px scroll area with a 1 px frame and a 17 px bar leaves 900 - 2 - 17 - 8 =
    // 873. The floor of 100 keeps a tiny window from giving a zero or negative zoom.
    return std::max(100, m_scroll->width() - 2 * m_scroll->frameWidth() - bar - 8);
}

double PreviewDialog::widthZoom() const {
    // Millimetres to inches to 96 dpi pixels: a 210 mm page is about 793.7 px, so 873 px of room
    // gives a zoom of about 1.10.
    const double pagePixels = m_report.pageSizeMm().width() / 25.4 * 96;
    // A page width of 0 would divide by zero, so 1.0 is used.
    return pagePixels > 0 ? roomWidth() / pagePixels : 1.0;
}

void PreviewDialog::fitWidth() {
    m_fitWidth = true;
    const double z = widthZoom();
    // Fit-width stays on even when nothing is redrawn. The tolerance skips re-rendering when a
    // resize barely changes the zoom.
    if (std::abs(z - m_zoom) < 1e-3)
        return;
    m_zoom = z;
    render();
}

QSize PreviewDialog::pageImageSize() const {
    return m_image->pixmap().size();
}

void PreviewDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Resizing refits only while page width is chosen; a fixed zoom keeps its size.
    if (m_fitWidth)
        fitWidth();
}

void PreviewDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_fitWidth)
        fitWidth();
}

void PreviewDialog::showPage(int page) {
    // Out-of-range requests land on the nearest page: with 5 pages, showPage(7) shows page index 4
    // and showPage(-1) shows 0. With no pages the index is 0.
    page = std::clamp(page, 0, std::max(0, m_report.pageCount() - 1));
    // Asking for the page already shown does no rendering, so pressing End on the last page costs
    // nothing.
    if (page == m_page)
        return;
    m_page = page;
    render();
}

void PreviewDialog::setZoom(double zoom) {
    if (zoom <= 0)
        return;
    // Choosing any fixed zoom, even the current one, ends fit-width, so later resizes keep this
    // size.
    m_fitWidth = false;
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    render();
}

void PreviewDialog::render() {
    const int count = m_report.pageCount();
    // The zoom scales the dots per inch, so zoom 1.5 renders the page at 144 dpi.
    m_image->setPixmap(QPixmap::fromImage(m_report.pageImage(m_page, 96 * m_zoom)));
    // m_page is zero-based, so the label shows it plus one.
    m_pageLabel->setText(QStringLiteral("第 %1 页 / 共 %2 页").arg(m_page + 1).arg(count));
    m_first->setEnabled(m_page > 0);
    m_prior->setEnabled(m_page > 0);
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
            // Keys other than the four paging keys keep the dialog's own handling.
            QDialog::keyPressEvent(event);
    }
}

void previewReport(const Report& report, QWidget* parent, const QList<PreviewCommand>& commands) {
    // The dialog lives on the stack only for this call; the runner decides whether it is really
    // shown.
    PreviewDialog dlg(report, parent, commands);
    ui::DialogRunner::instance().exec(&dlg);
}

namespace {

// Prints the pages the printer's range selects, each on the template's own page.
void printPages(const Report& report, QPrinter& printer) {
    printer.setFullPage(true);
    int from = 1;
    int to = report.pageCount();
    // A printer page range replaces the full range only when it starts above 0. Example: 10 pages
    // and a range of 3–20 print pages 3 to 10; a range ending at 0 runs to the last page.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(1, printer.fromPage());
        to = std::min(to, printer.toPage() > 0 ? printer.toPage() : to);
    }
    QPainter p;
    // When the painter cannot start on the printer, nothing is printed.
    if (!p.begin(&printer))
        return;
    for (int i = from; i <= to; ++i) {
        // A new page is started only between pages, so no blank page comes first.
        if (i > from)
            printer.newPage();
        // Pages are one-based here and zero-based in the report, and the printer's resolution is
        // given for both axes.
        report.paintPage(p, i - 1, printer.resolution(), printer.resolution());
    }
    p.end();
}

}  // namespace

bool printReport(const Report& report, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    // The printer of 打印设置; the template keeps its own paper.
    applyPrinterSettings(printer, false);
    printer.setFullPage(true);
    // Set after the stored settings, so the template's own page layout wins over any stored paper.
    printer.setPageLayout(report.pageLayout());
    printer.setDocName(report.reportTemplate().title);
    QPrintDialog dlg(&printer, parent);
    dlg.setWindowTitle(QStringLiteral("打印"));
    // The range stays at least 1 to 1 even for a report with no pages.
    dlg.setMinMax(1, std::max(1, report.pageCount()));
    // Any result but Accepted, including a scripted runner's rejection, prints nothing.
    if (ui::DialogRunner::instance().exec(&dlg) != QDialog::Accepted)
        return false;
    printPages(report, printer);
    return true;
}

bool exportReportPdf(const Report& report, QWidget* parent) {
    // The chooser starts in the user's documents, where a PDF is looked for.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A documents folder that is unset or missing falls back to the home folder.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    // The report's title as the proposed name; a title is no path, so no separator stays in it.
    QString name = report.reportTemplate().title.trimmed();
    // Backslash, slash, colon, star, question mark, double quote, angle brackets, pipe and control
    // characters each become an underscore, so "销售:汇总" is proposed as "销售_汇总".
    static const QRegularExpression notInNames(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    name.replace(notInNames, QStringLiteral("_"));
    // A title that is empty after trimming gets a fixed name instead.
    if (name.isEmpty())
        name = QStringLiteral("报表");
    QString path = ui::DialogRunner::instance().saveFileName(
        parent, QStringLiteral("导出PDF"), QDir(folder).filePath(name + QStringLiteral(".pdf")),
        QStringLiteral("PDF 文件 (*.pdf)"));
    if (path.isEmpty())
        return false;
    // The suffix is added when missing: "out" becomes "out.pdf", while "A.PDF" is kept as it is.
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    QString error;
    if (!report.writePdf(path, &error)) {
        // A failed write is shown through the message service with the text writePdf gave.
        ui::error(QStringLiteral("错误"), error);
        return false;
    }
    return true;
}

}  // namespace print
