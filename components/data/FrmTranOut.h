#pragma once

#include "components/data/XlsxFormat.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class QButtonGroup;
class QGroupBox;
class TKZBitBtn;
class TKZCustomDBGrid;
class TKZDataSetToDBF;
class TKZDataSetToHTML;
class TKZDatasetToPrinter;
class TKZDatasetToText;
class TKZEdit;

// "数据导出窗口": sends what a data grid shows to Word, Excel, a text, HTML or dBase file.
class TFrmTranOut : public QDialog {
    Q_OBJECT
public:
    enum Format { fmtNone = -1, fmtWord, fmtExcel, fmtTxt, fmtHtml, fmtDbf };

    explicit TFrmTranOut(TKZCustomDBGrid* grid, QWidget* parent = nullptr);

    TKZEdit* EdtFileName;
    QGroupBox* RGPSelect;
    QButtonGroup* RGPButtons;
    TKZBitBtn* BtnOK;
    TKZBitBtn* BtnCancel;
    TKZDataSetToHTML* Html;
    TKZDatasetToText* Text;
    TKZDatasetToPrinter* Printer;
    TKZDataSetToDBF* dbf;

    Format chosen() const;
    void choose(Format f);
    // Word and Excel need no file name: the edit is greyed for them.
    void applyChoiceRule();
    void BtnOKClick();
    // The save-file chooser of the edit's button.
    void chooseFile();
    // The file the last export wrote (empty before one).
    QString writtenFile() const { return m_written; }

private:
    QPointer<TKZCustomDBGrid> m_grid;
    QString m_written;
};

// Opens the export window for the grid.
void ShowTranOut(TKZCustomDBGrid* grid);

// The grid's visible columns and rows in a new workbook (typed cells, never formulas), then
// shown in the print preview (TKZExcelExport); false after a message when it could not be written.
// The written file is returned through *written.
bool ExportGridToExcel(const QString& title, const QString& closingText, TKZCustomDBGrid* grid,
                       QString* written = nullptr);
// The grid's visible columns and rows as a table in a Word (RTF) document: captions in the
// first row, Boolean values as 是 and 否; then shown in the print preview, whose button
// WordOpenCaption() opens it with the desktop's program (data::previewExport).
bool ExportGridToWord(const QString& title, const QString& footer, TKZCustomDBGrid* grid,
                      QString* written = nullptr);
QString WordOpenCaption();
