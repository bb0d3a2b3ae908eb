#pragma once

#include "app/base/AccountSetChooser.h"

// Takes the first account set of the catalogue without asking; false when there is none.
class FirstAccountSetChooser : public IAccountSetChooser {
public:
    bool ChooseAccountSet() override;
};
