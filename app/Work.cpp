#include "Work.h"

#include "WorkModel.h"
#include "tessel/WorkInfo.h"

#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

Work::Work(QWidget* parent)
    : Dialog(tr("work status"), QMessageBox::NoButton, QMessageBox::NoButton, parent)
    , m_view(new QTableView)
    , m_model(new WorkModel(this))
{
    m_view->setObjectName(QStringLiteral("m_view"));
    m_view->setModel(m_model);
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->verticalHeader()->hide();
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    auto* layout = new QVBoxLayout(middleWidget());
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(m_view);
    resize(520, 320);
}

Work::~Work() = default;

int Work::rowCount() const
{
    return m_model->rowCount();
}

void Work::updateView()
{
    m_model->refresh();
    const int count = WorkInfoCount();
    for (int i = 0; i < count; ++i) {
        const QSharedPointer<WorkInfo> info = WorkInfoAt(i);
        if (info && info->mailId >= 0)
            emit sigStatusChanged(info->mailId, info->status.load());
    }
}
