#pragma once

#include <QDialog>
#include <QList>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace print {

class Report;

// A button the caller adds to the preview beside 打印 and 导出PDF; it is given the preview.
struct PreviewCommand {
    QString caption;
    std::function<void(QDialog* preview)> run;
};

// The preview window: one page at a time, zoom, print and PDF export. It opens at page width
// ("页宽"), so a landscape page is seen whole across.
class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    explicit PreviewDialog(const Report& report, QWidget* parent = nullptr,
                           const QList<PreviewCommand>& commands = {});

    int currentPage() const { return m_page; }
    void showPage(int page);
    // 1.0 shows the page at 96 dots per inch.
    void setZoom(double zoom);
    // The page as wide as the window; kept through resizes until another zoom is chosen.
    void fitWidth();
    double zoom() const { return m_zoom; }
    // The page shown, in screen pixels.
    QSize pageImageSize() const;
    // The width the page has room for.
    int roomWidth() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void render();
    double widthZoom() const;

    const Report& m_report;
    int m_page = 0;
    double m_zoom = 1.0;
    bool m_fitWidth = true;
    QLabel* m_image;
    QLabel* m_pageLabel;
    QScrollArea* m_scroll;
    QComboBox* m_zoomBox;
    QPushButton* m_first;
    QPushButton* m_prior;
    QPushButton* m_next;
    QPushButton* m_last;
};

// Shows the preview modally (through the dialog runner).
void previewReport(const Report& report, QWidget* parent = nullptr,
                   const QList<PreviewCommand>& commands = {});
// The printer dialog (through the dialog runner), then printing; true when printed.
bool printReport(const Report& report, QWidget* parent = nullptr);
// Asks for a file name (through the dialog runner) and writes the PDF; true when written.
bool exportReportPdf(const Report& report, QWidget* parent = nullptr);

}  // namespace print
