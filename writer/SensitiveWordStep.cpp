/*
 * Checks the body's plain text, the subject and the attachment text against the shared
 * sensitive-word singleton. Any hit is highlighted in place: the body through the web view's find,
 * the subject spelling by spelling, and each attachment by tagging its item. A confirmation dialog
 * then runs, and on Ok each part that had a hit is masked. Attachments whose items were tagged are
 * deleted from both the engine and the list. run only reaches mark and mask after a hit, so mask
 * depends on the tags that mark set.
 */
#include "SensitiveWordStep.h"

#include "AttachmentEdit.h"
#include "ConfirmEncrptyDialog.h"
#include "CustomTextEdit.h"
#include "gantry/QWebViewEdit.h"
#include "marrow/IMailSender.h"
#include "tessel/SensitiveWord.h"
#include "tessel/Singleton.h"

#include <QListWidgetItem>
#include <QSet>

SensitiveWordStep::SensitiveWordStep(QWebViewEdit* body, CustomTextEdit* subject, AttachmentEdit* attachments)
    : m_body(body)
    , m_subject(subject)
    , m_attachments(attachments)
{
}

void SensitiveWordStep::setWords(const QStringList& words)
{
    // The word list lives in the process-wide singleton, so every step and every other caller
    // share it.
    SensitiveWord::Instance()->setWords(words);
}

void SensitiveWordStep::mark(const QStringList& bodyWords, bool subjectHasWords, bool attachmentsHaveWords)
{
    SensitiveWord* checker = SensitiveWord::Instance();
    for (const QString& w : bodyWords)
        m_body->findText(w, QWebPage::HighlightAllOccurrences);
    if (subjectHasWords) {
        // The highlight keeps to the letter case it is given: mark each spelling the check found.
        const QString text = m_subject->toPlainText();
        QSet<QString> spellings;
        // Each run is a start and a length in the subject text. For "Foo bar FOO" with the word
        // foo, the runs are (0,3) and (8,3). The set then holds "Foo" and "FOO", so highlightWords
        // is called twice.
        for (const auto& run : checker->occurrences(text))
            spellings.insert(text.mid(run.first, run.second));
        for (const QString& s : spellings)
            m_subject->highlightWords(s);
    }
    if (attachmentsHaveWords) {
        // Each attachment name is checked on its own. An item only gets SensitiveWordsRole data
        // when its name has a hit; any other item keeps whatever it held before.
        for (int i = 0; i < m_attachments->count(); ++i) {
            QStringList words;
            if (checker->CheckSensitiveWords(m_attachments->item(i)->data(AttachmentEdit::NameRole).toString(), words))
                m_attachments->item(i)->setData(AttachmentEdit::SensitiveWordsRole, words);
        }
    }
}

void SensitiveWordStep::mask(bool body, bool subject, bool attachments, const std::function<int()>& mailId)
{
    SensitiveWord* checker = SensitiveWord::Instance();
    // Only what the reader sees is masked: the body's tags and attributes stay intact.
    if (body)
        m_body->setHtml(checker->maskHtml(m_body->getContent()));
    if (subject)
        m_subject->setPlainText(checker->maskText(m_subject->toPlainText()));
    if (!attachments)
        return;
    bool removed = false;
    // The loop walks backwards so that deleting an item does not shift the rows still to be
    // visited.
    for (int i = m_attachments->count() - 1; i >= 0; --i) {
        QListWidgetItem* item = m_attachments->item(i);
        if (item->data(AttachmentEdit::SensitiveWordsRole).toStringList().isEmpty())
            continue;
        // mailId is called once for each dropped attachment, before its item is deleted.
        Singleton<IMailSender>::instance()->deleteAttachment(mailId(), item->data(AttachmentEdit::PathRole).toString());
        delete item;
        removed = true;
    }
    // The list is only marked modified and resized when at least one item went.
    if (removed) {
        m_attachments->setModify(true);
        m_attachments->adjustHeight();
    }
}

bool SensitiveWordStep::run(const QString& subject, const QString& attachmentText, const std::function<int()>& mailId)
{
    SensitiveWord* checker = SensitiveWord::Instance();
    QStringList bodyWords;
    QStringList subjectWords;
    QStringList attachmentWords;
    checker->CheckSensitiveWords(m_body->getPlainText(), bodyWords);
    checker->CheckSensitiveWords(subject, subjectWords);
    checker->CheckSensitiveWords(attachmentText, attachmentWords);
    // Sending goes on only when none of the three checks found anything.
    if (bodyWords.isEmpty() && subjectWords.isEmpty() && attachmentWords.isEmpty())
        return true;
    mark(bodyWords, !subjectWords.isEmpty(), !attachmentWords.isEmpty());
    // Starts as NoButton, so any answer other than Ok leaves the mail unmasked.
    int answer = QMessageBox::NoButton;
    {
        // The braces destroy the dialog before any masking begins.
        ConfirmEncrptyDialog confirm(nullptr);
        answer = confirm.exec();
    }
    if (answer == QMessageBox::Ok)
        mask(!bodyWords.isEmpty(), !subjectWords.isEmpty(), !attachmentWords.isEmpty(), mailId);
    // Returns false after any hit, masked or not, so the user sees the mail again before sending.
    return false;
}
