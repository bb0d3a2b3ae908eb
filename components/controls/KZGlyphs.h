#pragma once

#include <QPixmap>
#include <QString>

// The small pictures of the controls, drawn on request: "KZCALBMP" (number pad button),
// "KZDATEBMP" (calendar button), "KZFINDBMP" (look-up button) and "TodayBmp" (today's mark,
// 26 x 15 on white). An unknown name gives a null pixmap.
QPixmap KZBitmap(const QString& name);
