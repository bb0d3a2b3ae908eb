#pragma once

#include <QWidget>

// The splash window: borderless, black, centred, one picture.
class TFrmStartup : public QWidget {
    Q_OBJECT
public:
    explicit TFrmStartup(QWidget* parent = nullptr);
};
