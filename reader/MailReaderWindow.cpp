#include "MailReaderWindow.h"

#include "MailReader.h"
#include "MailToolBar.h"
#include "WriterHandoff.h"
#include "gantry/TextHelpers.h"
#include "gantry/TitleBar.h"
#include "gantry/WindowPlacement.h"
#include "marrow/BusPayload.h"
#include "marrow/EngineEvents.h"
#include "marrow/IMail.h"
#include "marrow/MarrowTypes.h"
#include "marrow/SettingsReaders.h"
#include "tessel/Notify.h"
#include "tessel/Singleton.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

QList<MailReaderWindow*> s_windows;
QPointer<MailReader> s_mainReader;

const int kIdRole = Qt::UserRole + 0;   // role 256: the engine id of a row
const int kTitleLength = 50;
// Set on windows hidden by hideAll(): they wait for showAll() and are not freed meanwhile.
const char* const kParkedProperty = "parkedByHideAll";

const QSize kDefaultSize(1000, 720);
// StretchWidget's own floor, below what any action bar needs.
const int kMinimumWidth = 200;

// Writer modes of the action bar's answers.
enum AnswerMode { Reply = 1, ReplyWithAttachments = 2, ReplyAll = 3, ReplyAllWithAttachments = 4, Forward = 5 };

} // namespace

MailReaderWindow::MailReaderWindow(QWidget* parent)
    : StretchWidget(parent)
{
    setObjectName(QStringLiteral("MailReaderWindow"));
    m_titleBar = new TitleBar(this, 62, 10);
    m_titleBar->setObjectName(QStringLiteral("m_titleBar"));
    // The left title shows a mail's subject: text, never markup.
    if (auto* title = m_titleBar->findChild<QLabel*>(QStringLiteral("m_leftTitle")))
        title->setTextFormat(Qt::PlainText);
    m_toolBar = new MailToolBar();
    m_reader = new MailReader();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(0);
    layout->addWidget(m_titleBar);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_reader, 1);
    resize(kDefaultSize);

    connectStatusSource();
    connect(m_toolBar, &MailToolBar::sigRespondTriggered, this, [this] { answer(Reply); });
    connect(m_toolBar, &MailToolBar::sigReplyWithAttachment, this, [this] { answer(ReplyWithAttachments); });
    connect(m_toolBar, &MailToolBar::sigRespondAllTriggered, this, [this] { answer(ReplyAll); });
    connect(m_toolBar, &MailToolBar::sigReplyAllWithAttachment, this, [this] { answer(ReplyAllWithAttachments); });
    connect(m_toolBar, &MailToolBar::sigForwardTriggered, this, [this] { answer(Forward); });
    connect(m_toolBar, &MailToolBar::sigPrintPreviewTriggered, m_reader, &MailReader::previewPrint);
    connect(m_toolBar, &MailToolBar::sigPrintTriggered, m_reader, &MailReader::printMail);
    AddNotify(NOTIFY_MAIL_LIST, &MailReaderWindow::notifyCallback, this);
}

MailReaderWindow::~MailReaderWindow()
{
    // Once this returns no engine thread is inside our callback any more.
    DeleteNotify(&MailReaderWindow::notifyCallback, this);
    s_windows.removeAll(this);
}

void MailReaderWindow::connectStatusSource()
{
    // The main window re-emits the work list's status changes as sigStatusChanged(int,int); it is the
    // window that holds the embedded pane. Connected by name: this library does not know its class.
    QWidget* mainWindow = s_mainReader ? s_mainReader->window() : nullptr;
    if (mainWindow && mainWindow != this
        && mainWindow->metaObject()->indexOfSignal("sigStatusChanged(int,int)") >= 0)
        connect(mainWindow, SIGNAL(sigStatusChanged(int,int)), m_reader, SLOT(slotWorkStatus(int,int)));
}

MailReaderWindow* MailReaderWindow::openMail(int mailId)
{
    // Hidden windows leave the list and are freed: nothing could reach them again.
    for (auto it = s_windows.begin(); it != s_windows.end();) {
        if ((*it)->isHidden() && !(*it)->property(kParkedProperty).toBool()) {
            (*it)->deleteLater();
            it = s_windows.erase(it);
        } else {
            ++it;
        }
    }
    MailReaderWindow* window = findWindow(mailId);
    if (!window) {
        window = new MailReaderWindow();
        s_windows.append(window);
    }
    if (window->isHidden()) {
        // Where the last reader window was, else centred on the main window's screen.
        const QRect stored = SettingsReaders::readerGeometry();
        WindowPlacement::apply(window, stored, kDefaultSize, s_mainReader ? s_mainReader->window() : nullptr);
        window->showNormal();
        window->activateWindow();
    } else {
        window->show();
        window->activateWindow();
    }
    window->setMailID(mailId);
    return window;
}

