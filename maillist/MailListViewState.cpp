/*
 * Pairs the saved tree view state with a per-folder IdSelectionModel that this object owns and
 * deletes; a copy never shares that model but builds a fresh one for the same view and folder.
 */
#include "MailListViewState.h"

#include "IdSelectionModel.h"
#include "MailListView.h"

MailListViewState::MailListViewState(MailListView* view, int folderId)
    : m_selection(new IdSelectionModel(view, folderId))
    , m_view(view)
    , m_folderId(folderId)
{
}

MailListViewState::MailListViewState(const MailListViewState& other)
    : TreeViewState(other)
    , m_view(other.m_view)
    , m_folderId(other.m_folderId)
{
    if (other.m_selection)
        m_selection = new IdSelectionModel(m_view, m_folderId);
}

MailListViewState& MailListViewState::operator=(const MailListViewState& other)
{
    if (this == &other)
        return *this;
    TreeViewState::operator=(other);
    // The old model is dropped and the pointer nulled first, so a source without a model leaves
    // this one without a model too.
    delete m_selection;
    m_selection = nullptr;
    m_view = other.m_view;
    m_folderId = other.m_folderId;
    if (other.m_selection)
        m_selection = new IdSelectionModel(m_view, m_folderId);
    return *this;
}

MailListViewState::~MailListViewState()
{
    delete m_selection;
}

QSet<int>& MailListViewState::selectedIDs()
{
    if (m_selection)
        return m_selection->selectedIDs();
    m_none.clear();
    return m_none;
}
