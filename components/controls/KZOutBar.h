#pragma once

#include <QList>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>

class QTimer;

// The pictures of a side bar's buttons, all of one size.
struct TKZImageList {
    QSize size{16, 16};
    QList<QPixmap> images;
};

// One button of a side bar panel: a picture with a caption.
struct TSWOutButton {
    QString Text;
    int ImageIndex = -1;
    std::function<void()> onClick;
    QRect itemRect;  // set by the layout
    QRect iconRect;
};

// One panel of a side bar: a tab and its buttons, large or small.
struct TSWOutPanel {
    QString Text;
    QList<TSWOutButton> Buttons;
    std::function<void()> onClick;
    bool SmallImages = false;
    QRect tabRect;  // set by the layout
};

// A side bar of stacked panels: a click on a tab opens that panel, the open panel shows its
// buttons, scrolled by two arrow boxes when they do not all fit (held down, they scroll every
// 200 ms). No window of this system places one.
class TKZOutBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxPanels = 128;

    explicit TKZOutBar(QWidget* parent = nullptr);

    QList<TSWOutPanel>& Panels() { return m_panels; }
    // After Panels() changed.
    void panelsChanged();
    int PanelIndex() const { return m_panelIndex; }
    void setPanelIndex(int index);
    int TabHeight() const { return m_tabHeight; }
    void setTabHeight(int h);
    const TKZImageList* Images = nullptr;
    const TKZImageList* SmallImages = nullptr;

    // Index under a point, -1 when none.
    int TabAt(const QPoint& p) const;
    int ButtonAt(const QPoint& p) const;  // the item rectangle
    int IconAt(const QPoint& p) const;    // the picture
    int FirstVisible() const { return m_first; }
    int LastVisible() const { return m_last; }
    bool CanScrollUp() const { return m_canUp; }
    bool CanScrollDown() const { return m_canDown; }
    QRect UpBox() const { return m_upBox; }
    QRect DownBox() const { return m_downBox; }
    QRect ContentRect() const { return m_content; }
    int HotTab() const { return m_hotTab; }
    int HotButton() const { return m_hotButton; }
    // One step of the held arrow's scrolling; the timer stops when nothing more scrolls.
    void AutoScroll();
    bool autoScrolling() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    void layoutAll(bool resetScroll);
    void layoutButtons(bool resetScroll);
    void stopTimer();

    QList<TSWOutPanel> m_panels;
    int m_panelIndex = 0;
    int m_tabHeight = 23;
    QRect m_content;
    QRect m_upBox, m_downBox;
    bool m_canUp = false, m_canDown = false;
    bool m_upHeld = false, m_downHeld = false;
    int m_first = 0, m_last = -1;
    int m_pressedTab = -1, m_pressedButton = -1;
    int m_hotTab = -1, m_hotButton = -1;
    QTimer* m_timer = nullptr;
};
