#pragma once
// The label menu of the tool bar's label button and the reader's action bar: a new label, the label
// manager, removing every label, and one entry per label that attaches it to the mails or removes it
// from them.
#include "marrow/MarrowTypes.h"

#include <QVector>

class QMenu;

class LabelMenu {
public:
    // The menu for these mails (may be empty: the entries that need mails are disabled). The caller
    // owns it.
    static QMenu* create(const QVector<int>& mails);
    // Attaches the label to every mail unless all carry it already; then removes it from all.
    static void toggle(const QVector<int>& mailIds, const MailLabel& label);
    // Runs the label dialog for a new label, which it attaches to the mails.
    static void promptNewLabel(const QVector<int>& mailIds);
    // Runs the label manager.
    static void manageLabels();
};
