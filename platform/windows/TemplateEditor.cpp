/*
 * Runs the designer dialog for one report template, which the editor holds by value and changes in
 * place. The template's bands and items appear in a tree, the selected one's properties in a form,
 * and the first page is rendered as a preview. The selection lives in m_band and m_item, where an
 * item of -1 means the band row itself is selected. loadProperties fills the form with m_loading
 * set, so the change signals it fires are ignored. Each user edit goes to storeProperties, and
 * from there to changed, which marks the template modified and renders the preview again.
 * designTemplate loads the file or starts from a blank template, runs the editor, and reports
 * whether the file was saved.
 */
#include "platform/windows/TemplateEditor.h"

#include "platform/data/DataSet.h"
#include "platform/ui/MessageService.h"
#include "platform/windows/DialogRunner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace print {

namespace {

// The "add" menus and the type combos list their entries in this array's order; addBand sorts
// bands by the enum's integer values, not by this array.
constexpr BandType bandTypes[] = {BandType::Title, BandType::Header, BandType::Lines,
                                  BandType::Summary, BandType::Footer};
constexpr ItemKind itemKinds[] = {ItemKind::Text, ItemKind::Field, ItemKind::Line,
                                  ItemKind::Columns};

// Each spin box shows one decimal, so a template value with more decimals is displayed rounded,
// and it is written back rounded once any edit stores the form.
QDoubleSpinBox* spin(double min, double max, double step = 1) {
    auto* s = new QDoubleSpinBox;
    s->setRange(min, max);
    s->setDecimals(1);
    s->setSingleStep(step);
    return s;
}

// A field as an expression: names with characters outside identifiers are quoted.
QString fieldRef(const QString& dataset, const QString& name) {
    // A name counts as plain when it starts with a letter or underscore and has only letters,
    // digits and underscores: "Qty" gives ds.Qty, and "2nd col" gives ds."2nd col".
    bool plain = !name.isEmpty() && (name[0].isLetter() || name[0] == u'_');
    for (QChar c : name)
        plain = plain && (c.isLetterOrNumber() || c == u'_');
    return dataset + u'.' + (plain ? name : u'"' + name + u'"');
}

}  // namespace

TemplateEditor::TemplateEditor(QString path, ReportTemplate reportTemplate,
                               const DataSources& sources, QWidget* parent,
                               const FunctionLibrary& library)
    : QDialog(parent),
      m_path(std::move(path)),
      m_template(std::move(reportTemplate)),
      m_sources(sources),
      m_library(library) {
    // The caption shows only the file name, not the full path.
    setWindowTitle(QStringLiteral("报表设计 - ") + QFileInfo(m_path).fileName());
    buildUi();
    // As wide as it likes, but never past the screen: 关闭 stays in reach at 1024 × 768.
    QSize want(1280, 760);
    // The screen is used to bound the size; for example, an available area of 1024 × 768 caps the
    // size at 1008 × 720.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        want = want.boundedTo(screen->availableGeometry().size() - QSize(16, 48));
    // The size grows back to the layout's minimum, which buildUi must already have set, so the
    // minimum can win over the screen bound.
    resize(want.expandedTo(minimumSizeHint()));
    // selectBand rebuilds the tree a second time with the first band selected; without bands,
    // nothing is selected and both property boxes stay disabled.
    rebuildTree();
    if (!m_template.bands.isEmpty())
        selectBand(0);
    loadProperties();
    // The first render goes through updatePreview rather than changed, so a freshly opened editor
    // is not marked modified.
    updatePreview();
}

TemplateEditor::~TemplateEditor() = default;

