#include "AboutDialog.h"

#include "NoticeRules.h"

#include "gantry/UiHelpers.h"
#include "marrow/SettingsReaders.h"
#include "tessel/Singleton.h"
#include "tessel/SysInfo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

QHBoxLayout* row(QLabel* label)
{
    // Wraps a label in a zero-margin row so the centred labels share the dialog's width.
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(label);
    return layout;
}

} // namespace

AboutDialog::AboutDialog(QWidget* parent)
    : Dialog(tr("About"), QMessageBox::NoButton, QMessageBox::NoButton, parent)
    , m_versionLabel(new QLabel)
    , m_copyrightLabel(new QLabel(tr("copyright")))
    , m_logoLabel(new QLabel(tr("version")))
{
    // The look comes from a resource style sheet, and the size is fixed at 440 × 220.
    setStyleSheet(ReadAllText(QStringLiteral(":/rs/aboutDialog.qss")));
    setFixedSize(440, 220);
    m_logoLabel->setObjectName(QStringLiteral("m_logoLabel"));
    const QPixmap logo(QStringLiteral(":/rs/mainframe/AboutLogo.png"));
    // If the logo image cannot be loaded, a text stands in for it.
    if (!logo.isNull())
        m_logoLabel->setPixmap(logo);
    else
        m_logoLabel->setText(QStringLiteral("Zedo"));
    m_versionLabel->setObjectName(QStringLiteral("m_versionLabel"));
    m_copyrightLabel->setObjectName(QStringLiteral("m_copyrightLabel"));
    for (QLabel* label : {m_logoLabel, m_versionLabel, m_copyrightLabel})
        label->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(middleWidget());
    layout->setContentsMargins(0, 30, 0, 20);
    layout->setSpacing(0);
    layout->addLayout(row(m_logoLabel));
    layout->addSpacing(10);
    layout->addLayout(row(m_versionLabel));
    layout->addStretch();
    layout->addLayout(row(m_copyrightLabel));
    bottomWidget()->hide();

    // A store that never received a version text shows the running program's own.
    QString version = SettingsReaders::version();
    if (version.isEmpty())
        version = Singleton<SysInfo>::instance()->GetSoftVersion();
    // When both sources are empty, the version label keeps its initial empty text.
    if (!version.isEmpty())
        m_versionLabel->setText(tr("version:") + version);
    const QString copyright = SettingsReaders::copyright();
    if (!copyright.isEmpty())
        m_copyrightLabel->setText(NoticeRules::copyrightText(copyright, QStringLiteral("\u00a9")));
}

AboutDialog::~AboutDialog() = default;

QString AboutDialog::versionText() const
{
    // Returns the text including the "version:" prefix, as displayed.
    return m_versionLabel->text();
}

QString AboutDialog::copyrightText() const
{
    return m_copyrightLabel->text();
}
