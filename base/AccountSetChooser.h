#pragma once

// Chooses the account set at start-up. On true it has set AcctName, AcctCode and DataPath of
// the login context.
class IAccountSetChooser {
public:
    virtual ~IAccountSetChooser() = default;
    virtual bool ChooseAccountSet() = 0;
};
