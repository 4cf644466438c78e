#include "SensitiveWordStep.h"

#include "AttachmentEdit.h"
#include "ConfirmEncrptyDialog.h"
#include "InputEncrptyPwdDlg.h"
#include "gantry/QWebViewEdit.h"
#include "marrow/IMailSender.h"
#include "tessel/SensitiveWord.h"
#include "tessel/Singleton.h"

#include <QLineEdit>
#include <QListWidgetItem>

SensitiveWordStep::SensitiveWordStep(QWebViewEdit* body, QLineEdit* subject, AttachmentEdit* attachments)
    : m_body(body)
    , m_subject(subject)
    , m_attachments(attachments)
{
}

void SensitiveWordStep::setWords(const QStringList& words)
{
    SensitiveWord::Instance()->setWords(words);
}

bool SensitiveWordStep::run(const QString& subject, const QString& attachmentText, const std::function<int()>& mailId,
                            QString& password)
{
    SensitiveWord* checker = SensitiveWord::Instance();
    QStringList bodyWords;
    QStringList subjectWords;
    QStringList attachmentWords;
    checker->CheckSensitiveWords(m_body->getPlainText(), bodyWords);
    checker->CheckSensitiveWords(subject, subjectWords);
    checker->CheckSensitiveWords(attachmentText, attachmentWords);
    if (bodyWords.isEmpty() && subjectWords.isEmpty() && attachmentWords.isEmpty())
        return true;
    for (const QString& w : bodyWords)
        m_body->findText(w, QWebPage::HighlightAllOccurrences);
    if (!subjectWords.isEmpty()) {
        const int at = m_subject->text().indexOf(subjectWords.first(), 0, Qt::CaseInsensitive);
        if (at >= 0)
            m_subject->setSelection(at, subjectWords.first().size());
    }
    if (!attachmentWords.isEmpty()) {
        for (int i = 0; i < m_attachments->count(); ++i) {
            QStringList words;
            if (checker->CheckSensitiveWords(m_attachments->item(i)->data(AttachmentEdit::NameRole).toString(), words))
                m_attachments->item(i)->setData(AttachmentEdit::SensitiveWordsRole, words);
        }
    }
    ConfirmEncrptyDialog confirm(nullptr);
    const int answer = confirm.exec();
    if (answer == QMessageBox::Ok) {
        if (!bodyWords.isEmpty()) {
            QString html = m_body->getContent();
            for (const QString& w : bodyWords)
                html.replace(w, QStringLiteral("**"), Qt::CaseInsensitive);
            m_body->setHtml(html);
        }
        if (!subjectWords.isEmpty()) {
            QString text = m_subject->text();
            for (const QString& w : subjectWords)
                text.replace(w, QStringLiteral("**"), Qt::CaseInsensitive);
            m_subject->setText(text);
        }
        if (!attachmentWords.isEmpty()) {
            bool removed = false;
            for (int i = m_attachments->count() - 1; i >= 0; --i) {
                QListWidgetItem* item = m_attachments->item(i);
                if (item->data(AttachmentEdit::SensitiveWordsRole).toStringList().isEmpty())
                    continue;
                Singleton<IMailSender>::instance()->deleteAttachment(mailId(), item->data(AttachmentEdit::PathRole).toString());
                delete item;
                removed = true;
            }
            if (removed) {
                m_attachments->setModify(true);
                m_attachments->adjustHeight();
            }
        }
        return false;
    }
    if (answer != QMessageBox::Cancel)
        return false;
    InputEncrptyPwdDlg input(nullptr);
    if (input.exec() != QMessageBox::Ok)
        return false;
    password = input.password();
    return true;
}
