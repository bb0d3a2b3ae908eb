/*
 * Builds the goods price adjustment window and its two dialogs. TFrmChangePrice turns the code,
 * name or category field into a filter in Query and loads the goods with their five prices through
 * price::ListSql into a read-only grid. TFrmChangeSingle edits one item's five prices and saves
 * them with price::SetPrices. TFrmChangeBatch collects a source price and factor per price and
 * applies price::ApplyBatch to the goods under the window's last filter. After either dialog
 * closes, the window reloads, and the anonymous helpers give both dialogs the same OK and Cancel
 * row and Enter handling.
 */
#include "masterdata/windows/FrmChangePrice.h"

#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "masterdata/windows/FrmSortData.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSetModel.h"
#include "platform/db/DbError.h"
#include "platform/ui/MessageService.h"
#include "platform/windows/DialogRunner.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// These three tables are indexed by price number 0 to kPriceCount-1, in the order of the columns
// TFrmChangeSingle selects; each edit name also names the batch dialog's combo box once its
// 4-character prefix is dropped.
const char* const kEditNames[price::kPriceCount] = {
    "EditInPrice", "EditSinglePrice", "EditBatchPrice", "EditSalePrice1", "EditSalePrice2"};
const char* const kLabels[price::kPriceCount] = {
    "进货价=", "零售价=", "批发价=", "销价1=", "销价2="};
const char* const kCaptions[price::kPriceCount] = {"进货参考价", "零售参考价", "批发参考价",
                                                   "销售参考价1", "销售参考价2"};

QLineEdit* numberEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    // The edit is parented to the dialog, so Qt deletes it with the dialog.
    e->setObjectName(QString::fromLatin1(name));
    e->setAlignment(Qt::AlignRight);
    return e;
}

// Enter moves on to the next control, as in the rest of the system's dialogs.
class EnterMovesOn : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            // Returning true consumes Enter, so a field does not pass it on to trigger the
            // dialog's default button; push buttons keep their normal Enter handling.
            if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
                !qobject_cast<QPushButton*>(watched)) {
                if (auto* w = qobject_cast<QWidget*>(watched))
                    if (QWidget* next = w->nextInFocusChain())
                        next->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
        return false;
    }
};

void moveOnWithEnter(QWidget* dialog) {
    // One filter instance, owned by the dialog, serves all fields; widgets created after this call
    // get no filter.
    auto* filter = new EnterMovesOn(dialog);
    for (QWidget* w : dialog->findChildren<QWidget*>())
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w))
            w->installEventFilter(filter);
}

// The dialogs' 确定 and 取消, and Enter moving on between their fields.
void okCancelRow(QDialog* dialog, QBoxLayout* root, QPushButton** ok, QPushButton** cancel,
                 const std::function<void()>& onOk) {
    *ok = MakeButton(QStringLiteral("BtOk"), QStringLiteral("确定"), dialog);
    *cancel = MakeButton(QStringLiteral("BtCancel"), QStringLiteral("取消"), dialog);
    AddButtonRow(root, {*ok, *cancel});
    QObject::connect(*ok, &QPushButton::clicked, dialog, onOk);
    QObject::connect(*cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // This runs last in okCancelRow, which each constructor calls after building its fields, so
    // every line edit and combo box already exists when the filter is installed.
    moveOnWithEnter(dialog);
}

}  // namespace

