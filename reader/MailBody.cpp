/*
 * Fetches a mail's HTML body from the engine singleton and turns its bytes into text, and gives a
 * mail page's network the folder of that mail's inline parts.
 */
#include "MailBody.h"

#include "MailCharset.h"
#include "MailContentNetwork.h"
#include "SafeMailPage.h"
#include "marrow/IMail.h"
#include "marrow/MarrowCore.h"
#include "tessel/Singleton.h"

#include <QTextCodec>

namespace MailBody {

QString decode(const QByteArray& bytes, const QString& charset)
{
    // Well-formed UTF-8 wins over the declared charset, so a body labelled ISO-8859-1 but written
    // in UTF-8 still reads right.
    if (MailCharset::isValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    return MailCharset::decode(bytes, charset);
}

int html(int mailId, QString& html)
{
    html.clear();
    QByteArray bytes;
    QString charset;
    const int state = Singleton<IMail>::instance()->htmlText(mailId, bytes, charset);
    // On a non-zero state `html` stays empty from the clear above.
    if (state == 0)
        html = decode(bytes, charset);
    return state;
}

QString inlinePartFolder(int mailId)
{
    IMail* mail = Singleton<IMail>::instance();
    return mail ? mail->inlinePartFolder(mailId) : QString();
}

void admitInlineParts(SafeMailPage* page, int mailId)
{
    if (page)
        page->contentNetwork()->setLocalPartFolder(inlinePartFolder(mailId));
}

} // namespace MailBody
