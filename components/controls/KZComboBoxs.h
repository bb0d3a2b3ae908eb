#pragma once

#include "components/controls/KZDraw.h"

#include <QComboBox>
#include <QIcon>
#include <QList>

// Fills a two-pixel band along the four edges of r: button face when flag is set, else the
// window colour. The flat combo box paints its frame with it.
void PaintFlatFrame(QPainter& p, const QRect& r, bool flag);

// The flat-framed combo box: frame lines in LineColor on the edges of FrameStyle (when not 3D),
// the tooltip colour while focused, Enter to the next field, the keypad "+" opens the list.
class TKZCustomComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TKZCustomComboBox(QWidget* parent = nullptr);

    TFrameStyle FrameStyle() const { return m_frameStyle; }
    void setFrameStyle(TFrameStyle s);
    QColor LineColor() const { return m_lineColor; }
    void setLineColor(const QColor& c);
    bool Ctl3D() const { return m_ctl3D; }
    void setCtl3D(bool on);
    // The box's colour; a colour set while focused becomes the one restored on leaving.
    QColor Color() const;
    void setColor(const QColor& c);

protected:
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void showBase(const QColor& c);
    TFrameStyle m_frameStyle;
    QColor m_lineColor = Qt::black;
    bool m_ctl3D = false;
    QColor m_savedColor = Qt::white;
};

// The combo box whose items it draws itself: an optional picture at the left, the text 6 pixels
// after it. A typed "+" is dropped.
class TKZComboBox : public TKZCustomComboBox {
    Q_OBJECT
public:
    explicit TKZComboBox(QWidget* parent = nullptr);

    QList<QIcon> ImageList() const { return m_images; }
    void setImageList(const QList<QIcon>& images);
    // Picture index per item (0 for every item unless set).
    int itemImage(int item) const;
    void setItemImage(int item, int image);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QList<QIcon> m_images;
    QStringList m_imageIndexes;
};