TFrmChangePrice::TFrmChangePrice(QWidget* parent) : TFrmBaseD(parent) {
    setObjectName(QStringLiteral("FrmChangePrice"));
    setWindowTitle(QStringLiteral("商品调价"));
    SetBackground(this, colors::paleBlue());
    resize(820, 520);
    auto* root = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    root->addLayout(bar);
    EditCode = new QLineEdit(this);
    EditCode->setObjectName(QStringLiteral("EditCode"));
    EditName = new QLineEdit(this);
    EditName->setObjectName(QStringLiteral("EditName"));
    EditSort = new QLineEdit(this);
    EditSort->setObjectName(QStringLiteral("EditSort"));
    EditSort->setReadOnly(true);
    BtSort = new QToolButton(this);
    BtSort->setObjectName(QStringLiteral("BtSort"));
    BtSort->setText(QStringLiteral("..."));
    bar->addWidget(new QLabel(QStringLiteral("商品编码:"), this));
    bar->addWidget(EditCode);
    bar->addWidget(new QLabel(QStringLiteral("商品名称:"), this));
    bar->addWidget(EditName);
    bar->addWidget(new QLabel(QStringLiteral("商品类别:"), this));
    bar->addWidget(EditSort);
    bar->addWidget(BtSort);
    BitBtn4 = MakeButton(QStringLiteral("BitBtn4"), QStringLiteral("查询"), this);
    bar->addWidget(BitBtn4);

    m_goods = new data::DataSet(this);
    QList<data::Field> fields{{QStringLiteral("Id"), QStringLiteral("商品编码")},
                              {QStringLiteral("Name"), QStringLiteral("商品名称及规格")}};
    // The grid format follows PriceDeci: 2 gives "0.00", 0 gives "0".
    const QString format = Login().PriceDeci > 0
                               ? QStringLiteral("0.") + QString(Login().PriceDeci, u'0')
                               : QStringLiteral("0");
    for (int i = 0; i < price::kPriceCount; ++i)
        fields << data::Field(price::column(i), QString::fromUtf8(kCaptions[i]), QMetaType::Double,
                              format);
    m_goods->setFields(fields);
    m_model = new data::DataSetModel(m_goods, this);
    m_model->setReadOnly(true);
    Grid = new QTableView(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setModel(m_model);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background: rgb(242,228,185); }"));
    // Stretch factor 1 gives the grid all spare height between the filter bar and the buttons.
    root->addWidget(Grid, 1);

    BitBtn1 = MakeButton(QStringLiteral("BitBtn1"), QStringLiteral("个别调整"), this);
    BitBtn2 = MakeButton(QStringLiteral("BitBtn2"), QStringLiteral("批量调整"), this);
    BitBtn3 = MakeButton(QStringLiteral("BitBtn3"), QStringLiteral("退出"), this);
    AddButtonRow(root, {BitBtn1, BitBtn2, BitBtn3});

    // At most one filter field holds text.
    const std::array<QLineEdit*, 3> filters{EditCode, EditName, EditSort};
    for (QLineEdit* e : filters)
        connect(e, &QLineEdit::textChanged, this, [this, e, filters](const QString& t) {
            // Clearing the other fields must not trigger this handler again, so empty text returns
            // at once and each other field's signals are blocked while it is cleared.
            if (t.isEmpty())
                return;
            for (QLineEdit* other : filters)
                if (other != e) {
                    const QSignalBlocker block(other);
                    other->clear();
                }
            // SortCode survives only while the category field is the one being filled. BtSort's
            // handler sets SortCode before setText, so this handler then runs with e equal to
            // EditSort and keeps it.
            if (e != EditSort)
                SortCode.clear();
        });
    connect(BtSort, &QToolButton::clicked, this, [this] {
        const CategoryChoice c = PickCategory(QStringLiteral("Goods"), EditSort->text());
        SortCode = c.key;
        EditSort->setText(c.name);
        // An empty key means no category was picked, so the field is emptied and Query sends no
        // category.
        if (c.key.isEmpty())
            EditSort->clear();
    });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { Query(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { ShowChangeSingle(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { ShowChangeBatch(); });
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
    // These three fields use the window's own eventFilter, not EnterMovesOn.
    for (QWidget* w : {static_cast<QWidget*>(EditCode), static_cast<QWidget*>(EditName),
                       static_cast<QWidget*>(EditSort)})
        w->installEventFilter(this);
    // Only the first load passes true; every later reload uses the default false.
    reload(true);
    SetImeNames(this);
}

TFrmChangePrice::~TFrmChangePrice() = default;

bool TFrmChangePrice::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Enter in a filter field moves focus on and is consumed; other keys and events go to
            // the base filter.
            focusNextChild();
            return true;
        }
    }
    return TFrmBaseD::eventFilter(watched, event);
}

void TFrmChangePrice::reload(bool first500) {
    try {
        QStringList cols{QStringLiteral("Goods.Id"), QStringLiteral("Goods.Name")};
        for (int i = 0; i < price::kPriceCount; ++i)
            cols << QStringLiteral("Goods.") + price::column(i);
        QString sql = price::ListSql(m_filter, first500);
        // The select list from ListSql is replaced with just Id, Name and the price columns. If
        // that exact text is not found, replace changes nothing and the query runs as ListSql gave
        // it.
        sql.replace(QStringLiteral("select Goods.*, GoodsSort.*"),
                    QStringLiteral("select ") + cols.join(QStringLiteral(", ")));
        // The filter's values are bound as parameters of the query.
        m_goods->load(DMData().Conn(), sql, m_filter.values());
    } catch (const db::DbError& e) {
        // After a database error is shown, the method still selects the first row if the set holds
        // any.
        ui::error(QString(), e.message());
    }
    if (!m_goods->isEmpty())
        Grid->selectRow(0);
}

void TFrmChangePrice::Query() {
    // The category code is used only while EditSort shows a name, so a SortCode left from an
    // earlier pick is ignored once the field is empty.
    m_filter = price::Filter(EditCode->text().trimmed(), EditName->text().trimmed(),
                             EditSort->text().isEmpty() ? QString() : SortCode);
    reload();
}

void TFrmChangePrice::ShowChangeSingle() {
    if (m_goods->isEmpty())
        return;
    // With no current index, the first row is used.
    const int row = Grid->currentIndex().isValid() ? Grid->currentIndex().row() : 0;
    const QString id = m_goods->valueAt(row, QStringLiteral("Id")).toString();
    TFrmChangeSingle d(id, this);
    ui::DialogRunner::instance().exec(&d);
    reload();
    // The same row number is selected again, clamped to the last row: row 7 of a list that now
    // holds 5 rows becomes row 4.
    const int again = m_goods->isEmpty() ? -1 : std::min(row, m_goods->recordCount() - 1);
    if (again >= 0)
        Grid->selectRow(again);
}

