#include "MailWriterWindow.h"

#include "AddressBar.h"
#include "ComposerRules.h"
#include "ConfirmSendEmailDialog.h"
#include "MailWriter.h"
#include "MailWriterToolBar.h"
#include "gantry/Messagebox.h"
#include "gantry/TextHelpers.h"
#include "gantry/TitleBar.h"
#include "gantry/UiHelpers.h"
#include "gantry/WindowPlacement.h"
#include "marrow/CConfigMgr.h"
#include "marrow/IMail.h"
#include "marrow/IMailSender.h"
#include "marrow/SettingsReaders.h"
#include "tessel/Log.h"
#include "tessel/SafeText.h"
#include "tessel/Singleton.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDebug>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QShortcut>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// What the title bar holds beside its two titles: the logo, the buttons, the spacing and "-MailWriter".
constexpr int kTitleChrome = 330;

QList<MailWriterWindow*>& windowList()
{
    static QList<MailWriterWindow*> list;
    return list;
}

// The size of a composer that has no remembered one, and of the first composer of a run.
const QSize kComposerSize(768, 612);

// Set by the first composer that newWin or openWin makes in this run.
bool firstComposerMade = false;

}

MailWriterWindow::MailWriterWindow(int mode, QWidget* parent)
    : StretchWidget(parent)
    , m_mailId(Singleton<IMailSender>::instance()->New(-1, false, false))
    , m_mode(mode)
{
    build();
}

MailWriterWindow::MailWriterWindow(int mailId, int mode, QWidget* parent)
    : StretchWidget(parent)
    , m_mailId(mailId)
    , m_mode(mode)
{
    build();
}

MailWriterWindow::~MailWriterWindow()
{
    windowList().removeAll(this);
    delete m_mailWriter;
    delete m_toolBar;
    delete m_titleBar;
}

void MailWriterWindow::build()
{
    m_titleBar = new TitleBar(this, 1086, 10);
    m_titleBar->setObjectName(QStringLiteral("m_wrietLetterTitleBar"));
    m_titleBar->setLeftTitle(tr("MailWriter"));
    m_toolBar = new MailWriterToolBar;
    m_mailWriter = new MailWriter(m_mailId, m_mode);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(0);
    layout->addWidget(m_titleBar);
    layout->addWidget(m_toolBar);
    layout->addSpacing(0);
    auto* row = new QHBoxLayout;
    row->addWidget(m_mailWriter);
    row->addLayout(new QVBoxLayout);
    layout->addLayout(row, 1);
    // What is typed as soon as the window shows goes into the body, where the answer starts.
    m_mailWriter->placeCaretAtStart();

    setAcceptDrops(true);
    auto* save = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    save->setContext(Qt::WindowShortcut);
    connect(save, &QShortcut::activated, this, &MailWriterWindow::slotSaveDraft);
    auto* send = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    send->setContext(Qt::WindowShortcut);
    connect(send, &QShortcut::activated, this, &MailWriterWindow::slotSendEmail);

    m_titleBar->setLeftTitle(tr("MailWriter"));
    setWindowTitle(tr("MailWriter"));
    m_toolBar->slotSetReadReceiptState(m_mailWriter->isReadReceipt());

    connect(m_toolBar, &MailWriterToolBar::sigAddressorToolbarBtnClicked, m_mailWriter, &MailWriter::slotHideOrShowAddresser);
    connect(m_toolBar, &MailWriterToolBar::sigEnclosureToolbarBtnClicked, m_mailWriter, &MailWriter::slotAddAttachment);
    connect(m_toolBar, &MailWriterToolBar::sigSaveToolbarBtnClicked, m_mailWriter, &MailWriter::slotAddSaveMail);
    connect(m_toolBar, &MailWriterToolBar::sigAddBCCToolbarBtnClicked, m_mailWriter, &MailWriter::slotBCCBtnClicked);
    connect(m_toolBar, &MailWriterToolBar::sigReadRecToolbarBtnClicked, m_mailWriter, &MailWriter::slotReadRecToolbarBtnClicked);
    connect(m_toolBar, &MailWriterToolBar::sigContactsToolbarBtnClicked, m_mailWriter, &MailWriter::slotShowSelectContactDlg);
    connect(m_toolBar, &MailWriterToolBar::sigMassToolbarBtnClicked, m_mailWriter, &MailWriter::slotMassToolbarBtnClicked);
    connect(m_mailWriter, &MailWriter::sigSetReadReceiptState, m_toolBar, &MailWriterToolBar::slotSetReadReceiptState);
    connect(m_mailWriter, &MailWriter::sigSetBCCBtnState, m_toolBar, &MailWriterToolBar::slotSetBCCBtnState);
    connect(m_mailWriter, &MailWriter::sigClose, this, &MailWriterWindow::closeWithoutPrompt);
    connect(m_mailWriter, &MailWriter::sigSubjectChanged, this, &MailWriterWindow::onSubjectChanged);
    // A reply or draft starts with a subject: show it at once.
    if (!m_mailWriter->subjectText().trimmed().isEmpty())
        onSubjectChanged(m_mailWriter->subjectText());
    if (m_mailWriter->bccEdit()->isVisibleTo(m_mailWriter))
        m_toolBar->slotSetBCCBtnState(true);
    // A draft or a mail edited again that went out one copy per recipient opens in that mode.
    if ((m_mode == WriterOpenDraft || m_mode == WriterEditAgain) && m_mailId > 0
        && Singleton<IMail>::instance()->isGroupSingleSend(m_mailId))
        setMassToSingle(true);
    // A draft whose send failed says why where it is mended: in the title bar, the whole cause in its tip.
    if (m_mode == WriterOpenDraft && m_mailId > 0) {
        const QString cause = Singleton<IMail>::instance()->sendError(m_mailId);
        if (!cause.isEmpty())
            setTitleNotice(tr("This mail could not be sent: %1").arg(SafeDisplayText(cause)),
                           PlainToolTip(tr("This mail could not be sent: %1").arg(cause)));
    }

    // The remembered place and size, kept on a screen there is now; else centred on the screen of the
    // window it was opened from.
    WindowPlacement::apply(this, SettingsReaders::composerGeometry(), kComposerSize);
}