void TemplateEditor::buildUi() {
    // Tool bar.
    auto* bar = new QHBoxLayout;
    // Each button and menu action calls the same public methods a caller can use: addBand,
    // addItem, removeSelected, save.
    auto* saveButton = new QPushButton(QStringLiteral("保存"));
    auto* addBandButton = new QToolButton;
    addBandButton->setText(QStringLiteral("添加区域"));
    addBandButton->setPopupMode(QToolButton::InstantPopup);
    auto* bandMenu = new QMenu(addBandButton);
    for (BandType t : bandTypes)
        bandMenu->addAction(bandTypeCaption(t), this, [this, t] { addBand(t); });
    addBandButton->setMenu(bandMenu);
    auto* addItemButton = new QToolButton;
    addItemButton->setText(QStringLiteral("添加项目"));
    addItemButton->setPopupMode(QToolButton::InstantPopup);
    auto* itemMenu = new QMenu(addItemButton);
    for (ItemKind k : itemKinds)
        itemMenu->addAction(itemKindCaption(k), this, [this, k] { addItem(k); });
    addItemButton->setMenu(itemMenu);
    auto* removeButton = new QPushButton(QStringLiteral("删除"));
    auto* closeButton = new QPushButton(QStringLiteral("关闭"));
    closeButton->setObjectName(QStringLiteral("BtClose"));
    for (QWidget* w : {static_cast<QWidget*>(saveButton), static_cast<QWidget*>(addBandButton),
                       static_cast<QWidget*>(addItemButton), static_cast<QWidget*>(removeButton)})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(closeButton);
    // Auto-default is off so that pressing Enter in a form field does not trigger save or close.
    saveButton->setAutoDefault(false);
    removeButton->setAutoDefault(false);
    closeButton->setAutoDefault(false);
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(removeButton, &QPushButton::clicked, this, [this] { removeSelected(); });
    // Close goes through the overridden reject, which is also what Escape triggers, so both paths
    // ask about unsaved changes.
    connect(closeButton, &QPushButton::clicked, this, &TemplateEditor::reject);

    // Tree of bands and items.
    m_tree = new QTreeWidget;
    m_tree->setHeaderLabels({QStringLiteral("区域 / 项目")});
    m_tree->header()->setStretchLastSection(true);
    // Each tree row keeps its band index in UserRole and its item index, or -1 for a band row, in
    // UserRole + 1. Changes during rebuildTree, including the null current item that clear()
    // produces, are ignored through m_loading.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* cur) {
        if (m_loading || !cur)
            return;
        const int band = cur->data(0, Qt::UserRole).toInt();
        const int item = cur->data(0, Qt::UserRole + 1).toInt();
        m_band = band;
        m_item = item;
        loadProperties();
    });

    // Page properties.
    auto* pageBox = new QGroupBox(QStringLiteral("页面"));
    auto* pageForm = new QFormLayout(pageBox);
    m_title = new QLineEdit;
    m_dataset = new QComboBox;
    m_dataset->setEditable(true);
    // The combo is editable, so a dataset name that none of the sources offer can still be typed
    // in.
    m_dataset->addItems(m_sources.names());
    m_pageWidth = spin(20, 2000);
    m_pageHeight = spin(20, 2000);
    pageForm->addRow(QStringLiteral("名称"), m_title);
    pageForm->addRow(QStringLiteral("明细数据"), m_dataset);
    auto* size = new QHBoxLayout;
    size->addWidget(m_pageWidth);
    size->addWidget(new QLabel(QStringLiteral("×")));
    size->addWidget(m_pageHeight);
    pageForm->addRow(QStringLiteral("纸张(毫米)"), size);
    auto* margins = new QHBoxLayout;
    // The margin boxes run left, top, right, bottom; loadProperties and storeProperties index them
    // in the same order.
    for (auto*& m : m_margins) {
        m = spin(0, 200);
        margins->addWidget(m);
    }
    pageForm->addRow(QStringLiteral("边距 左上右下"), margins);

    // Band properties.
    m_bandBox = new QGroupBox(QStringLiteral("区域"));
    auto* bandForm = new QFormLayout(m_bandBox);
    m_bandType = new QComboBox;
    for (BandType t : bandTypes)
        m_bandType->addItem(bandTypeCaption(t), static_cast<int>(t));
    m_bandHeight = spin(1, 1000, 0.5);
    bandForm->addRow(QStringLiteral("类型"), m_bandType);
    bandForm->addRow(QStringLiteral("高度(毫米)"), m_bandHeight);

    // Item properties.
    m_itemBox = new QGroupBox(QStringLiteral("项目"));
    auto* itemForm = new QFormLayout(m_itemBox);
    m_kind = new QComboBox;
    for (ItemKind k : itemKinds)
        m_kind->addItem(itemKindCaption(k), static_cast<int>(k));
    m_text = new QLineEdit;
    itemForm->addRow(QStringLiteral("类型"), m_kind);
    itemForm->addRow(QStringLiteral("内容"), m_text);
    auto* fieldRow = new QHBoxLayout;
    m_fieldPick = new QComboBox;
    // The picker is filled once here with every field of every source, as fieldRef expressions; a
    // name that find does not resolve is skipped by the loop condition.
    for (const QString& name : m_sources.names()) {
        const data::DataSet* ds = m_sources.find(name);
        for (int i = 0; ds && i < ds->fieldCount(); ++i)
            m_fieldPick->addItem(fieldRef(name, ds->field(i).name));
    }
    auto* insertField = new QPushButton(QStringLiteral("插入字段"));
    insertField->setAutoDefault(false);
    fieldRow->addWidget(m_fieldPick, 1);
    fieldRow->addWidget(insertField);
    itemForm->addRow(QStringLiteral("字段"), fieldRow);
    auto* functionRow = new QHBoxLayout;
    m_functionPick = new QComboBox;
    for (const FunctionEntry& e : m_library.entries())
        m_functionPick->addItem(
            FunctionLibrary::groupName(e.group()) + QStringLiteral(": ") + e.usage(), e.name);
    // The tooltips are matched by position, which relies on entries() giving the same sequence
    // that was just added.
    for (int i = 0; i < m_functionPick->count(); ++i)
        m_functionPick->setItemData(i, m_library.entries()[i].help(), Qt::ToolTipRole);
    auto* insertFunction = new QPushButton(QStringLiteral("插入函数"));
    insertFunction->setAutoDefault(false);
    functionRow->addWidget(m_functionPick, 1);
    functionRow->addWidget(insertFunction);
    itemForm->addRow(QStringLiteral("函数"), functionRow);
    connect(insertField, &QPushButton::clicked, this,
            [this] { insertIntoText(m_fieldPick->currentText()); });
    connect(insertFunction, &QPushButton::clicked, this, [this] {
        const FunctionEntry* e = m_library.find(m_functionPick->currentData().toString());
        if (!e)
            return;
        // A function with more than one argument is inserted as name(); a function with zero or
        // one argument is inserted as its bare name.
        insertIntoText(e->arguments.size() > 1 ? e->name + QStringLiteral("()") : e->name);
    });

    auto* geometry = new QHBoxLayout;
    for (auto*& g : m_geometry) {
        g = spin(-1000, 2000, 0.5);
        geometry->addWidget(g);
    }
    itemForm->addRow(QStringLiteral("位置 X Y 宽 高"), geometry);
    auto* fontRow = new QHBoxLayout;
    m_fontFamily = new QComboBox;
    m_fontFamily->setEditable(true);
    m_fontFamily->addItems({QStringLiteral("宋体"), QStringLiteral("黑体"),
                            QStringLiteral("楷体_GB2312"), QStringLiteral("仿宋_GB2312"),
                            QStringLiteral("WenQuanYi Micro Hei")});
    m_fontSize = spin(4, 72, 0.5);
    m_bold = new QCheckBox(QStringLiteral("粗体"));
    m_italic = new QCheckBox(QStringLiteral("斜体"));
    m_underline = new QCheckBox(QStringLiteral("下划线"));
    fontRow->addWidget(m_fontFamily, 1);
    fontRow->addWidget(m_fontSize);
    fontRow->addWidget(m_bold);
    fontRow->addWidget(m_italic);
    fontRow->addWidget(m_underline);
    itemForm->addRow(QStringLiteral("字体"), fontRow);
    auto* alignRow = new QHBoxLayout;
    m_halign = new QComboBox;
    // Each entry's data is a Qt alignment flag; loadProperties finds the entry by the masked
    // alignment, so an item without a horizontal flag shows no entry and stores 0.
    m_halign->addItem(QStringLiteral("左对齐"), static_cast<int>(Qt::AlignLeft));
    m_halign->addItem(QStringLiteral("居中"), static_cast<int>(Qt::AlignHCenter));
    m_halign->addItem(QStringLiteral("右对齐"), static_cast<int>(Qt::AlignRight));
    m_valign = new QComboBox;
    m_valign->addItem(QStringLiteral("顶端"), static_cast<int>(Qt::AlignTop));
    m_valign->addItem(QStringLiteral("垂直居中"), static_cast<int>(Qt::AlignVCenter));
    m_valign->addItem(QStringLiteral("底端"), static_cast<int>(Qt::AlignBottom));
    m_wordWrap = new QCheckBox(QStringLiteral("自动换行"));
    alignRow->addWidget(m_halign);
    alignRow->addWidget(m_valign);
    alignRow->addWidget(m_wordWrap);
    itemForm->addRow(QStringLiteral("对齐"), alignRow);
    m_format = new QLineEdit;
    m_format->setPlaceholderText(QStringLiteral("数字格式, 如 #,##0.00"));
    itemForm->addRow(QStringLiteral("格式"), m_format);
    auto* frameRow = new QHBoxLayout;
    // The four check boxes follow the letters of "ltrb", which loadProperties and storeProperties
    // use to read and write an item's frame string.
    const QString sides[] = {QStringLiteral("左"), QStringLiteral("上"), QStringLiteral("右"),
                             QStringLiteral("下")};
    for (int i = 0; i < 4; ++i) {
        m_frame[i] = new QCheckBox(sides[i]);
        frameRow->addWidget(m_frame[i]);
    }
    m_lineWidth = spin(0.1, 5, 0.1);
    frameRow->addWidget(new QLabel(QStringLiteral("线宽")));
    frameRow->addWidget(m_lineWidth);
    itemForm->addRow(QStringLiteral("边框"), frameRow);
    m_itemDataset = new QComboBox;
    m_itemDataset->setEditable(true);
    // The empty first entry lets an item have no dataset of its own.
    m_itemDataset->addItem(QString());
    m_itemDataset->addItems(m_sources.names());
    m_fields = new QLineEdit;
    m_fields->setPlaceholderText(QStringLiteral("以逗号分隔, 空则显示全部字段"));
    itemForm->addRow(QStringLiteral("表格数据"), m_itemDataset);
    itemForm->addRow(QStringLiteral("表格字段"), m_fields);

    auto* props = new QWidget;
    auto* propsLayout = new QVBoxLayout(props);
    propsLayout->addWidget(pageBox);
    propsLayout->addWidget(m_bandBox);
    propsLayout->addWidget(m_itemBox);
    propsLayout->addStretch();
    auto* propsScroll = new QScrollArea;
    propsScroll->setObjectName(QStringLiteral("Properties"));
    propsScroll->setWidget(props);
    propsScroll->setWidgetResizable(true);

    m_previewLabel = new QLabel;
    m_previewLabel->setAlignment(Qt::AlignCenter);
    auto* previewScroll = new QScrollArea;
    previewScroll->setWidget(m_previewLabel);
    previewScroll->setWidgetResizable(true);
    previewScroll->setBackgroundRole(QPalette::Dark);

    auto* split = new QSplitter;
    split->addWidget(m_tree);
    split->addWidget(propsScroll);
    split->addWidget(previewScroll);
    // The properties are never cut across (at 1024 wide too): the panel is as wide as its fields
    // and its scroll bar; only its height scrolls, and the preview takes what is left.
    const int propsWidth = props->minimumSizeHint().width() +
                           propsScroll->verticalScrollBar()->sizeHint().width() +
                           2 * propsScroll->frameWidth();
    propsScroll->setMinimumWidth(propsWidth);
    // The properties panel cannot be collapsed by dragging; the initial sizes give the tree 180
    // and the preview 500.
    split->setCollapsible(1, false);
    split->setSizes({180, propsWidth, 500});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(split, 1);

    // Every edit goes straight into the template.
    auto onEdit = [this] { storeProperties(); };
    for (QLineEdit* e : {m_title, m_text, m_format, m_fields})
        connect(e, &QLineEdit::textEdited, this, onEdit);
    for (QComboBox* c : {m_dataset, m_fontFamily, m_itemDataset})
        connect(c, &QComboBox::currentTextChanged, this, onEdit);
    for (QComboBox* c : {m_bandType, m_kind, m_halign, m_valign})
        connect(c, &QComboBox::currentIndexChanged, this, onEdit);
    QList<QDoubleSpinBox*> spins = {m_pageWidth, m_pageHeight, m_bandHeight, m_fontSize,
                                    m_lineWidth};
    for (auto* s : m_margins)
        spins.push_back(s);
    for (auto* s : m_geometry)
        spins.push_back(s);
    for (QDoubleSpinBox* s : spins)
        connect(s, &QDoubleSpinBox::valueChanged, this, onEdit);
    QList<QCheckBox*> checks = {m_bold, m_italic, m_underline, m_wordWrap};
    for (auto* c : m_frame)
        checks.push_back(c);
    for (QCheckBox* c : checks)
        connect(c, &QCheckBox::toggled, this, onEdit);
}

