#pragma once
// Decisions of the label menu that need no window: whether a label entry attaches or removes, when
// the list's selection is dropped first, and how a label's entry is drawn.
#include <QList>
#include <QString>
#include <QStringList>

namespace LabelMenuRules {

// What triggering a label entry does to the mails.
struct ToggleDecision {
    bool attach = false;           // true: attach the label to all mails; false: remove it from all
    bool clearSelectionFirst = false;   // the list's selection is dropped before removing (action 37 with -1)
};
// labelsPerMail: the label ids each mail carries, in the order of the mails; labelId: the entry's label;
// folderType: the type of the current folder (10 label node, 11 a label); folderLabelId: the label the
// current folder shows when it is of type 11, else -1.
ToggleDecision toggleLabel(const QList<QList<int>>& labelsPerMail, int labelId, int folderType, int folderLabelId);

// "delete all labels" drops the list's selection first when the current folder lists labelled mail.
bool clearAllDropsSelection(int folderType);

// The resource that pictures a label of that colour (":/rs/mainframe/#f95451.png").
QString labelIconPath(const QString& color);


} // namespace LabelMenuRules