void MailWriterWindow::addToList(MailWriterWindow* window)
{
    // The first composer of a run opens at the standard size, at the remembered place; later ones
    // take the remembered size as well.
    if (!firstComposerMade) {
        firstComposerMade = true;
        const QRect stored = SettingsReaders::composerGeometry();
        if (stored.isValid())
            WindowPlacement::apply(window, QRect(stored.topLeft(), kComposerSize), kComposerSize);
    }
    windowList().append(window);
}

MailWriterWindow* MailWriterWindow::newWin()
{
    auto* window = new MailWriterWindow(WriterNew);
    addToList(window);
    return window;
}

MailWriterWindow* MailWriterWindow::newWinWithAttachments(QStringList& files, int accountId)
{
    MailWriterWindow* window = newWin();
    window->m_mailWriter->slotAddAttachmentList(files);
    window->m_mailWriter->setAddresserAccount(accountId);
    return window;
}

MailWriterWindow* MailWriterWindow::newWinForMailto(const QUrl& url)
{
    MailWriterWindow* window = newWin();
    window->m_mailWriter->setMailto(url);
    window->showWin();
    window->activateWindow();
    return window;
}

MailWriterWindow* MailWriterWindow::findWin(int mailId, int mode)
{
    for (MailWriterWindow* window : windowList()) {
        if (window->m_mailId == mailId && window->m_mode == mode)
            return window;
    }
    return nullptr;
}

MailWriterWindow* MailWriterWindow::openWin(int mailId, int mode)
{
    if (MailWriterWindow* open = findWin(mailId, mode))
        return open;
    auto* window = new MailWriterWindow(mailId, mode);
    addToList(window);
    return window;
}

bool MailWriterWindow::closeAllWin()
{
    qWarning() << "MailWriterWindow::closeAllWin" << "begin";
    const QList<MailWriterWindow*> copy = windowList();
    for (MailWriterWindow* window : copy) {
        window->m_closeWithoutPrompt = false;
        window->close();
    }
    if (!windowList().isEmpty()) {
        qWarning() << "MailWriterWindow::closeAllWin" << "end false";
        return false;
    }
    qWarning() << "MailWriterWindow::closeAllWin" << "end true";
    return true;
}

int MailWriterWindow::saveOpenDrafts()
{
    int saved = 0;
    for (MailWriterWindow* window : windowList()) {
        if (!window->m_mailWriter->isModify())
            continue;
        QString why;
        if (window->m_mailWriter->saveDraft(&why)) {
            ++saved;
        } else {
            LOG_ERROR(0, "the open composer could not be saved as a draft: %s", qPrintable(why));
        }
    }
    if (saved > 0)
        LOG_INFO(0, "%d open composer(s) saved as drafts", saved);
    return saved;
}

QList<MailWriterWindow*> MailWriterWindow::windows()
{
    return windowList();
}

void MailWriterWindow::showWin()
{
    m_titleBar->showNormal();
    m_mailWriter->setScroll();
    if (m_mode != WriterEditAgain && m_mode != WriterOpenDraft)
        m_mailWriter->setDefaultFont();
}

void MailWriterWindow::setMassToSingle(bool on)
{
    m_toolBar->slotSetMassToSingleState(on);
    m_mailWriter->slotSetMassToSingleState(on);
}

void MailWriterWindow::setAddressee(const QString& address)
{
    m_mailWriter->setAddressee(address);
}

void MailWriterWindow::addContacts(const QList<int>& contactIds)
{
    m_mailWriter->addContacts(contactIds);
}

void MailWriterWindow::addContact(int contactId)
{
    m_mailWriter->addContact(contactId);
}

