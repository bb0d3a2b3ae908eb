/*
 * Turns a master table's name into a factory for its picker dialog, and builds the account field
 * kind from that picker, an AccountRecord lookup and a refusal text. Each factory captures only
 * the parent and creates a fresh dialog on every call.
 */
#include "masterdata/windows/CodePickers.h"

#include "base/DataModules.h"
#include "masterdata/AccountRecord.h"
#include "masterdata/windows/FrmAccountData.h"
#include "masterdata/windows/FrmFindPartner.h"
#include "masterdata/windows/FrmOperationerData.h"
#include "masterdata/windows/FrmStorageData.h"

THeaderFields::PickerMaker CodePicker(const QString& table, QWidget* parent) {
    if (table == u"Storage")
        return [parent] { return std::make_unique<TFrmFindStorage>(parent); };
    if (table == u"Operationer")
        return [parent] { return std::make_unique<TFrmFindOperationer>(parent); };
    if (table == u"AccountSet")
        return [parent] { return std::make_unique<TFrmFindAccount>(parent); };
    // Any name other than the three above falls through here; only "Client" sets clients, so
    // "Supplier" or any other name reaches MakePartnerPicker with false.
    const bool clients = table == u"Client";
    return [parent, clients] { return MakePartnerPicker(clients, parent); };
}

THeaderFields::CodeKind AccountCode(QWidget* parent) {
    return {
        .picker = CodePicker(QStringLiteral("AccountSet"), parent),
        .find = [](const QString& text) { return AccountRecord::matching(DMData().Conn(), text); },
        .unknownText = QStringLiteral("帐户 %1 不存在,请重新选择!")};
}
