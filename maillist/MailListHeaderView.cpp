/*
 * Installs the mail header delegate and turns section clicks into sorts. A click is mapped to a
 * header x position and a section, MailListRules picks a sort id from them, and the model sorts by
 * that id.
 */
#include "MailListHeaderView.h"

#include "MailListHeaderDelegate.h"
#include "MailListModel.h"
#include "MailListRules.h"

#include <QCursor>

MailListHeaderView::MailListHeaderView(QWidget* parent)
    : HeaderView(parent)
{
    setItemDelegate(new MailListHeaderDelegate(this));
    connect(this, &QHeaderView::sectionClicked, this, &MailListHeaderView::slotOnSectionClicked);
}

MailListHeaderView::~MailListHeaderView() = default;

void MailListHeaderView::slotOnSectionClicked(int logicalIndex)
{
    // sectionClicked carries no position, so the cursor is read and mapped into header coordinates
    // when the slot runs.
    sortForClick(mapFromGlobal(QCursor::pos()).x(), logicalIndex);
}

int MailListHeaderView::sortForClick(int x, int logicalIndex)
{
    auto* model = qobject_cast<MailListModel*>(this->model());
    if (!model)
        return -1;
    const int sortId = MailListRules::headerClickSortId(x, logicalIndex);
    // A negative sort id means the click sorts nothing. That id is returned as it is, and -1 is
    // also returned when the model is not a MailListModel.
    if (sortId >= 0)
        model->sortBy(sortId);
    return sortId;
}
