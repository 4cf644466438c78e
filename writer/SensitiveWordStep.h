#pragma once
// The composer's check for sensitive words before a mail goes out: body, subject and attachment names
// against the user's word list; what is found is marked, then masked ("**" in body and subject, in any
// letter case as the check finds it; the attachments dropped) or, where encryption is offered, the
// mail is to go encrypted with a password the user enters.
#include <QStringList>
#include <functional>

class AttachmentEdit;
class CustomTextEdit;
class QWebViewEdit;

class SensitiveWordStep {
public:
    SensitiveWordStep(QWebViewEdit* body, CustomTextEdit* subject, AttachmentEdit* attachments);

    void setWords(const QStringList& words);
    // Whether the question offers encrypted sending; off while the engine cannot encrypt.
    void setEncryptionOffered(bool offered) { m_encryptionOffered = offered; }
    // True to go on sending (nothing found, or encryption chosen with a password); false when the words
    // were masked (the user looks at the masked mail first) or the user cancelled. mailId gives the
    // composer's record for the engine's attachment calls.
    bool run(const QString& subject, const QString& attachmentText, const std::function<int()>& mailId,
             QString& password);

private:
    void mark(const QStringList& bodyWords, bool subjectHasWords, bool attachmentsHaveWords);
    void mask(bool body, bool subject, bool attachments, const std::function<int()>& mailId);

    QWebViewEdit* m_body;
    CustomTextEdit* m_subject;
    AttachmentEdit* m_attachments;
    bool m_encryptionOffered = false;
};
