#pragma once

#include "components/controls/FrmBase.h"
#include "components/controls/KZEdits.h"

class TKZDBGrid;
class TKZPanel;
namespace data {
class DataSet;
}  // namespace data

// The modal look-up window "拼音五笔输入": the user types a pinyin or wubi code (or the start of
// the name) and takes one of the first 20 matching names with Enter or a double click.
class TFrmIME : public TFrmDlgBase {
    Q_OBJECT
public:
    explicit TFrmIME(QWidget* parent = nullptr);
    ~TFrmIME() override;

    QString Key;
    QString Field;  // stored only
    TKZEdit* EdtIME = nullptr;
    TKZDBGrid* dbgrid = nullptr;
    TKZPanel* KZPanel1 = nullptr;
    data::DataSet* QryIME = nullptr;

    void EdtIMEChange();
    // Takes the current row's first value (empty without rows) and closes.
    void dbgridDblClick();
    // The chosen value outlives the window, which frees itself when closed.
    static QString Chosen();
    static void clearChosen();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Enter takes the row, F6 switches the input mode, F10 goes to the search edit.
    bool handleKey(QKeyEvent* e);
};

// Shows the look-up for one of the look-up keys (see ImeLookup::IsLookupKey) and returns the
// chosen value; empty when nothing was chosen or the key is not a look-up key.
QString ShowIME(const QString& key, const QString& field, const QString& text);