// Rebuilds every row from the template and reselects the row that matches m_band and m_item, under
// m_loading so the reselection does not reload the form. When the selection is out of range, no
// row is selected.
void TemplateEditor::rebuildTree() {
    m_loading = true;
    m_tree->clear();
    QTreeWidgetItem* current = nullptr;
    for (int b = 0; b < m_template.bands.size(); ++b) {
        const ReportBand& band = m_template.bands[b];
        auto* top = new QTreeWidgetItem(
            m_tree,
            {QStringLiteral("%1 (%2 毫米)").arg(bandTypeCaption(band.type)).arg(band.height)});
        top->setData(0, Qt::UserRole, b);
        top->setData(0, Qt::UserRole + 1, -1);
        // A band row is reselected only when no item of it is selected.
        if (b == m_band && m_item < 0)
            current = top;
        for (int i = 0; i < band.items.size(); ++i) {
            const ReportItem& it = band.items[i];
            auto* child = new QTreeWidgetItem(
                top, {itemKindCaption(it.kind) + QStringLiteral(": ") + it.text});
            child->setData(0, Qt::UserRole, b);
            child->setData(0, Qt::UserRole + 1, i);
            if (b == m_band && i == m_item)
                current = child;
        }
    }
    m_tree->expandAll();
    if (current)
        m_tree->setCurrentItem(current);
    m_loading = false;
}

