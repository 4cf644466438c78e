/*
 * Builds the label menu for a set of mail ids and carries out its entries through the IMailLabel
 * singleton. create() copies the ids into each action's lambda, so the entries act on the mails
 * chosen when the menu was built, even if the selection changes while the menu is open. toggle()
 * collects each mail's attached label ids and leaves both the choice between attach and remove and
 * the dropping of the selection to LabelMenuRules::toggleLabel. The dialogs run modally with no
 * parent widget.
 */
#include "LabelMenu.h"

#include "LabelMenuRules.h"

#include "folders/LabelDialog.h"
#include "folders/LabelManageDialog.h"
#include "gantry/Action.h"
#include "gantry/Messagebox.h"
#include "marrow/IMailFolder.h"
#include "marrow/IMailLabel.h"
#include "marrow/IMailList.h"
#include "tessel/Log.h"
#include "tessel/Singleton.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

// The texts keep the main window's translation context, where they were first translated.
namespace {

// The label's picture: the resource of its colour when there is one, else a dot of that colour.
QIcon labelIcon(const QString& color)
{
    const QString path = LabelMenuRules::labelIconPath(color);
    // A colour without a resource falls back to a painted circle, so every label entry gets an
    // icon.
    if (QFile::exists(path))
        return QIcon(path);
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(color));
    // An 11-pixel circle in the 14-pixel pixmap, with its centre at 1.5 + 5.5 = 7, the middle of
    // the pixmap.
    painter.drawEllipse(QRectF(1.5, 1.5, 11, 11));
    return QIcon(pixmap);
}

int currentFolderType()
{
    return IMailFolder::Instance()->GetType(Singleton<IMailList>::instance()->currentMailFolder());
}

// Drops the list's selection, so that mails leaving the list take no reading pane with them.
void dropListSelection()
{
    // The data -1 is set before trigger(), so the action's handler reads it when trigger() runs
    // it.
    Action(ACTION_SELECT_MAIL)->setData(-1);
    Action(ACTION_SELECT_MAIL)->trigger();
}

} // namespace

QMenu* LabelMenu::create(const QVector<int>& mails)
{
    IMailLabel* labels = Singleton<IMailLabel>::instance();
    auto* menu = new QMenu;
    menu->setObjectName(QStringLiteral("labelMenu"));
    menu->addAction(QCoreApplication::translate("MainWindow", "new label"), menu, [mails] { promptNewLabel(mails); });
    menu->addAction(QCoreApplication::translate("MainWindow", "manage label"), menu, [] { manageLabels(); });
    QAction* clearAll = menu->addAction(QCoreApplication::translate("MainWindow", "delete all labels"));
    // Disabled when there are no mails or when none of them carries a label.
    clearAll->setEnabled(!mails.isEmpty() && labels->hasAttachedMailLabel(mails));
    QObject::connect(clearAll, &QAction::triggered, menu, [mails] {
        // The folder type is read when the entry is used, not when the menu was built, so the
        // folder that is current at that moment decides.
        if (LabelMenuRules::clearAllDropsSelection(currentFolderType()))
            dropListSelection();
        if (!Singleton<IMailLabel>::instance()->clear(mails))
            LOG_ERROR(0, "removing every label of %d mail(s) failed", int(mails.size()));
    });
    QList<MailLabel> attached;
    // Check marks appear only for a single mail. With several mails, attached stays empty and
    // every entry shows unchecked.
    if (mails.size() == 1)
        attached = labels->allAttachedMailLabels(mails.first());
    const QList<MailLabel> all = labels->allMailLabels();
    if (!all.isEmpty())
        menu->addSeparator();
    // Entries follow the order of allMailLabels(). Each entry captures the ids and its label by
    // value.
    for (const MailLabel& label : all) {
        QAction* entry = menu->addAction(
            labelIcon(label.color), QCoreApplication::translate("MainWindow", "     %1").arg(label.name));
        entry->setCheckable(true);
        entry->setChecked(attached.contains(label));
        entry->setEnabled(!mails.isEmpty());
        QObject::connect(entry, &QAction::triggered, menu, [mails, label] { toggle(mails, label); });
    }
    return menu;
}

void LabelMenu::toggle(const QVector<int>& mailIds, const MailLabel& label)
{
    // Returning early keeps an empty list away from the rules. With an empty list their loop finds
    // no mail lacking the label and would decide to remove it.
    if (mailIds.isEmpty() || !label.isValid())
        return;
    IMailLabel* labels = Singleton<IMailLabel>::instance();
    QList<QList<int>> carried;
    for (int id : mailIds) {
        QList<int> ids;
        for (const MailLabel& l : labels->allAttachedMailLabels(id))
            ids << l.id;
        carried << ids;
    }
    const int folder = Singleton<IMailList>::instance()->currentMailFolder();
    const int type = IMailFolder::Instance()->GetType(folder);
    // Only a label folder shows a label of its own. Elsewhere, -1 tells the rules that no label
    // folder is current.
    const int folderLabel = type == MF_LABEL ? labels->findByMfID(folder).id : -1;
    const LabelMenuRules::ToggleDecision decision = LabelMenuRules::toggleLabel(carried, label.id, type, folderLabel);
    // Attaching never drops the selection. Removing may do so first, as the rules decide.
    if (decision.attach) {
        if (!labels->attach(mailIds, label))
            LOG_ERROR(0, "attaching label %d to %d mail(s) failed", label.id, int(mailIds.size()));
        return;
    }
    if (decision.clearSelectionFirst)
        dropListSelection();
    if (!labels->dettach(mailIds, label))
        LOG_ERROR(0, "removing label %d from %d mail(s) failed", label.id, int(mailIds.size()));
}

void LabelMenu::promptNewLabel(const QVector<int>& mailIds)
{
    LabelDialog dialog(LabelDialog::NewLabel, QString(), QString(), nullptr);
    // The ids are handed to the dialog before exec(), so the label it creates can be attached to
    // these mails.
    dialog.setMailIDs(mailIds);
    dialog.exec();
}

void LabelMenu::manageLabels()
{
    LabelManageDialog dialog(nullptr);
    dialog.exec();
}
