/*
 * One text condition of the advanced search: a label from AdvancedSearch::fieldLabel and a line
 * edit whose text becomes the field or key the panel reads.
 */
#include "SearchEditItemWget.h"

#include "gantry/UiHelpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

SearchEditItemWget::SearchEditItemWget(int type, QWidget* parent)
    : QWidget(parent)
    , m_type(type)
    , m_label(new QLabel(AdvancedSearch::fieldLabel(type), this))
    , m_edit(new QLineEdit(this))
{
    setStyleSheet(ReadAllText(QStringLiteral(":/rs/searchedititemwget.qss")));
    m_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_label);
    layout->addSpacing(6);
    layout->addWidget(m_edit);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 30, 0);
    connect(m_edit, &QLineEdit::returnPressed, this, &SearchEditItemWget::sig_enterKey);
    connect(m_edit, &QLineEdit::textChanged, this, &SearchEditItemWget::slot_textChanged);
}

void SearchEditItemWget::slot_textChanged(QString text)
{
    emit sig_textChanged(text);
    // Emptying the field counts as Enter, so the panel searches again without that condition.
    if (text.isEmpty())
        emit sig_enterKey();
}

AdvancedSearch::Field SearchEditItemWget::field() const
{
    AdvancedSearch::Field f;
    f.type = m_type;
    f.text = m_edit->text();
    return f;
}

QString SearchEditItemWget::displayText() const
{
    return AdvancedSearch::fieldDisplayText(field());
}

QPair<QString, SearchScope_e> SearchEditItemWget::key() const
{
    // The field type is used directly as the search scope, and the text is trimmed here while
    // field() keeps it as typed.
    return qMakePair(m_edit->text().trimmed(), static_cast<SearchScope_e>(m_type));
}

QString SearchEditItemWget::text() const
{
    return m_edit->text();
}

void SearchEditItemWget::setText(const QString& text)
{
    m_edit->setText(text);
}

void SearchEditItemWget::clearText()
{
    m_edit->clear();
}
