/*
 * Hands picked .eml files to the engine's import work and removes an account's archive. importMail
 * filters the paths through emlFiles, then starts one work on the IWork singleton.
 * deleteAllArchive finds the archive root with archiveRootOf, stops that account's running archive
 * works, then clears every folder below the root and deletes the root. Both return a Result whose
 * error is untranslated source text.
 */
#include "FolderImport.h"

#include "FolderTypes.h"
#include "marrow/IMailFolder.h"
#include "marrow/IWork.h"
#include "tessel/Log.h"
#include "tessel/Singleton.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace FolderImport {

QStringList emlFiles(const QStringList& paths)
{
    QStringList out;
    for (const QString& p : paths)
        if (p.endsWith(QLatin1String(".eml"), Qt::CaseInsensitive) && QFileInfo(p).isFile())
            out << p;
    return out;
}

Result importMail(const QStringList& paths, int folderId)
{
    Result r;
    const QStringList files = emlFiles(paths);
    if (files.isEmpty()) {
        r.error = QString::fromUtf8(QT_TRANSLATE_NOOP("MailFolder", "No mail files (.eml) were found in what you picked."));
        return r;
    }
    // The engine refuses with -1; any other value is kept as the work id.
    r.workId = Singleton<IWork>::instance()->startImport(files, folderId);
    r.ok = r.workId != -1;
    if (!r.ok) {
        LOG_ERROR(0, "import of %d files into folder %d refused by the engine", int(files.size()), folderId);
        r.error = QString::fromUtf8(QT_TRANSLATE_NOOP("MailFolder", "The mail could not be imported into this folder."));
    }
    return r;
}

int archiveRootOf(int folderId)
{
    IMailFolder* mf = IMailFolder::Instance();
    int cur = folderId;
    // Stops when an Archive folder's parent is an Account node; ids of 1 or less end the walk and
    // 64 steps bound it. Example: folder 40 below archive 30 below account node 10 returns 30.
    for (int guard = 0; guard < 64 && cur > 1; ++guard) {
        const int parent = mf->GetParent(cur);
        if (parent == -1)
            return -1;
        if (mf->GetType(cur) == FolderTypes::Archive && mf->GetType(parent) == FolderTypes::Account)
            return cur;
        cur = parent;
    }
    return -1;
}

Result deleteAllArchive(int accountId, int folderId)
{
    Result r;
    IMailFolder* mf = IMailFolder::Instance();
    const int root = archiveRootOf(folderId);
    // The root's first-level folder must equal accountId, so an archive of another account is
    // refused.
    if (root == -1 || mf->firstLevelMailFolder(root) != accountId) {
        r.error = QString::fromUtf8(QT_TRANSLATE_NOOP("MailFolder", "This folder is not an archive of the account."));
        return r;
    }
    // The archive stops first, so that no work files mail into folders that are going away.
    IWork* works = Singleton<IWork>::instance();
    for (int i = 0; i < works->totalNumber(); ++i) {
        const int id = works->at(i);
        if (works->currentWorkType(id) == IWork::WorkArchive && works->account(id) == accountId
            && works->currentWorkStatus(id) == 1)
            works->stop(id, true);
    }
    // Archived mail is deleted for good, folder by folder, then the folders themselves.
    QList<int> pending{root};
    bool ok = true;
    // Breadth-first from the root: each folder is cleared before its children are queued.
    while (!pending.isEmpty()) {
        const int f = pending.takeFirst();
        if (mf->mailNumber(f) != 0)
            ok = mf->completelyClear(f) && ok;
        for (int row = 0; row < mf->ChildNumber(f); ++row)
            pending << mf->ChildAt(f, row);
    }
    // The root is deleted only when every clear succeeded.
    ok = ok && mf->Delete(root);
    r.ok = ok;
    if (!ok) {
        LOG_ERROR(0, "archive %d of account %d could not be deleted", root, accountId);
        r.error = QString::fromUtf8(QT_TRANSLATE_NOOP("MailFolder", "The archive could not be deleted completely."));
    }
    return r;
}

}
