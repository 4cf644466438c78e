#pragma once
// Labels on mails; each label also shows as a folder of type 11 below the label node (type 10).
#include "MarrowTypes.h"

#include <QList>
#include <QString>
#include <QVector>

class IMailLabel {
public:
    // Returns the new label, invalid (id -1) when the name is empty or taken.
    MailLabel newMailLabels(const QString& color, const QString& name);
    bool modifyMailLabels(const MailLabel& label, const QString& color, const QString& name);
    bool deleteMailLabels(const MailLabel& label);
    bool deleteMailLabels(const QList<MailLabel>& labels);
    QList<MailLabel> allMailLabels() const;
    QList<MailLabel> allEditableMailLabels() const;
    bool saveMailLabelsOrder(const QList<MailLabel>& labels);
    MailLabel findByMfID(int folderId) const;
    QList<MailLabel> allAttachedMailLabels(int mailId) const;
    bool hasAttachedMailLabel(const QVector<int>& mailIds) const;
    bool attach(const QVector<int>& mailIds, const MailLabel& label);
    bool dettach(const QVector<int>& mailIds, const MailLabel& label);
    bool clear(const QVector<int>& mailIds);
};