void TemplateEditor::selectBand(int band) {
    m_band = band;
    m_item = -1;
    rebuildTree();
    loadProperties();
}

void TemplateEditor::selectItem(int band, int item) {
    m_band = band;
    m_item = item;
    rebuildTree();
    loadProperties();
}

// A new title band is 15 high and every other band is 8.
int TemplateEditor::addBand(BandType type) {
    ReportBand band;
    band.type = type;
    band.height = type == BandType::Title ? 15 : 8;
    // Bands keep their printing order: title, header, lines, summary, footer.
    int at = 0;
    // The new band goes after every band whose type value is less than or equal to its own. This
    // relies on the enum's values rising in printing order: adding a header to title, lines and
    // footer gives index 1, and a second band of an existing type lands after the ones already
    // there.
    while (at < m_template.bands.size() &&
           static_cast<int>(m_template.bands[at].type) <= static_cast<int>(type))
        ++at;
    m_template.bands.insert(at, band);
    selectBand(at);
    changed();
    return at;
}

int TemplateEditor::addItem(ItemKind kind) {
    // Works whenever a band is selected, including when one of its items is selected.
    if (m_band < 0 || m_band >= m_template.bands.size())
        return -1;
    ReportBand& band = m_template.bands[m_band];
    ReportItem item;
    item.kind = kind;
    const double width = m_template.page.contentRect().width();
    switch (kind) {
        case ItemKind::Text:
            item.text = QStringLiteral("文本");
            // Text is 40 wide and at most 6 high, clipped to the band: a 4-high band gives 4.
            item.rect = QRectF(0, 0, 40, std::min(band.height, 6.0));
            break;
        case ItemKind::Field:
            item.rect = QRectF(0, 0, 40, std::min(band.height, 6.0));
            break;
        case ItemKind::Line:
            // A line lies along the band's bottom edge, spans the page's content width and has
            // zero height.
            item.rect = QRectF(0, band.height, width, 0);
            break;
        case ItemKind::Columns:
            // Columns fill the whole band and get a frame on all four sides.
            item.rect = QRectF(0, 0, width, band.height);
            item.frame = QStringLiteral("ltrb");
            break;
    }
    band.items.push_back(item);
    const int index = static_cast<int>(band.items.size()) - 1;
    selectItem(m_band, index);
    changed();
    return index;
}

