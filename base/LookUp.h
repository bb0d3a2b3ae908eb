#pragma once

#include <QString>

// A row chosen through a look-up field (category, supplier, department ...): the code travels
// in the field's hint, the name is its text.
struct LookUp {
    QString code;
    QString name;
};
