#include "DeleteDialog.h"

#include <QLabel>
#include <QPixmap>
#include <QRadioButton>

// Lays out a fixed-size dialog by hand on the middle widget: a warning picture, the question
// naming the folder, and two radio buttons for what becomes of the mail.
DeleteDialog::DeleteDialog(const QString& folderName, QWidget* parent)
    : Dialog(tr("tip"), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, parent)
{
    QWidget* body = middleWidget();
    m_moveButton = new QRadioButton(tr("Move to Inbox"), body);
    m_moveButton->setObjectName(QStringLiteral("m_moveButton"));
    // Both radio buttons share a parent, so they are exclusive, and moving the mail is the
    // preselected answer.
    m_moveButton->setChecked(true);
    m_deleteButton = new QRadioButton(tr("Delete together"), body);
    m_deleteButton->setObjectName(QStringLiteral("m_deleteButton"));

    auto* picture = new QLabel(body);
    picture->setPixmap(QPixmap(QStringLiteral(":/image/icon_warning.png")));
    // Positions are absolute with no layout; the fixed size below keeps them in place.
    picture->move(30, 47);
    // The folder name is shown as text, never as markup.
    m_questionLabel = new QLabel(tr("Do you want to Delete ") + folderName + tr("and its child folder)?"), body);
    m_questionLabel->setTextFormat(Qt::PlainText);
    m_questionLabel->move(100, 45);
    auto* mailLabel = new QLabel(tr("Its mail will:"), body);
    mailLabel->move(96, 79);
    m_moveButton->move(216, 77);
    m_deleteButton->move(216, 110);
    setFixedSize(550, 250);
}

DeleteDialog::~DeleteDialog() = default;

QString DeleteDialog::questionText() const
{
    return m_questionLabel->text();
}
