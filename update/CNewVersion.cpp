/*
 * Wraps an owned CJsonIo record behind getters that answer -1 or an empty string when no record is
 * held; copies duplicate the record so each object deletes only its own.
 */
#include "CNewVersion.h"

#include "CJsonIo.h"

CNewVersion::CNewVersion(CJsonIo* io)
    : m_io(io)
{
}

// Allocates a record even for empty text. Such a record has no data but keeps the field defaults,
// so the getters answer as they would with a null record.
CNewVersion::CNewVersion(std::string respond)
    : m_io(new CJsonIo(respond.c_str()))
{
}

CNewVersion::~CNewVersion()
{
    delete m_io;
    m_io = nullptr;
}

CNewVersion::CNewVersion(const CNewVersion& other)
    : m_io(other.m_io ? new CJsonIo(*other.m_io) : nullptr)
{
}

CNewVersion& CNewVersion::operator=(const CNewVersion& other)
{
    if (this != &other) {
        // The copy is made before the old record is deleted, so if allocation throws, this object
        // still holds its previous record.
        CJsonIo* copy = other.m_io ? new CJsonIo(*other.m_io) : nullptr;
        delete m_io;
        m_io = copy;
    }
    return *this;
}

long CNewVersion::getNewVersionNo() const
{
    return m_io ? m_io->haveNewVersion : -1;
}

std::string CNewVersion::getNewVersionDesc() const
{
    return m_io ? m_io->desc : std::string();
}

long CNewVersion::getLastVersionNo() const
{
    return m_io ? m_io->latestVersionNo : -1;
}

std::string CNewVersion::getLastVersionName() const
{
    return m_io ? m_io->latestVersionName : std::string();
}

double CNewVersion::getLastVersionSize() const
{
    return m_io ? static_cast<double>(m_io->fileSize) : -1.0;
}

int CNewVersion::getLastVersionLevel() const
{
    return m_io ? m_io->upgradeLevel : -1;
}

std::string CNewVersion::getUrl() const
{
    return m_io ? m_io->url : std::string();
}

std::string CNewVersion::getRespond() const
{
    return m_io ? m_io->respond : std::string();
}
