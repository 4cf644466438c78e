#pragma once
// The composer's check for sensitive words before a mail goes out: body, subject and attachment names
// against the user's word list; what is found is marked, then, when the user agrees, masked ("**" in
// body and subject, in any letter case as the check finds it; the attachments dropped). The engine sends
// no encrypted mail, so the question offers no encrypted sending.
#include <QStringList>
#include <functional>

class AttachmentEdit;
class CustomTextEdit;
class QWebViewEdit;

class SensitiveWordStep {
public:
    SensitiveWordStep(QWebViewEdit* body, CustomTextEdit* subject, AttachmentEdit* attachments);

    void setWords(const QStringList& words);
    // True to go on sending (nothing found); false when the words were masked (the user looks at the
    // masked mail first) or the user went back to the mail. mailId gives the composer's record for the
    // engine's attachment calls.
    bool run(const QString& subject, const QString& attachmentText, const std::function<int()>& mailId);

private:
    void mark(const QStringList& bodyWords, bool subjectHasWords, bool attachmentsHaveWords);
    void mask(bool body, bool subject, bool attachments, const std::function<int()>& mailId);

    QWebViewEdit* m_body;
    CustomTextEdit* m_subject;
    AttachmentEdit* m_attachments;
};
