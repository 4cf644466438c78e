#pragma once
// The composer's check for sensitive words before a mail goes out: body, subject and attachment names
// against the user's word list; what is found is marked, then removed ("**" in body and subject, in any
// letter case as the check finds it; the attachments dropped) or the mail is to go encrypted with a
// password the user enters.
#include <QStringList>
#include <functional>

class AttachmentEdit;
class QLineEdit;
class QWebViewEdit;

class SensitiveWordStep {
public:
    SensitiveWordStep(QWebViewEdit* body, QLineEdit* subject, AttachmentEdit* attachments);

    void setWords(const QStringList& words);
    // True to go on sending (nothing found, or encryption chosen with a password); false when the words
    // were removed (the user looks at the masked mail first) or the user cancelled. mailId gives the
    // composer's record for the engine's attachment calls.
    bool run(const QString& subject, const QString& attachmentText, const std::function<int()>& mailId,
             QString& password);

private:
    QWebViewEdit* m_body;
    QLineEdit* m_subject;
    AttachmentEdit* m_attachments;
};
