#include "LabelMenuRules.h"

#include "marrow/MarrowTypes.h"

namespace LabelMenuRules {

ToggleDecision toggleLabel(const QList<QList<int>>& labelsPerMail, int labelId, int folderType, int folderLabelId)
{
    ToggleDecision decision;
    bool eachHasOnlyOne = true;
    for (const QList<int>& labels : labelsPerMail) {
        eachHasOnlyOne = eachHasOnlyOne && labels.size() <= 1;
        if (!labels.contains(labelId)) {
            decision.attach = true;
            return decision;
        }
    }
    // Every mail carries the label: it comes off. When the list shows exactly these labelled mails, they
    // leave the list, so the selection goes first.
    decision.clearSelectionFirst = (folderType == MF_LABEL_NODE && eachHasOnlyOne) || (folderType == MF_LABEL && folderLabelId == labelId);
    return decision;
}

bool clearAllDropsSelection(int folderType)
{
    return folderType == MF_LABEL_NODE || folderType == MF_LABEL;
}

QString labelIconPath(const QString& color)
{
    return QStringLiteral(":/rs/mainframe/%1.png").arg(color.toLower());
}

} // namespace LabelMenuRules
