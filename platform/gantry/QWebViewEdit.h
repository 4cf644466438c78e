#pragma once
// The HTML editor of the composer and of the signature settings: an editable web view.
// Page scripts never run in it (JavaScript is off; the editor switches it on only for the moment
// of its own editing commands), links do not navigate, and it loads through the guard of every mail
// view: plug-ins, media and remote content are off, local files only from the folder it is given, and
// its data: pictures bounded as the reader's are; the HTML it hands out is the one it was given.
#include <QColor>
#include <QWebPage>
#include <QWidget>

class MailContentNetwork;
class QWebView;

class QWebViewEdit : public QWidget {
    Q_OBJECT
public:
    explicit QWebViewEdit(QWidget* parent = nullptr);

    QWebView* getWebView() const { return m_view; }
    // The editor's network: the composer admits the inline parts of the mail it quotes through it.
    MailContentNetwork* contentNetwork() const { return m_network; }

    // Replaces the whole document; the editor counts as unchanged afterwards.
    void setContent(const QString& html);
    // Replaces the whole document as an edit (the editor counts as changed).
    void setHtml(const QString& html);
    // The document's HTML; empty when the user entered nothing (no text and no picture).
    QString getContent() const;
    QString getPlainText() const;
    // Inserts HTML at the insertion point; without one (the editor never had the focus), at the
    // end of the document.
    void insertHtml(const QString& html);
    bool findText(const QString& text, QWebPage::FindFlags flags = QWebPage::FindFlags());

    bool isModify() const { return m_modified; }
    void setModify(bool modified) { m_modified = modified; }

    // Signature mode: a compact editor for a short signature, a field of its form: Tab and Shift+Tab move
    // the focus on (Ctrl+Tab is left to the page).
    void setSignEdit();
    bool isSignEdit() const { return m_signMode; }
    // Resets the editor to an empty signature document.
    void setSignHtml();
    void clear();

    // The font new text gets (applied by slotSetDefaultFont).
    void setDefaultFont(const QString& family, int pointSize, const QColor& colour);

public slots:
    // Vertical scroll bar as needed, never a horizontal one (text wraps).
    void slotSetScroll();
    // Applies the default font to the document body.
    void slotSetDefaultFont();

signals:
    void sigContentChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QVariant runEditingScript(const QString& script);
    void servePastedPictures();
    void load(const QString& html);

    QWebView* m_view;
    MailContentNetwork* m_network = nullptr;
    bool m_modified = false;
    bool m_loading = false;
    bool m_signMode = false;
    QString m_fontFamily;
    int m_fontSize = 10;
    QColor m_fontColour = QColor(0, 0, 0);
};