void TFrmChangePrice::ShowChangeBatch() {
    // m_filter changes only in Query, so the batch applies to the goods of the last query even if
    // the filter fields were edited since.
    TFrmChangeBatch d(m_filter, this);
    ui::DialogRunner::instance().exec(&d);
    reload();
}

TFrmChangeSingle::TFrmChangeSingle(const QString& goodsId, QWidget* parent)
    : TFrmBaseD(parent), m_goodsId(goodsId) {
    setObjectName(QStringLiteral("FrmChangeSingle"));
    setWindowTitle(QStringLiteral("个别调价"));
    SetBackground(this, colors::cream());
    auto* root = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    root->addLayout(grid);
    QSqlQuery q = DMData().Conn().exec(
        QStringLiteral("select InPrice, SinglePrice, BatchPrice, SalePrice1, SalePrice2 from Goods "
                       "where Id = ?"),
        {goodsId});
    // When the id is no longer found, the edits stay empty.
    const bool found = q.next();
    for (int i = 0; i < price::kPriceCount; ++i) {
        Edits[i] = numberEdit(this, kEditNames[i]);
        auto* v = new QDoubleValidator(Edits[i]);
        // The validator accepts up to 4 decimals in standard notation.
        v->setDecimals(4);
        v->setNotation(QDoubleValidator::StandardNotation);
        Edits[i]->setValidator(v);
        if (found)
            Edits[i]->setText(QString::number(q.value(i).toDouble(), 'g', 15));
        grid->addWidget(new QLabel(QString::fromUtf8(kLabels[i]), this), i, 0);
        grid->addWidget(Edits[i], i, 1);
    }
    okCancelRow(this, root, &BtOk, &BtCancel, [this] { BtOkClick(); });
}

void TFrmChangeSingle::BtOkClick() {
    std::array<QString, price::kPriceCount> texts;
    for (int i = 0; i < price::kPriceCount; ++i)
        texts[i] = Edits[i]->text();
    // The dialog closes only when RunSave returns true; otherwise the entered texts stay for
    // correction.
    if (RunSave([&] { return price::SetPrices(DMData().Conn(), m_goodsId, texts); }))
        accept();
}

TFrmChangeBatch::TFrmChangeBatch(const db::Condition& filter, QWidget* parent)
    : TFrmBaseD(parent), m_filter(filter) {
    setObjectName(QStringLiteral("FrmChangeBatch"));
    setWindowTitle(QStringLiteral("批量调价"));
    SetBackground(this, colors::cream());
    auto* root = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    root->addLayout(grid);
    for (int i = 0; i < price::kPriceCount; ++i) {
        Sources[i] = new QComboBox(this);
        // Skipping "Edit" names the combos SourceInPrice through SourceSalePrice2.
        Sources[i]->setObjectName(QStringLiteral("Source") +
                                  QString::fromLatin1(kEditNames[i] + 4));
        for (int s = 0; s < price::kPriceCount; ++s)
            Sources[i]->addItem(price::sourceName(s));
        // Each combo starts with no source selected (index -1), and that index is passed on to
        // ApplyBatch unchanged.
        Sources[i]->setCurrentIndex(-1);
        Edits[i] = numberEdit(this, kEditNames[i]);
        Edits[i]->setToolTip(QStringLiteral("倍数如 1.2，或调幅如 +5%、-3%"));
        grid->addWidget(new QLabel(QString::fromUtf8(kLabels[i]), this), i, 0);
        grid->addWidget(Sources[i], i, 1);
        grid->addWidget(new QLabel(QStringLiteral("*"), this), i, 2);
        grid->addWidget(Edits[i], i, 3);
    }
    root->addWidget(new QLabel(QStringLiteral("倍数可写成 1.2，也可写成调幅 +5% 或 -3%"), this));
    okCancelRow(this, root, &BtOk, &BtCancel, [this] { BtOkClick(); });
}

void TFrmChangeBatch::BtOkClick() {
    std::array<price::BatchRow, price::kPriceCount> rows;
    for (int i = 0; i < price::kPriceCount; ++i)
        rows[i] = {Sources[i]->currentIndex(), Edits[i]->text()};
    // Every goods item listed changes at once: asked first, 否 the default.
    if (!ui::askYesNo(QStringLiteral("提示！"),
                      QStringLiteral("批量调整将按所设公式改变所列全部商品的价格,\n是否继续？"),
                      false))
        return;
    // As in the single dialog, the dialog closes only on a successful save and otherwise stays
    // open with its entries.
    if (RunSave([&] { return price::ApplyBatch(DMData().Conn(), rows, m_filter); }))
        accept();
}
