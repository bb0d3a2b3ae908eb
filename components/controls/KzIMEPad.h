#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>

class QLineEdit;

// The candidate pad: up to eight numbered lines under the field being typed in; a click takes
// the highlighted line.
class TKzIMEPad : public QWidget {
    Q_OBJECT
public:
    explicit TKzIMEPad(QWidget* parent = nullptr);

    QString Caption;
    QLineEdit* EditControl = nullptr;
    QStringList Items;
    int Selected = 1;  // 1-based number of the highlighted line; 0: none
    // Runs on a mouse press before the pad hides itself.
    std::function<void()> onMouseDown;

    // Index of the last line drawn.
    int LastIndex() const;
    // Shows the pad at (x, y) of its parent; with no lines it hides.
    void Popup(int x, int y);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    static constexpr int kMargin = 3;
};
