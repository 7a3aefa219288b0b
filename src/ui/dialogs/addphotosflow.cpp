#include "addphotosflow.h"

#include <QWidget>

#include "community/community.h"

CAddPhotosFlow::CAddPhotosFlow(CCommunity& community, QWidget* parent)
    : QObject(parent), m_community(community), m_parent(parent)
{
}

CAddPhotosFlow::~CAddPhotosFlow() = default;

void CAddPhotosFlow::AddPhotos(int albumId, const QStringList& files)
{
    Q_UNUSED(albumId);
    Q_UNUSED(files);
}

bool CAddPhotosFlow::PreparePhoto(CPhoto& photo)
{
    Q_UNUSED(photo);
    return false;
}

bool CAddPhotosFlow::MakeTempCopy(CPhoto& photo)
{
    Q_UNUSED(photo);
    return false;
}

bool CAddPhotosFlow::IsPrepared(const QString& path) const
{
    return m_created.contains(path);
}