// Removes the selected item, which leaves its band selected, or the selected band. The band
// selection is then clamped: removing the last of three bands moves it from index 2 to 1, removing
// the first keeps index 0, which now names the next band, and removing the only band leaves -1.
void TemplateEditor::removeSelected() {
    if (m_band < 0 || m_band >= m_template.bands.size())
        return;
    if (m_item >= 0) {
        m_template.bands[m_band].items.removeAt(m_item);
        m_item = -1;
    } else {
        m_template.bands.removeAt(m_band);
        m_band = std::min(m_band, static_cast<int>(m_template.bands.size()) - 1);
    }
    rebuildTree();
    loadProperties();
    changed();
}

// Only the page fields are always filled; the band box is enabled just for a selected band row,
// and the item box just for a selected item.
void TemplateEditor::loadProperties() {
    m_loading = true;
    m_title->setText(m_template.title);
    m_dataset->setCurrentText(m_template.dataset);
    m_pageWidth->setValue(m_template.page.width);
    m_pageHeight->setValue(m_template.page.height);
    const double margins[] = {m_template.page.left, m_template.page.top, m_template.page.right,
                              m_template.page.bottom};
    for (int i = 0; i < 4; ++i)
        m_margins[i]->setValue(margins[i]);
    const bool hasBand = m_band >= 0 && m_band < m_template.bands.size();
    m_bandBox->setEnabled(hasBand && m_item < 0);
    m_itemBox->setEnabled(hasBand && m_item >= 0);
    if (hasBand) {
        const ReportBand& band = m_template.bands[m_band];
        // The type combos are matched by their enum data, not by their position.
        m_bandType->setCurrentIndex(m_bandType->findData(static_cast<int>(band.type)));
        m_bandHeight->setValue(band.height);
        if (m_item >= 0 && m_item < band.items.size()) {
            const ReportItem& it = band.items[m_item];
            m_kind->setCurrentIndex(m_kind->findData(static_cast<int>(it.kind)));
            m_text->setText(it.text);
            const double g[] = {it.rect.x(), it.rect.y(), it.rect.width(), it.rect.height()};
            for (int i = 0; i < 4; ++i)
                m_geometry[i]->setValue(g[i]);
            m_fontFamily->setCurrentText(it.font.family);
            m_fontSize->setValue(it.font.size);
            m_bold->setChecked(it.font.bold);
            m_italic->setChecked(it.font.italic);
            m_underline->setChecked(it.font.underline);
            m_halign->setCurrentIndex(
                m_halign->findData(static_cast<int>(it.align & Qt::AlignHorizontal_Mask)));
            m_valign->setCurrentIndex(
                m_valign->findData(static_cast<int>(it.align & Qt::AlignVertical_Mask)));
            m_format->setText(it.format);
            const QString sides = QStringLiteral("ltrb");
            for (int i = 0; i < 4; ++i)
                m_frame[i]->setChecked(it.frame.contains(sides[i]));
            m_wordWrap->setChecked(it.wordWrap);
            m_lineWidth->setValue(it.lineWidth);
            m_itemDataset->setCurrentText(it.dataset);
            // The fields are joined without spaces; storeProperties splits them again and trims
            // each part.
            m_fields->setText(it.fields.join(u','));
        }
    }
    m_loading = false;
}

