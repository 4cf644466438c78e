#include "LeftNavigation.h"

#include "FoldersResources.h"
#include "MailFolder.h"
#include "gantry/PageNavigation.h"

#include <QVBoxLayout>

LeftNavigation::LeftNavigation(QWidget* parent)
    : QssWidget(parent)
{
    InitFoldersResources();
    m_mailFolder = new MailFolder();
    m_pageNavigation = new PageNavigation();
    loadStyleSheet(QStringLiteral(":/rs/leftnavigation.qss"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_mailFolder);
    layout->addWidget(m_pageNavigation);
    // The tree reports the phone number of the current account's service to the switcher.
    connect(m_mailFolder, &MailFolder::sigNimboPhone, m_pageNavigation, &PageNavigation::setNimboPhone);
}
