#include "MailReaderWindow.h"

#include "MailReader.h"
#include "marrow/IMail.h"
#include "tessel/Singleton.h"

#include <QCloseEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace {

QList<MailReaderWindow*> s_windows;
QPointer<MailReader> s_mainReader;

} // namespace

MailReaderWindow::MailReaderWindow(QWidget* parent)
    : QWidget(parent)
    , m_reader(new MailReader(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(0);
    layout->addWidget(m_reader);
    resize(900, 700);
}

MailReaderWindow::~MailReaderWindow()
{
    s_windows.removeAll(this);
}

MailReaderWindow* MailReaderWindow::openMail(int mailId)
{
    // Hidden windows leave the list (they are not deleted here).
    for (auto it = s_windows.begin(); it != s_windows.end();) {
        if ((*it)->isHidden())
            it = s_windows.erase(it);
        else
            ++it;
    }
    MailReaderWindow* window = findWindow(mailId);
    if (!window) {
        window = new MailReaderWindow();
        s_windows.append(window);
        window->showMaximized();
    } else {
        window->show();
        window->activateWindow();
    }
    window->setMailID(mailId);
    return window;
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

void MailReaderWindow::setMailID(int mailId)
{
    setWindowTitle(Singleton<IMail>::instance()->Subject(mailId).section(QLatin1Char('\n'), 0, 0));
    m_reader->setMailID(mailId);
}

int MailReaderWindow::mailID() const
{
    return m_reader->mailID();
}

void MailReaderWindow::showMessage(int mailId, const QString& text)
{
    m_reader->showMessage(mailId, text);
}

void MailReaderWindow::closeEvent(QCloseEvent* event)
{
    s_windows.removeAll(this);
    QWidget::closeEvent(event);
}
