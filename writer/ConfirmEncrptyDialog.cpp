/*
 * Builds the sensitive-information question as a Messagebox with Ok and Cancel, Ok as default,
 * then adds its own stylesheet on top of the inherited one and renames Ok to the delete action.
 */
#include "ConfirmEncrptyDialog.h"

#include "WriterResources.h"

#include <QFile>

ConfirmEncrptyDialog::ConfirmEncrptyDialog(QWidget* parent)
    : Messagebox(3, tr("tips"),
                 tr("The message contains sensitive information. Delete the classified information "
                    "and look at the mail again before you send it?"),
                 QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, parent)
{
    // Resources are registered before the ":/rs/" sheet is opened; a sheet that cannot be opened
    // leaves the inherited style unchanged.
    InitWriterResources();
    QFile sheet(QStringLiteral(":/rs/confirmencrptydlg.qss"));
    if (sheet.open(QIODevice::ReadOnly))
        setStyleSheet(styleSheet() + QString::fromUtf8(sheet.readAll()));
    setBtnText(QMessageBox::Ok, tr("Delete the classified information"));
}
