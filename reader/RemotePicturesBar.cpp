/*
 * Builds the blocked-pictures bar: a wrapping label that takes the spare width, then two buttons
 * whose clicks are forwarded unchanged as the bar's own signals.
 */
#include "RemotePicturesBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

RemotePicturesBar::RemotePicturesBar(QWidget* parent)
    : QFrame(parent)
    , m_text(new QLabel(tr("Remote pictures in this mail were blocked to protect your privacy.")))
    , m_show(new QPushButton(tr("Show pictures")))
    , m_always(new QPushButton(tr("Always for this sender")))
{
    // Object names let style sheets and tests find the bar and its parts.
    setObjectName(QStringLiteral("m_remotePicturesBar"));
    m_text->setObjectName(QStringLiteral("m_remotePicturesText"));
    m_text->setWordWrap(true);
    m_show->setObjectName(QStringLiteral("m_showPicturesBtn"));
    m_always->setObjectName(QStringLiteral("m_alwaysPicturesBtn"));
    m_show->setCursor(Qt::PointingHandCursor);
    m_always->setCursor(Qt::PointingHandCursor);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 3, 12, 3);
    layout->setSpacing(8);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_show);
    layout->addWidget(m_always);
    connect(m_show, &QPushButton::clicked, this, &RemotePicturesBar::showPicturesClicked);
    connect(m_always, &QPushButton::clicked, this, &RemotePicturesBar::alwaysForSenderClicked);
}

void RemotePicturesBar::setSenderOffered(bool offered)
{
    // Only shows or hides the second button; its connection stays, so while hidden it simply
    // cannot be clicked.
    m_always->setVisible(offered);
}
