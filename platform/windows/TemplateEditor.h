#pragma once

#include "platform/print/ReportRenderer.h"
#include "platform/print/ReportTemplate.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTreeWidget;

namespace print {

// The template designer: the bands and items of a template in a tree, the selected one's
// properties in a form, and the first page as it prints with the given data.
class TemplateEditor : public QDialog {
    Q_OBJECT
public:
    TemplateEditor(QString path, ReportTemplate reportTemplate, const DataSources& sources,
                   QWidget* parent = nullptr,
                   const FunctionLibrary& library = FunctionLibrary::standard());
    ~TemplateEditor() override;

    const ReportTemplate& reportTemplate() const { return m_template; }
    const QString& path() const { return m_path; }
    bool isModified() const { return m_modified; }
    bool wasSaved() const { return m_saved; }

    // Writes the file; a failure shows its message.
    bool save();

    // Editing, as the tool bar does it.
    void selectBand(int band);
    void selectItem(int band, int item);
    int addBand(BandType type);  // returns its index
    int addItem(ItemKind kind);  // to the selected band; returns its index or -1
    void removeSelected();
    // The preview of the first page as last rendered.
    QImage previewImage() const { return m_preview; }

    // Closing asks to save changes first.
    void reject() override;

private:
    void buildUi();
    void rebuildTree();
    void loadProperties();
    void storeProperties();
    void updatePreview();
    void changed();
    void insertIntoText(const QString& expression);

    QString m_path;
    ReportTemplate m_template;
    const DataSources& m_sources;
    const FunctionLibrary& m_library;
    int m_band = -1;
    int m_item = -1;
    bool m_loading = false;
    bool m_modified = false;
    bool m_saved = false;
    QImage m_preview;

    QTreeWidget* m_tree = nullptr;
    QLabel* m_previewLabel = nullptr;
    // Page.
    QLineEdit* m_title = nullptr;
    QComboBox* m_dataset = nullptr;
    QDoubleSpinBox* m_pageWidth = nullptr;
    QDoubleSpinBox* m_pageHeight = nullptr;
    QDoubleSpinBox* m_margins[4] = {};
    // Band.
    QGroupBox* m_bandBox = nullptr;
    QComboBox* m_bandType = nullptr;
    QDoubleSpinBox* m_bandHeight = nullptr;
    // Item.
    QGroupBox* m_itemBox = nullptr;
    QComboBox* m_kind = nullptr;
    QLineEdit* m_text = nullptr;
    QDoubleSpinBox* m_geometry[4] = {};
    QComboBox* m_fontFamily = nullptr;
    QDoubleSpinBox* m_fontSize = nullptr;
    QCheckBox* m_bold = nullptr;
    QCheckBox* m_italic = nullptr;
    QCheckBox* m_underline = nullptr;
    QComboBox* m_halign = nullptr;
    QComboBox* m_valign = nullptr;
    QLineEdit* m_format = nullptr;
    QCheckBox* m_frame[4] = {};
    QCheckBox* m_wordWrap = nullptr;
    QDoubleSpinBox* m_lineWidth = nullptr;
    QComboBox* m_itemDataset = nullptr;
    QLineEdit* m_fields = nullptr;
    QComboBox* m_fieldPick = nullptr;
    QComboBox* m_functionPick = nullptr;
};

// Opens the designer on a template file (a blank template when the file does not exist yet)
// through the dialog runner. True when the file was saved.
bool designTemplate(const QString& path, const DataSources& sources, QWidget* parent = nullptr);

}  // namespace print
