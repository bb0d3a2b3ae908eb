#pragma once

#include "components/controls/KZDraw.h"

#include "components/controls/KZCalendar.h"

#include <QFlags>
#include <QLineEdit>
#include <QPixmap>
#include <functional>

class TKzIMEPad;
class TKZNumPad;
class TKZDatePad;
class TKZCustomLinkEdit;

// The framed edit family: TKZCustomEdit (frame, colours, keys, character filter, candidate-pad
// events), TKZCustomLinkEdit (a glyph button and the pad protocol) and TKZEdit (the data type
// that chooses the number pad, the drop-down calendar or a look-up).

enum TEditDataType { edtText, edtNumber, edtDate, edtPickList, edtFind };

// The hint of the glyph button and of the hot-key notice.
inline const QString kPadHint = QStringLiteral(" [+键]: 弹出对话框选择 ");

// The pick-list window's choice by input type (result field, input type) -> value; empty when
// nothing was taken. The pick-list window registers it; unset, the find button does nothing.
using SelectByInputTypeHook =
    std::function<QString(const QString& resultField, const QString& inputType)>;
void SetSelectByInputTypeHook(SelectByInputTypeHook hook);

// The glyph button at the right edge of a framed edit; drawn by the edit.
class TKZEditButton {
public:
    explicit TKZEditButton(TKZCustomLinkEdit* edit);
    virtual ~TKZEditButton() = default;

    QPixmap Glyph() const { return m_glyph; }
    void setGlyph(const QPixmap& glyph);
    Qt::CursorShape Cursor = Qt::PointingHandCursor;
    QString Hint = kPadHint;
    bool ShowHint = true;
    bool Visible() const { return m_visible; }
    void setVisible(bool visible);
    bool Down() const { return m_down; }
    void setDown(bool down);
    // The numeric-keypad plus key.
    static bool isHotKey(const QKeyEvent* e);

    // Empty when the button is hidden or has no glyph.
    QRect BoundsRect() const;
    void Paint(QPainter& p) const;
    void Assign(const TKZEditButton& other);

    virtual void Changed();

private:
    friend class TKZCustomLinkEdit;
    void followEnabled(bool enabled);

    TKZCustomLinkEdit* m_edit;
    QPixmap m_glyph;
    bool m_visible = true;
    bool m_wanted = true;  // visible as last set; disabling hides it for the time being
    bool m_down = false;
};

class TKZCustomEdit : public QLineEdit {
    Q_OBJECT
public:
    using ImeTextChangeEvent =
        std::function<void(TKZCustomEdit* sender, const QString& text, TKzIMEPad*& imePad)>;
    using ImeCodeEvent =
        std::function<void(TKZCustomEdit* sender, const QString& imeCode, QString& code)>;

    explicit TKZCustomEdit(QWidget* parent = nullptr);
    ~TKZCustomEdit() override;

    TFrameStyle FrameStyle() const { return m_frameStyle; }
    void setFrameStyle(TFrameStyle s);
    QColor LineColor() const { return m_lineColor; }
    void setLineColor(const QColor& c);
    // bsSingle: the platform frame; bsNone: the edit draws its own frame lines.
    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(TBorderStyle s);
    // The field's background; any colour but the tooltip colour is kept for leaving the field.
    QColor Color() const;
    void setColor(const QColor& c);

    bool ImePadVisible = false;
    QString ImeText;  // stored only
    QString ValidChars;
    QString InPutType;
    QString InPutField;
    ImeTextChangeEvent OnImeTextChange;
    ImeCodeEvent OnImeCode;

    virtual void UpdateEditRect();
    virtual bool CanModify() const { return !isReadOnly(); }
    virtual bool IsValidChar(QChar key) const;

    // The shared candidate pad (null when there is none).
    static TKzIMEPad* SharedImePad();

protected:
    virtual QRect GetEditRect() const;
    virtual void PaintFrame(QPainter& p) const;
    // A typed printable character; false drops it.
    virtual bool acceptChar(QChar c) const { return IsValidChar(c); }
    QRect clientRect() const;

    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void showBase(const QColor& c);

    TFrameStyle m_frameStyle = fsTop | fsBottom | fsLeft | fsRight;
    QColor m_lineColor = Qt::black;
    TBorderStyle m_borderStyle = TBorderStyle::bsSingle;
    QColor m_savedColor;
};

class TKZCustomLinkEdit : public TKZCustomEdit {
    Q_OBJECT
public:
    explicit TKZCustomLinkEdit(QWidget* parent = nullptr);
    ~TKZCustomLinkEdit() override;

    TKZEditButton& Button() { return *m_button; }
    const TKZEditButton& Button() const { return *m_button; }
    void setButton(const TKZEditButton& b) { m_button->Assign(b); }

    std::function<void()> OnButtonClick;
    std::function<void(const QString& hint)> OnHotKeyHint;

    bool PadShown() const { return m_padShown; }

    virtual void PadSetText() { m_padShown = false; }
    virtual void PadClose() { m_padShown = false; }
    virtual void ButtonClick() = 0;
    virtual void ShowPad(bool show) = 0;

    // Repaints after a button change.
    void buttonChanged();

protected:
    QRect GetEditRect() const override;
    bool acceptChar(QChar c) const override;

    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool event(QEvent* e) override;

    QString m_padText;  // the text before a pad opened
    bool m_padShown = false;

private:
    TKZEditButton* m_button;
    bool m_overButton = false;
    bool m_mouseInside = false;
};

class TKZEdit : public TKZCustomLinkEdit {
    Q_OBJECT
public:
    explicit TKZEdit(QWidget* parent = nullptr);

    TEditDataType DataType() const { return m_dataType; }
    void setDataType(TEditDataType t);

    void ButtonClick() override;
    void ShowPad(bool show) override;
    void PadSetText() override;
    void PadClose() override;
    // The pad's live value while it is open.
    void PadChange();

    // The pads all framed edits share (null until one was needed).
    static TKZNumPad* SharedNumPad();
    static TKZDatePad* SharedDatePad();

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    TKZNumPad* numPad();
    TKZDatePad* datePad();
    void findValue();

    TEditDataType m_dataType = edtText;
};
