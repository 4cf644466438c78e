/*
 * Runs the rule editor for a mail and, when it is accepted, reads the account's stored rules, puts
 * the new rule in front of them and saves the whole list back.
 */
#include "RuleCreation.h"

#include "ADRuleNewDialog.h"
#include "marrow/IFilterRule.h"
#include "tessel/Log.h"

namespace RuleCreation {

bool createFromMail(int mailId)
{
    ADRuleNewDialog editor(nullptr);
    editor.setMailID(mailId);
    if (editor.exec() != QMessageBox::Ok)
        return false;
    const MailFiterBase rule = editor.rule();
    QList<MailFiterBase> rules;
    IFilterRule* store = IFilterRule::getInstance();
    store->all(rule.accountId, rules);
    // Prepending puts the new rule first in the saved order.
    rules.prepend(rule);
    if (store->save(rule.accountId, rules) != 0) {
        LOG_ERROR(0, "new filter rule of account %d not stored", rule.accountId);
        return false;
    }
    return true;
}

}
