/*
 * Removes picture files when a change of the store ends: the deleted photos' files if Stored was
 * called, otherwise the files the change wrote.
 */
#include "picturediscard.h"

#include "picturefiles.h"

CPictureDiscard::CPictureDiscard(const CPictureFiles& pictures, const QList<qint64>& written,
                                 const QList<qint64>& deleted)
    : m_pictures(pictures), m_written(written), m_deleted(deleted)
{
}

CPictureDiscard::~CPictureDiscard()
{
    for (const qint64 photoId : m_stored ? m_deleted : m_written) {
        m_pictures.Remove(photoId);
    }
}
