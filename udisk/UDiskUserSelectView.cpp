/*
 * A list view that ties a selection delegate to an account model. The delegate's check and login
 * signals go straight to the model's slots. Each press on a row stores the press point in the
 * delegate, runs the normal press handling and then emits the check signal for that row.
 */
#include "UDiskUserSelectView.h"

#include "UDiskAccountListModel.h"
#include "UDiskSelectListDelegate.h"

#include <QMouseEvent>

UDiskUserSelectView::UDiskUserSelectView(bool firstRun, QWidget* parent)
    : QListView(parent)
{
    m_delegate = new UDiskSelectListDelegate(this);
    setItemDelegate(m_delegate);
    m_model = new UDiskAccountListModel(firstRun, this);
    setModel(m_model);
    setFocusPolicy(Qt::NoFocus);
    connect(m_delegate, &UDiskSelectListDelegate::sigAccountChecked, m_model, &UDiskAccountListModel::slotAccountChecked);
    connect(m_delegate, &UDiskSelectListDelegate::sigSelectLogin, m_model, &UDiskAccountListModel::slotSelectLogin);
}

UDiskUserSelectView::~UDiskUserSelectView() = default;

void UDiskUserSelectView::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    // A press on empty space is accepted and ends here, so the base class never sees it and no row
    // is toggled.
    if (!index.isValid()) {
        event->accept();
        return;
    }
    m_delegate->setPressPoint(event->pos().x(), event->pos().y());
    QListView::mousePressEvent(event);
    // Each press toggles the row once; the model's reset clears the selection again.
    emit m_delegate->sigAccountChecked(index);
}
