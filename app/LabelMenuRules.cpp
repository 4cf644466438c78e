#include "LabelMenuRules.h"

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
    decision.clearSelectionFirst = (folderType == 10 && eachHasOnlyOne) || (folderType == 11 && folderLabelId == labelId);
    return decision;
}

bool clearAllDropsSelection(int folderType)
{
    return folderType == 10 || folderType == 11;
}

QString labelIconPath(const QString& color)
{
    return QStringLiteral(":/rs/mainframe/%1.png").arg(color.toLower());
}

QStringList paletteColors()
{
    return {QStringLiteral("#f95451"), QStringLiteral("#ff9900"), QStringLiteral("#fcd72c"), QStringLiteral("#74d04f"),
            QStringLiteral("#ad32ad"), QStringLiteral("#ea8fcc"), QStringLiteral("#1c9e00"), QStringLiteral("#66cdcd"),
            QStringLiteral("#009999"), QStringLiteral("#cdcd99"), QStringLiteral("#ff6632"), QStringLiteral("#cd6666"),
            QStringLiteral("#46c5e9"), QStringLiteral("#2a8787"), QStringLiteral("#855c85"), QStringLiteral("#3285d7")};
}

QString colorForNewLabel(const QStringList& usedColors)
{
    const QStringList palette = paletteColors();
    for (const QString& color : palette) {
        bool used = false;
        for (const QString& u : usedColors)
            used = used || u.compare(color, Qt::CaseInsensitive) == 0;
        if (!used)
            return color;
    }
    return palette.first();
}

} // namespace LabelMenuRules
