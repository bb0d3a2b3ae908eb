/*
 * Lays out a data grid from a bill structure's sections and writes the grid's arrangement back
 * into that structure. BuildGridColumns rebuilds every column from the sections, matched against
 * the fields of the grid's data set. SaveGridLayout walks the grid's columns in display order,
 * reorders the sections to match and stores the structure under its code through SaveRctStr, so a
 * layout the user changed is what the next build produces.
 */
#include "components/data/KZRctStrGrid.h"

#include "components/controls/KZMsgDlg.h"
#include "components/data/KZDBGrid.h"
#include "components/data/KZDBGridColumns.h"
#include "components/data/KZRctStr.h"
#include "platform/data/DataSet.h"
#include "platform/ui/MessageService.h"

void BuildGridColumns(TKZCustomDBGrid* grid, const QList<TMstSection>& sections) {
    data::DataSet* ds = grid->dataSource();
    TKZDBGridColumns* cols = grid->columns();
    cols->beginUpdate();
    cols->clear();
    const bool editable = !grid->readOnly();
    const auto& forbidden = TKZRctStr::forbiddenFieldHook();
    for (const TMstSection& s : sections) {
        const QString right = s.RightField.trimmed();
        // A section whose protected field the hook reports forbidden is dropped entirely,
        // including its required flag; with no hook installed nothing is dropped.
        if (!right.isEmpty() && forbidden && forbidden(right))
            continue;
        const QString name = s.MstSectionName(false);
        data::Field* f = ds ? ds->findField(name) : nullptr;
        if (!f) {
            ui::information(QString(), name + QStringLiteral("不存在!!"));
            continue;
        }
        // Required is set on the field even for a hidden section, so a hidden required field still
        // has to be filled.
        if (!s.CanNull)
            f->required = true;
        if (!s.Visible)
            continue;
        TKZColumn* c = cols->add();
        c->setFieldName(f->name);
        c->title()->setCaption(s.CFieldName);
        const bool itemName = f->name.compare(u"ItemName", Qt::CaseInsensitive) == 0;
        c->setReadOnly(s.IsReadOnly && !itemName);
        if (itemName)
            c->setImeControl(true);
        if (!s.CanNull)
            c->title()->setColor(QColor(0x00, 0x00, 0x80));
        if (s.displaySize > 0)
            c->setWidth(s.displaySize);
        const bool dateField = f->type == QMetaType::QDate || f->type == QMetaType::QDateTime;
        // Only an editable grid gets look-up buttons, and a date field gets one even without an
        // input type.
        if (editable && !c->readOnly() && (!s.ActionType.isEmpty() || dateField))
            c->setButtonStyle(cbsEllipsis);
        c->setInputType(s.ActionType);
        // The sequence column is forced read-only only after the button choice above has been
        // made.
        if (f->name.compare(u"ItemIndex", Qt::CaseInsensitive) == 0) {
            c->setAlignment(Qt::AlignCenter);
            QFont bold = c->font();
            bold.setPointSize(12);
            bold.setBold(true);
            c->setFont(bold);
            c->setReadOnly(true);
        }
    }
    cols->endUpdate();
    grid->layoutChanged();
}

void SaveGridLayout(TKZCustomDBGrid* grid, TKZRctStr& structure, const db::Connection& sys,
                    const QString& code, bool saving) {
    TKZDBGridColumns* cols = grid->columns();
    bool any = false;
    for (int j = 0; j < cols->count(); ++j) {
        TKZColumn* c = cols->item(j);
        if (c->fieldName().isEmpty())
            continue;
        // Position j counts every column, including those skipped for having no field name.
        const int b = FindMstSection(structure.MstSections, c->fieldName());
        if (b < 0)
            continue;
        // The sections follow the grid's column order.
        ExchangeSections(structure.MstSections, b, j);
        const int at = b >= 0 && j < structure.MstSections.size() ? j : b;
        TMstSection& s = structure.MstSections[at];
        // Hiding is stored only while saving and only after the user answers yes; the width is
        // stored either way.
        if (saving && !c->visible() &&
            AskYesNo(QStringLiteral("是否真的要屏蔽字段!") + c->title()->caption(), QString(), 1) ==
                mrYes)
            s.Visible = false;
        s.displaySize = c->storedWidth();
        any = true;
    }
    // Nothing is written when no column matched a section.
    if (any)
        structure.SaveRctStr(sys, code);
}