void MailWriterWindow::slotSaveDraft()
{
    m_mailWriter->slotAddSaveMail();
}

void MailWriterWindow::slotSendEmail()
{
    if (SettingsReaders::skipSendConfirmation()) {
        m_mailWriter->slotSendLetter();
        return;
    }
    ConfirmSendEmailDialog confirm(0);
    if (confirm.exec() != QMessageBox::Ok)
        return;
    SettingsReaders::setSkipSendConfirmation(confirm.isNoPromptChecked());
    m_mailWriter->slotSendLetter();
}

void MailWriterWindow::slotGetClipboard()
{
    QStringList files = Composer::copiedFiles(QApplication::clipboard()->mimeData());
    if (!files.isEmpty())
        m_mailWriter->slotAddAttachmentList(files);
}

void MailWriterWindow::closeWithoutPrompt()
{
    m_closeWithoutPrompt = true;
    close();
}

void MailWriterWindow::onSubjectChanged(const QString& subject)
{
    if (!subject.trimmed().isEmpty())
        setWindowTitle(subject);
    layoutTitle();
}

void MailWriterWindow::setTitleNotice(const QString& text, const QString& tip)
{
    m_titleNotice = text;
    m_titleBar->setToolTip(tip);
    layoutTitle();
}

void MailWriterWindow::layoutTitle()
{
    // Beside the titles the bar holds its logo, its buttons and their spacing.
    // A bar not laid out yet (the window not shown) has no width of its own: the window's stands for it.
    const int barWidth = m_titleBar->isVisible() ? m_titleBar->width() : width();
    const int room = qMax(0, barWidth - kTitleChrome);
    const QFontMetrics metrics = m_titleBar->fontMetrics();
    // The notice takes what it needs, up to half the room; the subject the rest, so neither runs under
    // the other.
    const int noticeWidth = m_titleNotice.isEmpty() ? 0 : qMin(metrics.horizontalAdvance(m_titleNotice) + 4, room / 2);
    m_titleBar->setMiddleTitle(metrics.elidedText(m_titleNotice, Qt::ElideRight, noticeWidth));
    const QString subject = m_mailWriter->subjectText();
    if (!subject.trimmed().isEmpty()) {
        // The subject may come from a received mail: shown as text, never as markup (the title
        // label would render tags), hence escaped inside a span.
        m_titleBar->setLeftTitle(QStringLiteral("<span>%1</span>")
                                     .arg(GetShownText(room - noticeWidth, subject.toHtmlEscaped(), GetCommonFont())
                                          + tr("-MailWriter").toHtmlEscaped()));
    } else {
        m_titleBar->setLeftTitle(tr("MailWriter"));
    }
}

void MailWriterWindow::saveGeometryText()
{
    // A window not shown yet has no place of its own; a maximised one keeps its normal place.
    if (!isVisible())
        return;
    const QRect rect = WindowPlacement::remembered(this);
    SettingsReaders::setComposerGeometry(rect);
}

void MailWriterWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_V && (event->modifiers() & Qt::ControlModifier))
        slotGetClipboard();
    StretchWidget::keyPressEvent(event);
}

void MailWriterWindow::moveEvent(QMoveEvent* event)
{
    saveGeometryText();
    StretchWidget::moveEvent(event);
}

void MailWriterWindow::resizeEvent(QResizeEvent* event)
{
    saveGeometryText();
    StretchWidget::resizeEvent(event);
    if (m_mailWriter) {
        m_mailWriter->setScroll();
        // The shortened subject in the title bar follows the width.
        layoutTitle();
    }
}

void MailWriterWindow::closeEvent(QCloseEvent* event)
{
    if (!m_closeWithoutPrompt && m_mailWriter->isModify()) {
        const QMessageBox::StandardButton answer = Messagebox::question(
            tr("tips"), tr("The email content had changed,would you want to save?"),
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Cancel);
        if (answer == QMessageBox::Save) {
            QString why;
            if (!m_mailWriter->saveDraft(&why)) {
                // Closing now would lose the mail: the window stays, and says why.
                Messagebox::critical(tr("tips"), tr("The draft could not be saved: %1").arg(why), QMessageBox::Ok);
                event->ignore();
                return;
            }
        } else if (answer != QMessageBox::Discard) {
            event->ignore();
            return;
        }
    }
    const bool listed = windowList().removeAll(this) > 0;
    event->accept();
    m_mailWriter->stopAutoSave();
    if (listed)
        deleteLater();
}

void MailWriterWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasFormat(QStringLiteral("text/uri-list")))
        event->acceptProposedAction();
}

void MailWriterWindow::dragMoveEvent(QDragMoveEvent* event)
{
    Q_UNUSED(event);
}

void MailWriterWindow::dropEvent(QDropEvent* event)
{
    QStringList files = Composer::copiedFiles(event->mimeData());
    if (!files.isEmpty())
        m_mailWriter->slotAddAttachmentList(files);
}
