#pragma once

#include <QString>
#include <QStringList>

// The code proposed for a new master-data row: the code whose digit tail has the largest value,
// with that tail plus one, padded with zeros to the tail's length (SP0099 -> SP0100, A9 -> A10,
// 999 -> 1000). Empty when no code ends in digits or the tail is too long for a number.
QString NextCode(const QStringList& codes);
