#pragma once

#include <QColor>
#include <QFrame>
#include <QList>
#include <QRect>
#include <QStringList>
#include <functional>

// The steps of a wizard as a chain of coloured boxes with captions joined by lines; a click on
// a step selects it unless OnChanging refuses.
class TKZWizardTree : public QFrame {
    Q_OBJECT
public:
    explicit TKZWizardTree(QWidget* parent = nullptr);

    QStringList Items() const { return m_items; }
    void setItems(const QStringList& items);
    int ItemIndex() const { return m_index; }
    // Only -1 .. count - 1 and a value other than the current one are taken.
    void setItemIndex(int index);
    QColor LineColor = QColor(255, 0, 0);
    QColor SelectedBoxColor = QColor(0, 255, 0);
    QColor BoxColor = QColor(255, 255, 0);
    int HorizontalSpace = 4;
    int VerticalSpace = 8;
    int BoxHeight = 17;
    int BoxWidth = 16;
    int LeftMargin = 4;
    int TopMargin = 4;
    std::function<void(int newIndex, bool& allow)> OnChanging;
    std::function<void()> OnChange;

    // The step under a point of the control; -1 when none.
    int ItemAt(const QPoint& p) const;
    QRect ItemRect(int index) const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QStringList m_items;
    int m_index = 0;
};
