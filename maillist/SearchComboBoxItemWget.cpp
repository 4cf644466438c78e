/*
 * A date condition for the advanced search: only type 5 gets its label and the range texts, and
 * the combo's current index is the range index that field, isSet and key read.
 */
#include "SearchComboBoxItemWget.h"

#include "MailSearchLogic.h"
#include "gantry/ComboBox.h"
#include "gantry/UiHelpers.h"

#include <QHBoxLayout>
#include <QLabel>

SearchComboBoxItemWget::SearchComboBoxItemWget(int type, QWidget* parent)
    : QWidget(parent)
    , m_type(type)
    , m_label(new QLabel(this))
    , m_combo(new ComboBox(this))
{
    setStyleSheet(ReadAllText(QStringLiteral(":/rs/searchcomboboxitemwget.qss")));
    m_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (type == 5) {
        m_label->setText(AdvancedSearch::fieldLabel(5));
        m_combo->addItems(AdvancedSearch::rangeTexts());
        m_combo->setCurrentIndex(0);
    }
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_label);
    layout->addSpacing(6);
    layout->addWidget(m_combo);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 30, 0);
    connect(m_combo, &QComboBox::currentTextChanged, this, &SearchComboBoxItemWget::slot_indexChange);
}

void SearchComboBoxItemWget::slot_indexChange(QString)
{
    // The changed text is dropped; listeners reread the index through field or key.
    emit sig_indexChange();
}

AdvancedSearch::Field SearchComboBoxItemWget::field() const
{
    AdvancedSearch::Field f;
    f.type = m_type;
    f.rangeIndex = m_type == 5 ? m_combo->currentIndex() : 0;
    return f;
}

bool SearchComboBoxItemWget::isSet() const
{
    // Index 0 is the no-limit range, so only a later range counts as set.
    return m_type == 5 && m_combo->currentIndex() > 0;
}

QPair<QString, SearchScope_e> SearchComboBoxItemWget::key() const
{
    // The key carries the day count, not the index: index 3 gives daysOfRange(3), which is 7, and
    // so ("7", SEARCH_DATE).
    return qMakePair(QString::number(MailSearch::daysOfRange(m_combo->currentIndex())), SEARCH_DATE);
}

QString SearchComboBoxItemWget::displayText() const
{
    return AdvancedSearch::fieldDisplayText(field());
}
