/*
 * Label operations forwarded to the engine's MarrowCore, each giving an empty, invalid or false
 * result when no engine runs. Lists of labels come from core->labels() in the user's saved order,
 * and lookups by folder or by mail filter that list, so their results keep that order. Attaching,
 * detaching and clearing take vectors of mail ids, and treat an empty vector as done before the
 * engine is even checked.
 */
#include "IMailLabel.h"
#include "EngineLocks.h"

#include "MarrowCore.h"

#include <QReadLocker>

MailLabel IMailLabel::newMailLabels(const QString& color, const QString& name)
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return MailLabel();
    // addLabel returns only the id; the label is then looked up in the full list so the caller
    // gets it as stored, mfID included. An id that is not found, such as one from a refused name,
    // yields an invalid label.
    const int id = core->addLabel(name, color);
    for (const MailLabel& l : core->labels())
        if (l.id == id)
            return l;
    return MailLabel();
}

bool IMailLabel::modifyMailLabels(const MailLabel& label, const QString& color, const QString& name)
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return false;
    // A copy of the given label with only color and name replaced; its id picks the label to
    // update.
    MailLabel l = label;
    l.color = color;
    l.name = name;
    return core->updateLabel(l);
}

bool IMailLabel::deleteMailLabels(const MailLabel& label)
{
    MarrowCore* core = MarrowCore::get();
    return core && core->deleteLabel(label.id);
}

bool IMailLabel::deleteMailLabels(const QList<MailLabel>& labels)
{
    bool ok = true;
    // Each label is tried even after a failure; ok ends false if any delete failed.
    for (const MailLabel& l : labels)
        ok = deleteMailLabels(l) && ok;
    return ok;
}

QList<MailLabel> IMailLabel::allMailLabels() const
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return {};
    const QVector<MailLabel> v = core->labels();
    return QList<MailLabel>(v.begin(), v.end());
}

QList<MailLabel> IMailLabel::allEditableMailLabels() const
{
    QList<MailLabel> out;
    for (const MailLabel& l : allMailLabels())
        if (l.editable)
            out.append(l);
    return out;
}

bool IMailLabel::saveMailLabelsOrder(const QList<MailLabel>& labels)
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return false;
    // Only the ids are sent; their order in labels becomes the saved order.
    QVector<int> ids;
    for (const MailLabel& l : labels)
        ids << l.id;
    return core->saveLabelOrder(ids);
}

MailLabel IMailLabel::findByMfID(int folderId) const
{
    // A folder id that is no label's folder gives an invalid label.
    for (const MailLabel& l : allMailLabels())
        if (l.mfID == folderId)
            return l;
    return MailLabel();
}

QList<MailLabel> IMailLabel::allAttachedMailLabels(int mailId) const
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return {};
    const QVector<int> ids = core->mail(mailId).labels;
    QList<MailLabel> out;
    // Each label is checked against the mail's label ids, so the result follows the user's order
    // rather than the order the labels were attached in.
    for (const MailLabel& l : allMailLabels())   // in the user's label order
        if (ids.contains(l.id))
            out.append(l);
    return out;
}

bool IMailLabel::hasAttachedMailLabel(const QVector<int>& mailIds) const
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return false;
    // One read lock covers the scan; the answer is true at the first listed mail carrying any
    // label, and unknown ids are skipped.
    EngineReadLocker lock(&core->lock());
    for (int id : mailIds) {
        const MailRecord* r = core->mailUnlocked(id);
        if (r && !r->labels.isEmpty())
            return true;
    }
    return false;
}

bool IMailLabel::attach(const QVector<int>& mailIds, const MailLabel& label)
{
    MarrowCore* core = MarrowCore::get();
    // An empty selection succeeds without the engine.
    if (mailIds.isEmpty())
        return true;
    return core && core->attachLabel(mailIds, label.id);
}

bool IMailLabel::dettach(const QVector<int>& mailIds, const MailLabel& label)
{
    MarrowCore* core = MarrowCore::get();
    if (mailIds.isEmpty())
        return true;
    return core && core->detachLabel(mailIds, label.id);
}

bool IMailLabel::clear(const QVector<int>& mailIds)
{
    MarrowCore* core = MarrowCore::get();
    if (mailIds.isEmpty())
        return true;
    return core && core->clearLabels(mailIds);
}