// Writes the page fields back every time, and then either the selected band's fields or the
// selected item's fields.
void TemplateEditor::storeProperties() {
    if (m_loading)
        return;
    m_template.title = m_title->text();
    m_template.dataset = m_dataset->currentText();
    m_template.page.width = m_pageWidth->value();
    m_template.page.height = m_pageHeight->value();
    m_template.page.left = m_margins[0]->value();
    m_template.page.top = m_margins[1]->value();
    m_template.page.right = m_margins[2]->value();
    m_template.page.bottom = m_margins[3]->value();
    if (m_band >= 0 && m_band < m_template.bands.size()) {
        ReportBand& band = m_template.bands[m_band];
        if (m_item < 0) {
            band.type = static_cast<BandType>(m_bandType->currentData().toInt());
            band.height = m_bandHeight->value();
        } else if (m_item < band.items.size()) {
            ReportItem& it = band.items[m_item];
            it.kind = static_cast<ItemKind>(m_kind->currentData().toInt());
            it.text = m_text->text();
            it.rect = QRectF(m_geometry[0]->value(), m_geometry[1]->value(), m_geometry[2]->value(),
                             m_geometry[3]->value());
            it.font.family = m_fontFamily->currentText();
            it.font.size = m_fontSize->value();
            it.font.bold = m_bold->isChecked();
            it.font.italic = m_italic->isChecked();
            it.font.underline = m_underline->isChecked();
            it.align = Qt::Alignment(m_halign->currentData().toInt()) |
                       Qt::Alignment(m_valign->currentData().toInt());
            it.format = m_format->text();
            it.frame.clear();
            const QString sides = QStringLiteral("ltrb");
            for (int i = 0; i < 4; ++i) {
                if (m_frame[i]->isChecked())
                    it.frame += sides[i];
            }
            it.wordWrap = m_wordWrap->isChecked();
            it.lineWidth = m_lineWidth->value();
            it.dataset = m_itemDataset->currentText();
            it.fields.clear();
            // For example, "Name, Qty" is stored as Name and Qty, and an empty line stores no
            // fields, meaning all fields are shown.
            for (const QString& f : m_fields->text().split(u',', Qt::SkipEmptyParts))
                it.fields.push_back(f.trimmed());
        }
        // The tree shows captions and heights; keep it in step without losing the selection.
        if (QTreeWidgetItem* cur = m_tree->currentItem()) {
            if (m_item < 0)
                cur->setText(0, QStringLiteral("%1 (%2 毫米)")
                                    .arg(bandTypeCaption(band.type))
                                    .arg(band.height));
            else if (m_item < band.items.size())
                cur->setText(0, itemKindCaption(band.items[m_item].kind) + QStringLiteral(": ") +
                                    band.items[m_item].text);
        }
    }
    changed();
}

