/*
 * Shows the subject of one mail as rich text: it reads the subject and the attached labels from
 * the engine and passes them to MailSubjectHtml::build, which measures words in this label's own
 * font. The search keys are kept between mails and are applied again whenever a mail is shown.
 */
#include "MailSubject.h"

#include "MailSubjectHtml.h"
#include "marrow/IMail.h"
#include "marrow/IMailLabel.h"
#include "tessel/Singleton.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QMenu>

MailSubject::MailSubject(QWidget* parent)
    : QLabel(parent)
    , m_menu(new QMenu())
{
    m_copyAction = m_menu->addAction(tr("Copy"));
    QAction* selectAll = m_menu->addAction(tr("Select All"));
    setTextFormat(Qt::RichText);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft);
    setMinimumWidth(10);

    connect(m_copyAction, &QAction::triggered, this, [this] { QApplication::clipboard()->setText(selectedText()); });
    connect(selectAll, &QAction::triggered, this, [this] { setSelection(0, text().size()); });
    connect(this, &QWidget::customContextMenuRequested, this, &MailSubject::showMenu);
}

MailSubject::~MailSubject()
{
    delete m_menu;
}

void MailSubject::showMenu(const QPoint& pos)
{
    // Copy is offered only while some text is selected; Select All is always enabled.
    m_copyAction->setEnabled(!selectedText().isEmpty());
    m_menu->popup(mapToGlobal(pos));
}

void MailSubject::setSearchKeys(const QStringList& subjectKeys, const QStringList& textKeys)
{
    m_subjectKeys = subjectKeys;
    m_textKeys = textKeys;
    // While m_mailID is still -1 no mail has been shown, so the keys are only stored until the
    // next setMailID.
    if (m_mailID != -1)
        setMailID(m_mailID);
}

void MailSubject::setMailID(int mailId)
{
    m_mailID = mailId;
    QList<MailSubjectHtml::Label> labels;
    for (const MailLabel& l : Singleton<IMailLabel>::instance()->allAttachedMailLabels(mailId))
        labels.append({l.color, l.name});
    // The lambda captures metrics by reference; this is sound because build calls it only before
    // it returns.
    const QFontMetrics metrics(font());
    setText(MailSubjectHtml::build(Singleton<IMail>::instance()->Subject(mailId), m_subjectKeys, m_textKeys,
                                   labels, [&metrics](const QString& s) { return metrics.horizontalAdvance(s); }));
}
