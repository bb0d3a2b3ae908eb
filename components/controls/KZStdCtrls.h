#pragma once

#include "components/controls/KZDraw.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QStringList>

// The system's versions of the everyday controls: glyph button, picture panel, check box,
// check-list box, label, bitmap button, group box and pop-up menu.

// A control of class W on parent, named as tests and saved layouts find it.
template <class W>
W* MakeNamed(QWidget* parent, const QString& name) {
    auto* w = new W(parent);
    w->setObjectName(name);
    return w;
}

// Edges a framed control draws one-pixel lines on.

// Where a control is docked in its parent; a splitter panel drags the edge opposite it.
enum class KZAlign { None, Top, Bottom, Left, Right };

// The captions of these controls follow the program-wide language mode: when it has changed to
// 2 since the control last looked, the caption becomes its traditional form.
class KZCaptionHook {
public:
    // Returns the caption to show now.
    QString sync(const QString& caption);

private:
    int m_seenMode = 0;
};

// Flat button with a glyph, a caption and an optional drop-down part that opens a pop-up menu.
class TKZCustomButton : public QWidget {
    Q_OBJECT
public:
    enum ButtonStyle { sbsRightButton, sbsNormal, sbsButtonMenu };
    enum GlyphLayout { GlyphTop, GlyphBottom, GlyphLeft, GlyphRight };

    explicit TKZCustomButton(QWidget* parent = nullptr);

    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);
    QPixmap glyph() const { return m_glyph; }
    void setGlyph(const QPixmap& glyph);
    ButtonStyle buttonStyle() const { return m_style; }
    void setButtonStyle(ButtonStyle style);
    GlyphLayout layout() const { return m_layout; }
    void setLayout(GlyphLayout layout);
    QMenu* popupMenu() const { return m_popup; }
    void setPopupMenu(QMenu* menu) { m_popup = menu; }

    int dropDownWidth() const { return m_style == sbsNormal ? 0 : 9; }
    bool isHot() const { return m_hot; }
    bool isDown() const { return m_down; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void clicked();         // OnClick: released after pressing the main part
    void popupRequested();  // the drop-down part (or an sbsButtonMenu button) was pressed

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    QRect mainRect() const;
    QRect dropRect() const;

    QString m_caption;
    QPixmap m_glyph;
    ButtonStyle m_style = sbsNormal;
    GlyphLayout m_layout = GlyphTop;
    QMenu* m_popup = nullptr;
    bool m_hot = false;
    bool m_down = false;
    bool m_mainPressed = false;
    KZCaptionHook m_hook;
};

class TKzButton : public TKZCustomButton {
    Q_OBJECT
public:
    using TKZCustomButton::TKZCustomButton;
};

// Panel with a tiled picture background (its own, or continued from the nearest enclosing panel
// with one) and an optional splitter edge the user drags to resize it.
class TKZPanel : public QFrame {
    Q_OBJECT
public:
    explicit TKZPanel(QWidget* parent = nullptr);

    QPixmap picture() const { return m_picture; }
    void setPicture(const QPixmap& picture);
    bool splitter() const { return m_splitter; }
    void setSplitter(bool on);
    KZAlign align() const { return m_align; }
    void setAlign(KZAlign align) { m_align = align; }
    QString parentName() const { return m_parentName; }
    void setParentName(const QString& name) { m_parentName = name; }
    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);

    // The picture painted here and the offset of this panel's origin in its tiling.
    QPixmap effectivePicture(QPoint* offset = nullptr) const;
    // True when the point (in panel coordinates) grabs the splitter edge.
    bool onSplitterEdge(const QPoint& p) const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QPixmap m_picture;
    bool m_splitter = false;
    KZAlign m_align = KZAlign::None;
    QString m_parentName;
    QString m_caption;
    bool m_dragging = false;
    QPoint m_dragStart;
    QSize m_sizeAtStart;
    KZCaptionHook m_hook;
};

// Check box: Down or Enter moves on, Up moves back; keypad plus or Ctrl toggles it.
class TKZCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TKZCheckBox(const QString& text = {}, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    KZCaptionHook m_hook;
};

// Check-list box with item pictures: each item has a check state (0 unchecked, 1 checked,
// 2 grayed) and an enabled flag; a click in the 15-pixel check column, space, keypad plus, Ctrl
// or a double click toggles it.
class TKZListBox : public QListWidget {
    Q_OBJECT
public:
    enum ListBoxStyleFlag { lbsCheckBox = 1, lbsBitmap = 2 };
    static constexpr int CheckWidth = 15;

    explicit TKZListBox(QWidget* parent = nullptr);

    int listBoxStyle() const { return m_styleFlags; }
    void setListBoxStyle(int flags);
    bool allowGrayed() const { return m_allowGrayed; }
    void setAllowGrayed(bool on) { m_allowGrayed = on; }
    bool flat() const { return m_flat; }
    void setFlat(bool on);
    QList<QIcon> imageList() const { return m_images; }
    void setImageList(const QList<QIcon>& images);

    int state(int item) const;
    void setState(int item, int state);
    bool checked(int item) const { return state(item) == 1; }
    void setChecked(int item, bool on) { setState(item, on ? 1 : 0); }
    bool itemEnabled(int item) const;
    void setItemEnabled(int item, bool on);
    void setItemImage(int item, int image);
    int itemImage(int item);
    const QStringList& imageIndexes() const { return m_imageIndexes; }
    // Steps an enabled item through its states and fires clickCheck.
    void toggle(int item);

Q_SIGNALS:
    void clickCheck();  // OnClickCheck

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool validItem(int item) const { return item >= 0 && item < count(); }
    int checkColumnX(const QRect& itemRect) const;

    int m_styleFlags = 0;
    bool m_allowGrayed = false;
    bool m_flat = true;
    QList<QIcon> m_images;
    QStringList m_imageIndexes;
};

// Label with raised, recessed, shadowed or framed text and an optional link look.
class TKZLabel : public QLabel {
    Q_OBJECT
public:
    enum TextStyle { tsNone, tsRaised, tsRecessed, tsShadow, tsFrame };

    explicit TKZLabel(const QString& text = {}, QWidget* parent = nullptr);

    TextStyle textStyle() const { return m_textStyle; }
    void setTextStyle(TextStyle s);
    QColor shadowColor() const { return m_shadowColor; }
    void setShadowColor(const QColor& c);
    int shadowDepth() const { return m_shadowDepth; }
    void setShadowDepth(int d);
    bool linkControl() const { return m_link; }
    void setLinkControl(bool on) { m_link = on; }
    TFrameStyle frameStyle() const { return m_frame; }
    void setFrameStyle(TFrameStyle f);

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    TextStyle m_textStyle = tsNone;
    QColor m_shadowColor;
    int m_shadowDepth = 1;
    bool m_link = false;
    TFrameStyle m_frame;
    KZCaptionHook m_hook;
};

// Bitmap button.
class TKZBitBtn : public QPushButton {
    Q_OBJECT
public:
    explicit TKZBitBtn(const QString& text = {}, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* e) override;

private:
    KZCaptionHook m_hook;
};

// Group box: Enter and Right move to the next control, Left to the previous one.
class TKZGroupBox : public QGroupBox {
    Q_OBJECT
public:
    explicit TKZGroupBox(const QString& title = {}, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// Pop-up menu without automatic accelerators, opening top to bottom.
class TKZPopupMenu : public QMenu {
    Q_OBJECT
public:
    explicit TKZPopupMenu(QWidget* parent = nullptr);
};
