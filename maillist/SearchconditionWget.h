#pragma once
// The popup of the advanced search with one check box per condition; checking or unchecking a box
// adds or removes that condition's field in the panel.
#include "gantry/QssWidget.h"

#include <QList>

class QCheckBox;

class SearchconditionWget : public QssWidget {
    Q_OBJECT
public:
    explicit SearchconditionWget(QWidget* parent = nullptr);
    QList<int> checkedTypes() const;
    // Makes sure the conditions of a quick search are shown: body text first, else attachment.
    void syncChecks(const QList<int>& scopes);
    void setOutsideUsualFolder(bool outside);
    QCheckBox* box(int type) const { return m_boxes.value(type); }

signals:
    void sig_update(int type, bool checked);
    void sig_focusOut();

public slots:
    void slot_changed(int iStatus);

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    QList<QCheckBox*> m_boxes;
};
