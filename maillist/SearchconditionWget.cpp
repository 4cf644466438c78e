/*
 * A popup of six check boxes, one per condition type in order 0..5; each toggle reports its index
 * as the type through sig_update, and losing focus is reported through sig_focusOut.
 */
#include "SearchconditionWget.h"

#include <QCheckBox>
#include <QVBoxLayout>

SearchconditionWget::SearchconditionWget(QWidget* parent)
    : QssWidget(parent)
{
    setWindowFlags(Qt::Popup);
    loadStyleSheet(QStringLiteral(":/rs/searchconditionwget.qss"));
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    const QStringList texts{tr("send person"), tr("recive person"), tr("theme"), tr("content"), tr("attr"), tr("date")};
    for (int i = 0; i < texts.size(); ++i) {
        auto* box = new QCheckBox(texts.at(i), this);
        box->setCheckable(true);
        // The boxes take no focus, so focus stays on the popup and its focusOutEvent fires when
        // the user clicks elsewhere.
        box->setFocusPolicy(Qt::NoFocus);
        // The first four are checked, matching the fields 0..3 the advanced panel starts with.
        box->setChecked(i < 4);
        layout->addWidget(box);
        m_boxes << box;
        connect(box, &QCheckBox::stateChanged, this, &SearchconditionWget::slot_changed);
    }
    setFocus();
}

void SearchconditionWget::slot_changed(int iStatus)
{
    const int index = m_boxes.indexOf(qobject_cast<QCheckBox*>(sender()));
    // A partly checked state counts as checked.
    if (index >= 0)
        emit sig_update(index, iStatus != Qt::Unchecked);
}

void SearchconditionWget::focusOutEvent(QFocusEvent* event)
{
    emit sig_focusOut();
    QssWidget::focusOutEvent(event);
}

QList<int> SearchconditionWget::checkedTypes() const
{
    QList<int> types;
    for (int i = 0; i < m_boxes.size(); ++i)
        if (m_boxes.at(i)->isChecked())
            types << i;
    return types;
}

void SearchconditionWget::syncChecks(const QList<int>& scopes)
{
    // At most one box is checked here; checking it emits stateChanged and so sig_update.
    if (scopes.contains(3))
        m_boxes.at(3)->setChecked(true);
    else if (scopes.contains(4))
        m_boxes.at(4)->setChecked(true);
}

void SearchconditionWget::setOutsideUsualFolder(bool)
{
    // Every folder offers the same conditions.
}