MailReaderWindow* MailReaderWindow::openMailAt(const QModelIndex& index)
{
    return openMail(index.data(kIdRole).toInt());
}

MailReaderWindow* MailReaderWindow::findWindow(int mailId)
{
    for (MailReaderWindow* w : qAsConst(s_windows)) {
        if (w->mailID() == mailId)
            return w;
    }
    return nullptr;
}

void MailReaderWindow::forEachReader(const std::function<void(MailReader*)>& f)
{
    // A copy: f may close a window (and so change the list) while we walk it.
    const QList<MailReaderWindow*> windows = s_windows;
    for (MailReaderWindow* w : windows) {
        if (s_windows.contains(w))
            f(w->mailReader());
    }
    if (s_mainReader)
        f(s_mainReader.data());
}

void MailReaderWindow::setMainReader(MailReader* pane)
{
    s_mainReader = pane;
}

QList<MailReaderWindow*> MailReaderWindow::windows()
{
    return s_windows;
}

void MailReaderWindow::closeAll()
{
    const QList<MailReaderWindow*> windows = s_windows;
    for (MailReaderWindow* w : windows)
        w->close();
    s_windows.clear();
}

void MailReaderWindow::showAll()
{
    for (MailReaderWindow* w : qAsConst(s_windows)) {
        w->setProperty(kParkedProperty, false);
        w->show();
    }
}

void MailReaderWindow::hideAll()
{
    for (MailReaderWindow* w : qAsConst(s_windows)) {
        w->setProperty(kParkedProperty, true);
        w->hide();
    }
}

QString MailReaderWindow::titleOf(const QString& subject)
{
    const QString line = FirstLineText(subject);
    if (line.size() <= kTitleLength)
        return line;
    return line.left(kTitleLength) + QStringLiteral("...");
}

void MailReaderWindow::setMailID(int mailId)
{
    const QString line = FirstLineText(Singleton<IMail>::instance()->Subject(mailId));
    setWindowTitle(titleOf(line));
    m_reader->setMailID(mailId);
    m_busMailId.store(m_reader->mailID());
    m_titleBar->setLeftTitle(line);
    m_toolBar->setMailID(mailId);
    // The buttons shown depend on the mail: the window is never narrower than its action bar with every
    // label whole (the gaps between them give way first).
    layout()->activate();
    setMinimumWidth(qMax(kMinimumWidth, layout()->totalMinimumSize().width()));
}

int MailReaderWindow::mailID() const
{
    return m_reader->mailID();
}

void MailReaderWindow::showMessage(int mailId, const QString& text)
{
    m_reader->showMessage(mailId, text);
}

void MailReaderWindow::showMaximized()
{
    m_titleBar->showMaximized();
}

void MailReaderWindow::showNormal()
{
    m_titleBar->showNormal();
}

void MailReaderWindow::answer(int mode)
{
    if (WriterHandoff::open(mailID(), mode))
        close();
}

void MailReaderWindow::closeEvent(QCloseEvent* event)
{
    if (isVisible())
        SettingsReaders::setReaderGeometry(WindowPlacement::remembered(this));
    s_windows.removeAll(this);
    event->accept();
    // Also a window that left the list while hidden goes away: nothing could reach it again.
    deleteLater();
}

void MailReaderWindow::notifyCallback(int event, void* data, void* context)
{
    // Runs on the engine's thread: read the payload, touch no widget, hand the close over.
    if (event != EV_MAIL_LIST_CHANGED || !context)
        return;
    const MailListChange* change = busPayload<EV_MAIL_LIST_CHANGED>(data);
    if (!change)
        return;
    auto* window = static_cast<MailReaderWindow*>(context);
    if (change->kind != ListMailsRemoved || !change->ids.contains(window->m_busMailId.load()))
        return;
    QMetaObject::invokeMethod(window, "close", Qt::QueuedConnection);
}
