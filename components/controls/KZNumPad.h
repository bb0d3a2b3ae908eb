#pragma once

#include "components/controls/KZNumCalc.h"

#include <QWidget>
#include <functional>

// The drop-down calculator of number fields: nineteen keys and no display of its own; the field
// shows the number through OnChange and takes the value on OnAccept.
class TKZNumPad : public QWidget {
    Q_OBJECT
public:
    static constexpr int kNoKey = 19;
    static constexpr int kWidth = 84;
    static constexpr int kHeight = 104;

    explicit TKZNumPad(QWidget* owner);

    std::function<void()> OnAccept;
    std::function<void()> OnCancel;
    std::function<void()> OnChange;

    QColor Color() const { return m_color; }
    void setColor(const QColor& c);

    QString DisplayText() const { return m_calc.display(); }
    NumPadCalculator::State State() const { return m_calc.state(); }
    void SetText(const QString& text);
    double GetValue() const { return m_calc.value(); }
    void SetValue(double x) { m_calc.setValue(x); }
    void Clear() { m_calc.clear(); }
    void Input(QChar c);

    // Opens the pad with its right edge at the point (the parent's coordinates), kept on screen.
    void PopupAt(int x, int y);
    void Accept();
    // Closes the pad and lets it go: the next field that needs a pad makes a new one.
    void Cancel();
    bool isDetached() const { return m_detached; }

    // Key geometry: index k at column k mod 4, row k div 4 of a 20-pixel grid; 18 is two wide.
    static QRect KeyRect(int k);
    static int KeyAt(const QPoint& p);
    static int KeyOfChar(QChar c);
    static QString KeyCaption(int k);
    static QChar KeyChar(int k);
    int HotKey() const { return m_hot; }
    int PressedKey() const { return m_pressed; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    NumPadCalculator m_calc;
    QColor m_color;
    int m_hot = kNoKey;
    int m_pressed = kNoKey;
    bool m_inside = false;
    bool m_detached = false;
};
