#include "ConfirmEncrptyDialog.h"

#include "WriterResources.h"

#include <QFile>

ConfirmEncrptyDialog::ConfirmEncrptyDialog(QWidget* parent)
    : Messagebox(3, tr("tips"),
                 tr("The message contains sensitive information, you can delete the classified information to send or "
                    "encryption to send"),
                 QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, parent)
{
    InitWriterResources();
    QFile sheet(QStringLiteral(":/rs/confirmencrptydlg.qss"));
    if (sheet.open(QIODevice::ReadOnly))
        setStyleSheet(styleSheet() + QString::fromUtf8(sheet.readAll()));
    setBtnText(QMessageBox::Ok, tr("Delete the classified information"));
    setBtnText(QMessageBox::Cancel, tr("Secure Mail"));
}
