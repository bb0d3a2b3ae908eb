#pragma once

#include "platform/data/DataSet.h"
#include "platform/print/FunctionLibrary.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

// The text of a PDF file as pdftotext reads it (layout kept), or empty when it cannot be read.
QString PdfText(const QString& pdfPath);

// A data set of the given fields (all text unless a value of the first row says otherwise)
// and rows.
std::unique_ptr<data::DataSet> MakeDataSet(const QStringList& fields,
                                           const QList<QVariantList>& rows);

// Evaluates fields from a fixed map; forEachRow runs over a list of such maps.
class MapContext : public print::EvalContext {
public:
    explicit MapContext(QVariantMap values = {}, QList<QVariantMap> rows = {})
        : m_values(std::move(values)), m_rows(std::move(rows)) {}
    bool field(const QString& dataset, const QString& name, print::Value* out) const override;
    void forEachRow(const std::function<void(const print::EvalContext&)>& fn) const override;
    const print::PageState* page() const override { return m_page ? &*m_page : nullptr; }
    void setPage(int number, int count) { m_page = print::PageState{number, count, true}; }

private:
    QVariantMap m_values;
    QList<QVariantMap> m_rows;
    std::optional<print::PageState> m_page;
};

// The text without blanks: pdftotext spaces the characters of a line as it sees fit.
QString Squeezed(const QString& s);

// A function library holding the report functions.
const print::FunctionLibrary& ReportLibrary();

// Copies the shipped report templates into dir/Report/.
void CopyShippedTemplates(const QString& programDir);
