#pragma once

#include <QDialog>

class QLineEdit;
class TKZNumPad;

// 计算器: the number pad with a display of its own, as a small window beside the program. One
// window serves the whole program; asking for it again brings it to the front.
class TKZCalculator : public QDialog {
    Q_OBJECT
public:
    explicit TKZCalculator(QWidget* parent = nullptr);

    QLineEdit* Display;
    TKZNumPad* Pad;

    // Shows the calculator (made on first use, else activated) and returns it.
    static TKZCalculator* Show(QWidget* parent);
};
