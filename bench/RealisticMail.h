#pragma once
// A deterministic generator of realistic mail for the benchmarks: 40% plain text, 30% multipart/alternative,
// 10% HTML only, 20% with attachments; bodies in utf-8, us-ascii, iso-8859-1, gbk and gb2312, in
// quoted-printable, base64 or 8bit; RFC 2047 subjects; replies that form threads; about 19 KB per mail.
// A few marker words sit in known mails, so a search over the generated corpus has a known hit count.
#include <QByteArray>
#include <QString>
#include <QVector>
#include <cstdint>
#include <random>

class RealisticMail {
public:
    explicit RealisticMail(quint64 seed = 20261214);

    // Message number i of the corpus (the same i and seed give the same bytes).
    QByteArray message(int i);

    // Markers and how many of the first n messages carry them.
    static QString bodyMarker() { return QStringLiteral("quokkaline"); }         // body word, every 997th
    static QString subjectMarker() { return QStringLiteral("zebrafish"); }       // subject word, every 1000th
    static QString senderMarker() { return QStringLiteral("rare.sender@example.org"); }   // every 1009th
    static QString cjkMarker();                                                  // CJK body word, every 503rd
    static QString accentMarker() { return QStringLiteral("Bücherstraße"); }    // latin-1 body word, every 211th
    static int bodyHits(int n) { return hitsOf(n, 997, 3); }
    static int subjectHits(int n) { return hitsOf(n, 1000, 7); }
    static int senderHits(int n) { return hitsOf(n, 1009, 11); }
    static int cjkHits(int n) { return hitsOf(n, 503, 13); }
    static int accentHits(int n) { return hitsOf(n, 211, 17); }
    static bool carries(int i, int every, int offset) { return i % every == offset; }

private:
    static int hitsOf(int n, int every, int offset) { return n > offset ? (n - 1 - offset) / every + 1 : 0; }
    QString word();
    QString sentence(int words);
    QString paragraphText(int bytes);
    QString cjkText(int chars);
    QString latinText(int bytes);
    QByteArray encodedSubject(const QString& subject, const QByteArray& charset);
    QByteArray bodyPart(const QString& text, const QByteArray& type, const QByteArray& charset, bool base64);
    QByteArray attachmentPart(int i);
    int bounded(int n) { return int(m_rng() % quint64(n)); }
    double unit() { return double(m_rng() >> 11) * (1.0 / 9007199254740992.0); }

    std::mt19937_64 m_rng;
    QVector<QString> m_vocabulary;
    QVector<double> m_cumulative;   // Zipf weights of the vocabulary, summed
    QVector<QString> m_subjects;    // earlier subjects, for replies
};