// Needs a selected item. The expression goes in at the cursor, replacing any selected text.
void TemplateEditor::insertIntoText(const QString& expression) {
    if (m_band < 0 || m_item < 0 || expression.isEmpty())
        return;
    const ItemKind kind = static_cast<ItemKind>(m_kind->currentData().toInt());
    // A text item gets the expression in brackets, such as [ds.Qty]; other kinds take it bare.
    m_text->insert(kind == ItemKind::Text ? u'[' + expression + u']' : expression);
    // Stored here directly, because a programmatic insert is not a user edit and does not reach
    // onEdit.
    storeProperties();
}

void TemplateEditor::changed() {
    m_modified = true;
    updatePreview();
}

// A page whose margins leave no content area is not rendered; for example, a width of 20 with
// margins of 10 and 10 keeps the last preview image.
void TemplateEditor::updatePreview() {
    if (m_template.page.contentRect().width() <= 0 || m_template.page.contentRect().height() <= 0)
        return;
    // A new report is built from the current template for every render, and page 0 is taken.
    const Report report(m_template, m_sources, m_library);
    m_preview = report.pageImage(0, 60);
    m_previewLabel->setPixmap(QPixmap::fromImage(m_preview));
}

// A failed save shows the error and leaves the editor modified. m_saved stays true after any
// successful save, even if further edits follow.
bool TemplateEditor::save() {
    QString error;
    if (!m_template.save(m_path, &error)) {
        ui::error(QStringLiteral("错误"), error);
        return false;
    }
    m_modified = false;
    m_saved = true;
    return true;
}

void TemplateEditor::reject() {
    if (m_modified) {
        ui::MessageRequest r;
        r.caption = QStringLiteral("提示！");
        r.text = QStringLiteral("报表已修改，是否保存？");
        r.icon = ui::MsgIcon::Question;
        r.buttons = {ui::yesText(), ui::noText(), ui::cancelText()};
        r.escapeButton = 2;
        // The answers are indexed like the buttons: 0 saves, 1 discards, and 2, Escape or a
        // negative result (the box closed) keeps the dialog open.
        const int answer = ui::MessageService::instance().ask(r);
        if (answer == 2 || answer < 0)
            return;
        // When saving fails, the dialog stays open so the changes are not lost.
        if (answer == 0 && !save())
            return;
    }
    QDialog::reject();
}

// A file that exists but fails to load is reported, and no editor is opened. A missing file starts
// a blank template on the first source's name, or on an empty name when there are no sources.
bool designTemplate(const QString& path, const DataSources& sources, QWidget* parent) {
    ReportTemplate t;
    if (QFile::exists(path)) {
        QString error;
        if (!t.load(path, &error)) {
            ui::error(QStringLiteral("错误"), error);
            return false;
        }
    } else {
        t = ReportTemplate::blank(sources.names().value(0));
    }
    TemplateEditor editor(path, std::move(t), sources, parent);
    ui::DialogRunner::instance().exec(&editor);
    return editor.wasSaved();
}

}  // namespace print
