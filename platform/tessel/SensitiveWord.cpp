#include "SensitiveWord.h"

#include <QMutexLocker>
#include <QRegularExpression>

SensitiveWord* SensitiveWord::Instance()
{
    static SensitiveWord instance;
    return &instance;
}

QStringList SensitiveWord::parseWordList(const QString& setting)
{
    return setting.split(QRegularExpression(QStringLiteral("[\\n\\r,;\\x{FF0C}\\x{FF1B}]")), Qt::SkipEmptyParts);
}

void SensitiveWord::setWords(const QStringList& words)
{
    QStringList kept;
    for (const QString& w : words) {
        const QString t = w.trimmed();
        if (!t.isEmpty() && !kept.contains(t, Qt::CaseInsensitive))
            kept << t;
    }
    QMutexLocker lock(&m_mutex);
    m_words = kept;
}

QStringList SensitiveWord::words() const
{
    QMutexLocker lock(&m_mutex);
    return m_words;
}

bool SensitiveWord::CheckSensitiveWords(const QString& text, QStringList& found) const
{
    const QStringList list = words();
    bool any = false;
    for (const QString& w : list) {
        if (text.contains(w, Qt::CaseInsensitive)) {
            any = true;
            if (!found.contains(w))
                found << w;
        }
    }
    return any;
}
